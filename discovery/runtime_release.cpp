// The release file of a Java runtime: found above its runtime library, and its KEY="value" lines.
// SPDX-License-Identifier: Apache-2.0
#include "discovery/runtime_release.h"

#include <string.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/runtime_files.h"

namespace {

// A runtime library sits at most a few folders below its home (lib/server/libjvm.so,
// jre/bin/server/jvm.dll, jre/lib/amd64/server/libjvm.so in a Java 8 development kit on Linux);
// the release file is in the home.
const int releaseFolderLevels = 5;

// The length of 'path' up to and with its last separator.
int32_t folderLength(const char* path, int32_t length)
{
    while (length > 0 && !isFolderSeparator(path[length - 1]))
        --length;
    return length;
}

// True when an IMPLEMENTOR value names a vendor whose runtimes are not HotSpot.
bool namesOtherVm(const char* implementor)
{
    for (const char* at = implementor; *at != 0; ++at) {
        if (startsWithIgnoringCase(at, "OpenJ9", 6) || startsWithIgnoringCase(at, "IBM", 3))
            return true;
    }
    return false;
}

} // namespace

bool readRuntimeRelease(const char* libraryPath, TextBuffer& text)
{
    TextBuffer folder(libraryPath, folderLength(libraryPath, static_cast<int32_t>(strlen(libraryPath))));
    for (int level = 0; level < releaseFolderLevels && folder.length > 0; ++level) {
        TextBuffer candidate = Concat(folder, "release");
        // A FIFO or device of that name would hold the read up, or say nothing of the runtime.
        if (isRegularFile(candidate.CStr()) && readWholeFile(candidate.CStr(), text))
            return true;
        // Up one level: drop the separator, then the last name.
        int32_t above = folderLength(folder.chars, folder.length - 1);
        if (above >= folder.length)
            break;
        folder.Truncate(above);
    }
    return false;
}

// The value of a KEY="value" or KEY=value line into 'value'; false when no line has the key.
bool releaseValue(const char* text, const char* key, TextBuffer& value)
{
    size_t keyLength = strlen(key);
    for (const char* line = text; *line != 0;) {
        const char* end = line + strcspn(line, "\r\n");
        if (static_cast<size_t>(end - line) > keyLength && strncmp(line, key, keyLength) == 0 &&
            line[keyLength] == '=') {
            const char* start = line + keyLength + 1;
            const char* stop = end;
            if (start < stop && *start == '"') {
                ++start;
                if (stop > start && stop[-1] == '"')
                    --stop;
            }
            value.Truncate(0);
            return value.Append(start, static_cast<int32_t>(stop - start));
        }
        line = *end == 0 ? end : end + 1;
    }
    return false;
}

RuntimeRelease parseRuntimeRelease(const char* text)
{
    RuntimeRelease release;
    TextBuffer value;
    // A version that cannot be stored stays unknown, as one the file does not give.
    if (releaseValue(text, "JAVA_VERSION", value) && !release.version.Append(value))
        release.version.Truncate(0);
    if (releaseValue(text, "JVM_VARIANT", value) && !equalsIgnoringCase(value.CStr(), "Hotspot"))
        release.hotspot = false;
    if (releaseValue(text, "IMPLEMENTOR", value) && namesOtherVm(value.CStr()))
        release.hotspot = false;
    return release;
}
