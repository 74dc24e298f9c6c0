// File kinds, links, the PATH search and ELF headers on POSIX.
#include "platform/runtime_files.h"

#include <elf.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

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
const unsigned char processClass = ELFCLASS64;
const uint16_t processMachine = EM_X86_64;
#elif defined(__aarch64__)
const unsigned char processClass = ELFCLASS64;
const uint16_t processMachine = EM_AARCH64;
#elif defined(__i386__)
const unsigned char processClass = ELFCLASS32;
const uint16_t processMachine = EM_386;
#elif defined(__arm__)
const unsigned char processClass = ELFCLASS32;
const uint16_t processMachine = EM_ARM;
#else
const unsigned char processClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
const uint16_t processMachine = EM_NONE;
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
    for (int32_t index = 0; index <= list.length; ++index) {
        if (index < list.length && list.chars[index] != ':')
            continue;
        // An empty entry is the current folder, as the shell takes it.
        TextBuffer candidate;
        if (index == start)
            candidate.Append(".", 1);
        else
            candidate.Append(list.chars + start, index - start);
        start = index + 1;
        if (candidate.chars[candidate.length - 1] != '/')
            candidate.Append("/", 1);
        candidate.Append(program, static_cast<int32_t>(strlen(program)));
        if (isRegularFile(candidate.CStr()) && access(candidate.CStr(), X_OK) == 0)
            found.Add(candidate.CStr());
    }
}

TextBuffer resolveLinks(const char* path)
{
    ResolvedPath resolved = resolvePath(path);
    return TextBuffer(resolved.valid() ? resolved.get() : path);
}

LibraryFit libraryFit(const char* path)
{
    MappedFile file;
    if (!file.open(path) || file.size() < sizeof(Elf32_Ehdr))
        return LibraryFit::unknown;
    const unsigned char* bytes = file.bytes();
    if (memcmp(bytes, ELFMAG, SELFMAG) != 0)
        return LibraryFit::unknown;
    // e_machine sits at the same offset in both classes; the file's own byte order tells how to read it.
    uint16_t machine = bytes[EI_DATA] == ELFDATA2MSB ? static_cast<uint16_t>(bytes[18] << 8 | bytes[19])
                                                     : static_cast<uint16_t>(bytes[19] << 8 | bytes[18]);
    if (bytes[EI_CLASS] != processClass || (processMachine != EM_NONE && machine != processMachine))
        return LibraryFit::otherArchitecture;
    return LibraryFit::fits;
}
