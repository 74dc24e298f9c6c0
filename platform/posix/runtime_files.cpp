// File kinds, links, the PATH search and ELF headers on POSIX.
// SPDX-License-Identifier: Apache-2.0
#include "platform/runtime_files.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/elf_header.h"
#include "platform/files.h"
#include "platform/posix/resolved_path.h"
#include "platform/process.h"

const char* const javaProgramName = "java";
const char* const programFileSuffix = "";
const char* const splashLibraryName = "libsplashscreen.so";

const char defaultSearchOrder[] = "cepsi";

// Debian and Ubuntu: the default JDK's folder, then the java alternative's link chain.
const char* const systemJavaNames[] = {"/usr/lib/jvm/default-java", "/etc/alternatives/java", nullptr};

namespace {

#if defined(__x86_64__)
// The ELF class and machine this build runs as; libraryFit compares each library's header against
// them.
const unsigned char processClass = elfClass64;
const uint16_t processMachine = elfMachineAmd64;
#elif defined(__aarch64__)
const unsigned char processClass = elfClass64;
const uint16_t processMachine = elfMachineAarch64;
#elif defined(__i386__)
const unsigned char processClass = elfClass32;
const uint16_t processMachine = elfMachineI386;
#elif defined(__arm__)
const unsigned char processClass = elfClass32;
const uint16_t processMachine = elfMachineArm;
#else
// On other processors the class follows the pointer size and the machine stays elfMachineNone,
// which makes libraryFit check the class alone.
const unsigned char processClass = sizeof(void*) == 8 ? elfClass64 : elfClass32;
const uint16_t processMachine = elfMachineNone;
#endif

} // namespace

bool isRegularFile(const char* path)
{
    struct stat status;
    return path != nullptr && stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

void findOnSearchPath(const char* program, TextList& found)
{
    TextBuffer list;
    if (!readEnvironment("PATH", list))
        return;
    int32_t start = 0;
    // The index runs one past the end so the last entry is closed like the rest: PATH
    // "/bin::/usr/bin" yields /bin/java, ./java and /usr/bin/java for the program java.
    for (int32_t index = 0; index <= list.length; ++index) {
        if (index < list.length && list.chars[index] != ':')
            continue;
        // An empty entry is the current folder, as the shell takes it.
        // A candidate that cannot be stored is passed over, as one that is not there.
        TextBuffer candidate;
        bool stored = index == start ? candidate.Append(".", 1) : candidate.Append(list.chars + start, index - start);
        start = index + 1;
        // A separator is added only when the entry lacks a trailing one; the entry is never empty
        // here, so reading its last character stays in range.
        if (!stored || (candidate.chars[candidate.length - 1] != '/' && !candidate.Append("/", 1)) ||
            !candidate.Append(program, static_cast<int32_t>(strlen(program))))
            continue;
        // Only executable regular files are kept; once the list cannot take another, the search
        // stops.
        if (isRegularFile(candidate.CStr()) && access(candidate.CStr(), X_OK) == 0 && !found.Add(candidate.CStr()))
            return;
    }
}

TextBuffer resolveLinks(const char* path)
{
    ResolvedPath resolved = resolvePath(path);
    // Where realpath fails the path comes back as given, with its links unresolved.
    return TextBuffer(resolved.valid() ? resolved.get() : path);
}

LibraryFit libraryFit(const char* path)
{
    MappedFile file;
    ElfIdentity identity;
    if (!file.open(path) || file.size() < elfHeaderSize32 || !readElfIdentity(file.bytes(), file.size(), identity))
        return LibraryFit::unknown;
    // A file that is too short, cannot be opened or lacks an ELF identity is already unknown; here
    // a mismatched class, or a mismatched machine where one is known, rules it out.
    if (identity.elfClass != processClass || (processMachine != elfMachineNone && identity.machine != processMachine))
        return LibraryFit::otherArchitecture;
    return LibraryFit::fits;
}
