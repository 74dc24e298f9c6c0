// Fuzzes the entry lookup in the appended archive and the manifest attribute reader over arbitrary bytes.
// SPDX-License-Identifier: Apache-2.0
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "config/archive_entries.h"

namespace {

void check(bool condition)
{
    if (!condition)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* const names[] = {manifestEntryName, "a", ""};
    for (const char* name : names) {
        ArchiveEntry entry = findArchiveEntry(data, size, name);
        if (entry.state == ArchiveEntry::missing)
            continue;
        // Whatever the records say, the bytes handed on lie within the file.
        check(entry.data >= data && entry.data + entry.size <= data + size);
        TextBuffer value;
        if (findManifestAttribute(reinterpret_cast<const char*>(entry.data), entry.size, "SplashScreen-Image", value))
            check(static_cast<size_t>(value.length) <= entry.size);
    }
    TextBuffer value;
    if (findManifestAttribute(reinterpret_cast<const char*>(data), size, "Main-Class", value))
        check(static_cast<size_t>(value.length) <= size);
    return 0;
}
