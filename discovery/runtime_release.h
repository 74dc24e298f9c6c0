// The release file of a Java runtime: found above its runtime library, and its KEY="value" lines.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "text/text_buffer.h"

// The text of the first release file, a regular file, in the folder of the runtime library at
// 'libraryPath' or the folders above it; false when there is none.
bool readRuntimeRelease(const char* libraryPath, TextBuffer& text);

// The value of 'key' in a release file's text, without its quotes; false when no line sets it.
bool releaseValue(const char* text, const char* key, TextBuffer& value);

// What a runtime's release file tells about it.
struct RuntimeRelease {
    // JAVA_VERSION as written ("17.0.15", "1.8.0_412"); empty when the file does not say.
    TextBuffer version;
    // False for a VM other than HotSpot (OpenJ9 names itself in JVM_VARIANT or IMPLEMENTOR).
    bool hotspot = true;
};

RuntimeRelease parseRuntimeRelease(const char* text);
