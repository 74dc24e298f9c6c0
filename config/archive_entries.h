// Entries of the archive appended to the executable, found through its central directory, and its manifest's attributes.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>

#include "text/text_buffer.h"

// The name the class path knows the archive's manifest by.
extern const char* const manifestEntryName;

// What the central directory says of one entry. Only a stored entry's bytes can be handed on as
// they lie in the file; the launcher carries no inflater.
struct ArchiveEntry {
    enum State { missing, stored, compressed };
    State state = missing;
    // For a stored entry, its bytes within the ones searched.
    const unsigned char* data = nullptr;
    size_t size = 0;
};

// Looks 'name' up, letter case and all, in the archive that ends 'bytes' (a packaged
// executable's whole file). An entry whose records reach outside 'bytes' is missing.
ArchiveEntry findArchiveEntry(const unsigned char* bytes, size_t size, const char* name);

// The value of the attribute 'name' (in any letter case) of the manifest's main section, its
// continuation lines joined; false when that section has none.
bool findManifestAttribute(const char* text, size_t size, const char* name, TextBuffer& value);
