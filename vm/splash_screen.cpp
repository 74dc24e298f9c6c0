// Shows the splash screen as the java launcher does: through the exports of the runtime's splash library.
// SPDX-License-Identifier: Apache-2.0
#include "vm/splash_screen.h"

#include <limits.h>
#include <string.h>

#include "config/archive_entries.h"
#include "config/launch_config.h"
#include "platform/files.h"
#include "platform/library.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/runtime_files.h"
#include "platform/trace.h"

namespace {

const char splashOption[] = "-splash:";
const int32_t splashOptionLength = sizeof splashOption - 1;

typedef int (*SplashInitEntry)();
typedef int (*SplashLoadMemoryEntry)(void* data, int size);
typedef int (*SplashLoadFileEntry)(const char* path);
typedef void (*SplashSetFileJarNameEntry)(const char* fileName, const char* jarName);
typedef void (*SplashCloseEntry)();

// What the option and property lines say of the splash screen; the last line of each kind wins,
// as on java's command line.
struct SplashLines {
    TextBuffer file;
    bool headless = false;
};

// A headless program has no use for a splash screen, and java shows none: the program could
// neither reach it nor open the window that would close it.
void collectSplashProperty(void* context, const char* value)
{
    const char headless[] = "java.awt.headless=";
    if (strncmp(value, headless, sizeof headless - 1) == 0)
        static_cast<SplashLines*>(context)->headless = equalsIgnoringCase(value + sizeof headless - 1, "true");
}

void collectSplashOption(void* context, const char* value)
{
    SplashLines& lines = *static_cast<SplashLines*>(context);
    if (isSplashOption(value)) {
        // A path that cannot be stored whole shows no splash rather than another file.
        lines.file.Truncate(0);
        if (!lines.file.Append(value + splashOptionLength, static_cast<int32_t>(strlen(value + splashOptionLength))))
            lines.file.Truncate(0);
    } else if (strncmp(value, "-D", 2) == 0) {
        collectSplashProperty(context, value + 2);
    }
}

void warn(uint16_t id, const char* subject)
{
    TextBuffer line;
    formatText(line, loadMessageText(id).CStr(), subject);
    showMessageLine(line);
}

// The splash library in the folder above the VM library's own.
TextBuffer splashLibraryPath(const char* jvmPath)
{
    TextBuffer path(jvmPath);
    for (int pass = 0; pass < 2; ++pass) {
        int32_t start = lastNameStart(path.chars, path.length);
        path.Truncate(start == 0 ? 0 : start - 1);
    }
    // Empty, so that nothing loads, when the path cannot be stored whole.
    if (!path.Append(&folderSeparator, 1) || !path.Append(TextView(splashLibraryName)))
        return TextBuffer();
    return path;
}

} // namespace

bool isSplashOption(const char* value) { return strncmp(value, splashOption, splashOptionLength) == 0; }

void showSplashScreen(const char* jvmPath)
{
    // Properties come after options in the VM's list, so they have the last word.
    SplashLines lines;
    theLaunchConfig->settingValues(SettingsKey::option, collectSplashOption, &lines);
    theLaunchConfig->settingValues(SettingsKey::property, collectSplashProperty, &lines);
    if (lines.headless)
        return;
    TextBuffer expanded = expandVariables(lines.file);
    TextBuffer file(expanded.length > 0 && !isAbsolutePath(expanded.CStr()) ? Concat(ExeDirectory, expanded.CStr())
                                                                            : expanded);

    // The image inside the archive is handed over from the mapped executable, which stays
    // mapped until the library has decoded it.
    MappedFile executable;
    ArchiveEntry image;
    TextBuffer entryName;
    if (file.length == 0) {
        if (!executable.open(theLaunchConfig->exePath.CStr()))
            return;
        ArchiveEntry manifest = findArchiveEntry(executable.bytes(), executable.size(), manifestEntryName);
        if (manifest.state != ArchiveEntry::stored ||
            !findManifestAttribute(reinterpret_cast<const char*>(manifest.data), manifest.size, "SplashScreen-Image",
                                   entryName) ||
            entryName.length == 0)
            return;
        image = findArchiveEntry(executable.bytes(), executable.size(), entryName.CStr());
        if (image.state == ArchiveEntry::missing) {
            warn(MessageSplashImageMissing, entryName.CStr());
            return;
        }
    } else if (!directoryEntryExists(file.CStr())) {
        warn(MessageSplashImageMissing, file.CStr());
        return;
    }
    const char* shownName = file.length > 0 ? file.CStr() : entryName.CStr();

    TextBuffer libraryPath = splashLibraryPath(jvmPath);
    RuntimeLibrary library;
    SplashInitEntry init = nullptr;
    SplashLoadMemoryEntry loadMemory = nullptr;
    SplashLoadFileEntry loadFile = nullptr;
    SplashSetFileJarNameEntry setFileJarName = nullptr;
    SplashCloseEntry close = nullptr;
    // A splash screen is a nicety: its library's reason for failing is no reason to say more
    // than the warning below does.
    if (library.load(libraryPath.CStr()).succeeded) {
        init = reinterpret_cast<SplashInitEntry>(library.symbol("SplashInit"));
        loadMemory = reinterpret_cast<SplashLoadMemoryEntry>(library.symbol("SplashLoadMemory"));
        loadFile = reinterpret_cast<SplashLoadFileEntry>(library.symbol("SplashLoadFile"));
        setFileJarName = reinterpret_cast<SplashSetFileJarNameEntry>(library.symbol("SplashSetFileJarName"));
        close = reinterpret_cast<SplashCloseEntry>(library.symbol("SplashClose"));
    }
    if (init == nullptr || loadMemory == nullptr || loadFile == nullptr || setFileJarName == nullptr ||
        close == nullptr) {
        warn(MessageSplashLibraryMissing, libraryPath.CStr());
        return;
    }
    // From here the library may hold a display connection, a window and a thread of its own;
    // java.awt.SplashScreen in the program finds this same instance of it.
    library.keepLoaded();
    init();
    int shown = 0;
    if (file.length > 0)
        shown = loadFile(file.CStr());
    else if (image.state == ArchiveEntry::stored && image.size <= INT_MAX)
        shown = loadMemory(const_cast<unsigned char*>(image.data), static_cast<int>(image.size));
    // No display to show it on (a Linux session over ssh) is no fault of the package, and java
    // says nothing of an image it cannot read either: neither is warned of at every start.
    if (shown == 0) {
        close();
        trace("splash", shownName, "not shown: no display, or not an image the library reads");
        return;
    }
    setFileJarName(shownName, file.length > 0 ? nullptr : theLaunchConfig->exePath.CStr());
    trace("splash", shownName, "shown");
}
