// The version record of a PE (its numbers and the texts of its string table), read and written.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/image/version_record.h"

#include <algorithm>

#include "wyr-pack/io/byte_order.h"

// String-table keys of the version texts, given as ASCII names.
const char* const versionKeys[versionKeyCount] = {"FileVersion",      "ProductVersion", "CompanyName",
                                                  "FileDescription",  "ProductName",    "LegalCopyright",
                                                  "OriginalFilename", "InternalName"};

namespace {

// The fixed part's byte size and the signature it starts with, as the Windows VS_FIXEDFILEINFO
// structure has them.
const size_t fixedSize = 52;
const uint32_t fixedSignature = 0xFEEF04BDu;
const uint16_t binaryValue = 0;
const uint16_t textValue = 1;

// Rounds up to a multiple of four; e.g. 5 becomes 8, and 8 stays 8.
size_t alignFour(size_t value) { return (value + 3) & ~static_cast<size_t>(3); }

// One node of the record: a length, a value length and type, a key, a value, then children,
// each part starting on a 4-byte boundary.
struct Block {
    std::u16string key;
    // All offsets are absolute within the data. valueStart follows the key's terminator, rounded
    // up to four; childrenStart follows the value, rounded up to four, and never passes end.
    size_t valueStart = 0;
    size_t valueLength = 0;
    uint16_t type = 0;
    size_t childrenStart = 0;
    size_t end = 0;
};

// Fails when the 6-byte head, the stated length or the key's terminator would pass 'limit' or the
// block's own end. A length below 6 also fails.
bool readBlock(const std::vector<uint8_t>& data, size_t at, size_t limit, Block& block)
{
    if (!fitsWithin(at, 6, limit))
        return false;
    size_t length = read16(data.data() + at);
    if (length < 6 || !fitsWithin(at, length, limit))
        return false;
    block = Block();
    block.end = at + length;
    block.valueLength = read16(data.data() + at + 2);
    block.type = read16(data.data() + at + 4);
    size_t unit = at + 6;
    for (; unit + 2 <= block.end && read16(data.data() + unit) != 0; unit += 2)
        block.key.push_back(static_cast<char16_t>(read16(data.data() + unit)));
    if (unit + 2 > block.end)
        return false;
    block.valueStart = alignFour(unit + 2);
    // A text value's length counts UTF-16 units, so it is doubled; a binary value's length is
    // already in bytes. E.g. a length of 4 on a text value means 8 bytes.
    size_t valueBytes = block.type == textValue ? 2 * block.valueLength : block.valueLength;
    // Some writers count a text value in bytes; the value never passes its block.
    if (valueBytes > block.end - std::min(block.valueStart, block.end))
        valueBytes = block.end - std::min(block.valueStart, block.end);
    // Clamped so that a value, or its padding, that reaches end leaves an empty children range
    // instead of one past end.
    block.childrenStart = std::min(alignFour(block.valueStart + valueBytes), block.end);
    return true;
}

// Stops at a zero unit or at 'end', so a value with no terminator still ends at its block.
std::u16string readText(const std::vector<uint8_t>& data, size_t at, size_t end)
{
    std::u16string text;
    for (; at + 2 <= end && read16(data.data() + at) != 0; at += 2)
        text.push_back(static_cast<char16_t>(read16(data.data() + at)));
    return text;
}

void padToFour(std::vector<uint8_t>& out)
{
    while (out.size() % 4 != 0)
        out.push_back(0);
}

void appendUnits(std::vector<uint8_t>& out, const std::u16string& text)
{
    for (char16_t unit : text)
        append16(out, unit);
    append16(out, 0);
}

// A block with its length filled in; false when it passes what its 16-bit length can say.
bool makeBlock(const std::u16string& key, uint16_t type, const std::vector<uint8_t>& value, size_t valueLength,
               const std::vector<uint8_t>& children, std::vector<uint8_t>& out)
{
    out.clear();
    // The length is written as 0 here and patched at the end, once the block's size is known.
    append16(out, 0);
    append16(out, static_cast<uint32_t>(valueLength));
    append16(out, type);
    appendUnits(out, key);
    padToFour(out);
    out.insert(out.end(), value.begin(), value.end());
    // Padding comes before children only when there are any, so a childless block ends right after
    // its value.
    if (!children.empty()) {
        padToFour(out);
        out.insert(out.end(), children.begin(), children.end());
    }
    // The block and all its children must fit the 16-bit length; e.g. a 70000-byte block fails.
    if (out.size() > 0xFFFF)
        return false;
    write16(out.data(), static_cast<uint32_t>(out.size()));
    return true;
}

// Each sibling starts on a 4-byte boundary within its parent's children.
void appendChild(std::vector<uint8_t>& children, const std::vector<uint8_t>& child)
{
    padToFour(children);
    children.insert(children.end(), child.begin(), child.end());
}

// Each 32-bit field holds two 16-bit numbers, the higher one first; e.g. 0x00010002 and 0x00030004
// give 1, 2, 3, 4.
void splitNumbers(const uint8_t* fields, uint16_t (&numbers)[4])
{
    uint32_t high = read32(fields), low = read32(fields + 4);
    numbers[0] = static_cast<uint16_t>(high >> 16);
    numbers[1] = static_cast<uint16_t>(high);
    numbers[2] = static_cast<uint16_t>(low >> 16);
    numbers[3] = static_cast<uint16_t>(low);
}

// The reverse of splitNumbers: 1, 2, 3, 4 becomes 0x00010002 and 0x00030004.
void joinNumbers(uint8_t* fields, const uint16_t (&numbers)[4])
{
    write32(fields, (static_cast<uint32_t>(numbers[0]) << 16) | numbers[1]);
    write32(fields + 4, (static_cast<uint32_t>(numbers[2]) << 16) | numbers[3]);
}

// Reads up to 'count' hex digits starting at 'from'; a character that is no hex digit counts as 0,
// and a short text stops early. E.g. "040904B0" gives 0x0409 from 0 and 0x04B0 from 4.
uint32_t hexValue(const std::u16string& text, size_t from, size_t count)
{
    uint32_t value = 0;
    for (size_t index = from; index < from + count && index < text.size(); ++index) {
        char16_t unit = text[index];
        uint32_t digit = unit >= u'0' && unit <= u'9'   ? unit - u'0'
                         : unit >= u'a' && unit <= u'f' ? unit - u'a' + 10
                         : unit >= u'A' && unit <= u'F' ? unit - u'A' + 10
                                                        : 0;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

// Accepts one to four dot-separated decimal parts and fills the missing parts with 0; e.g. "1.2"
// gives 1, 2, 0, 0. An empty part, a trailing dot or a fifth part fails.
bool parseVersionNumbers(const std::string& text, uint16_t (&numbers)[4])
{
    size_t count = 0, at = 0;
    while (count < 4) {
        size_t end = text.find('.', at);
        std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // With at most 5 digits the number stays far below the 32-bit limit, so the check against
        // 65535 below is reliable.
        if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        uint32_t number = 0;
        for (char digit : part)
            number = number * 10 + static_cast<uint32_t>(digit - '0');
        if (number > 0xFFFF)
            return false;
        numbers[count++] = static_cast<uint16_t>(number);
        if (end == std::string::npos) {
            while (count < 4)
                numbers[count++] = 0;
            return true;
        }
        at = end + 1;
    }
    return false;
}

// The root must be keyed VS_VERSION_INFO and hold a 52-byte fixed part that starts with the
// signature; the file and product versions come from offsets 8 and 16 of that part.
bool readVersionRecord(const std::vector<uint8_t>& data, VersionRecord& record, std::string& reason)
{
    record = VersionRecord();
    Block root;
    if (!readBlock(data, 0, data.size(), root) || root.key != u"VS_VERSION_INFO" || root.valueLength != fixedSize ||
        !fitsWithin(root.valueStart, fixedSize, root.end) || read32(data.data() + root.valueStart) != fixedSignature) {
        reason = "its version record has no readable fixed part";
        return false;
    }
    record.fixed.assign(data.data() + root.valueStart, data.data() + root.valueStart + fixedSize);
    splitNumbers(record.fixed.data() + 8, record.fileVersion);
    splitNumbers(record.fixed.data() + 16, record.productVersion);
    Block child, table, text;
    // Siblings follow one another on 4-byte boundaries, and the walk stops at the first block that
    // does not read. Only the first table of the first StringFileInfo child is read.
    for (size_t at = root.childrenStart; readBlock(data, at, root.end, child); at = alignFour(child.end)) {
        if (child.key != u"StringFileInfo" || !readBlock(data, child.childrenStart, child.end, table))
            continue;
        record.tableKey = table.key;
        for (size_t entry = table.childrenStart; readBlock(data, entry, table.end, text); entry = alignFour(text.end))
            record.texts.push_back({text.key, readText(data, text.valueStart, text.end)});
        return true;
    }
    reason = "its version record has no string table";
    return false;
}

// Replaces the value of the first text with this key, or appends a new text at the end when no
// text has it.
void setVersionText(VersionRecord& record, const std::u16string& key, const std::u16string& value)
{
    for (auto& text : record.texts) {
        if (text.first == key) {
            text.second = value;
            return;
        }
    }
    record.texts.push_back({key, value});
}

// Builds the record from the inside out: the text blocks, then the string table, StringFileInfo,
// Translation, VarFileInfo, and finally the root around them all. The reason is set before any
// work, since every failure is the same size overflow.
bool writeVersionRecord(const VersionRecord& record, std::vector<uint8_t>& data, std::string& reason)
{
    reason = "the version record would pass the 64 KiB it can hold; shorten its texts";
    // A short or empty fixed part is padded with zeros to 52 bytes; the signature and both
    // versions are then written over it.
    std::vector<uint8_t> fixed = record.fixed;
    fixed.resize(fixedSize, 0);
    write32(fixed.data(), fixedSignature);
    joinNumbers(fixed.data() + 8, record.fileVersion);
    joinNumbers(fixed.data() + 16, record.productVersion);

    std::vector<uint8_t> strings, block, value;
    for (const auto& text : record.texts) {
        value.clear();
        appendUnits(value, text.second);
        // A text's value length counts its units plus the terminator.
        if (!makeBlock(text.first, textValue, value, text.second.size() + 1, {}, block))
            return false;
        appendChild(strings, block);
    }
    std::vector<uint8_t> table, stringInfo, translation, variable, variableInfo, children;
    // A table key that is not 8 units long falls back to 040904B0.
    std::u16string tableKey = record.tableKey.size() == 8 ? record.tableKey : u"040904B0";
    if (!makeBlock(tableKey, textValue, {}, 0, strings, table))
        return false;
    appendChild(stringInfo, table);
    if (!makeBlock(u"StringFileInfo", textValue, {}, 0, stringInfo, block))
        return false;
    appendChild(children, block);
    // The translation names the string table's language and code page.
    append16(translation, hexValue(tableKey, 0, 4));
    append16(translation, hexValue(tableKey, 4, 4));
    if (!makeBlock(u"Translation", binaryValue, translation, translation.size(), {}, variable))
        return false;
    appendChild(variableInfo, variable);
    if (!makeBlock(u"VarFileInfo", textValue, {}, 0, variableInfo, block))
        return false;
    appendChild(children, block);
    return makeBlock(u"VS_VERSION_INFO", binaryValue, fixed, fixedSize, children, data);
}
