// Looks string table blocks up in the table compiled into the Linux executable.
// SPDX-License-Identifier: Apache-2.0
#include "platform/string_table.h"

#include <string.h>

#include "platform/posix/process_locale.h"
#include "platform/posix/string_table_data.h"
#include "text/little_endian.h"

bool findStringBlock(uint16_t blockNumber, WideTextView& block)
{
    const unsigned char* table = theStringTableData;
    if (memcmp(table, "WYRSTRT1", 8) != 0)
        return false;
    uint32_t count = readLittleEndian32(table + 8);
    uint32_t wanted = userLanguageIsChinese() ? 2052 : 1033;
    const unsigned char* chosen = nullptr;
    for (uint32_t index = 0; index < count; ++index) {
        const unsigned char* record = table + 12 + 12 * index;
        if (readLittleEndian16(record) != blockNumber)
            continue;
        // Any language of the block will do when the user's own is missing.
        if (chosen == nullptr || readLittleEndian16(record + 2) == wanted)
            chosen = record;
    }
    if (chosen == nullptr)
        return false;
    block.chars = reinterpret_cast<uint16_t*>(const_cast<unsigned char*>(table + readLittleEndian32(chosen + 4)));
    block.length = static_cast<int32_t>(readLittleEndian32(chosen + 8) / 2);
    return true;
}
