// The version record of a PE (its numbers and the texts of its string table), read and written.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

struct VersionRecord {
    // The fixed part as read, 52 bytes; the numbers below are written into it.
    std::vector<uint8_t> fixed;
    uint16_t fileVersion[4] = {};
    uint16_t productVersion[4] = {};
    // The first string table: its language and code page as eight hex digits, and its texts in order.
    std::u16string tableKey;
    std::vector<std::pair<std::u16string, std::u16string>> texts;
};

// The keys --version-info takes: two numbers, then the texts.
const size_t versionKeyCount = 8;
extern const char* const versionKeys[versionKeyCount];
const size_t versionNumberKeys = 2;

// One to four numbers of 0 to 65535 separated by dots; missing ones are 0.
bool parseVersionNumbers(const std::string& text, uint16_t (&numbers)[4]);

bool readVersionRecord(const std::vector<uint8_t>& data, VersionRecord& record, std::string& reason);

// Sets a text of the string table, adding it after the others when the table lacks it.
void setVersionText(VersionRecord& record, const std::u16string& key, const std::u16string& value);

// False, with the reason, when the record passes the 64 KiB a record can describe.
bool writeVersionRecord(const VersionRecord& record, std::vector<uint8_t>& data, std::string& reason);
