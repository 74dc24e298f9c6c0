// Fuzzes the line reader and key queries against a plain string model of the settings format.
// SPDX-License-Identifier: Apache-2.0
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "config/launch_config.h"

namespace {

void collect(void* context, const char* value) { static_cast<std::vector<std::string>*>(context)->push_back(value); }

void check(bool condition)
{
    if (!condition)
        abort();
}

// The model, written apart from the reader: a NUL ends the text; CR LF and LF CR end a line
// once, any other CR or LF ends one by itself; no line follows the last line end.
std::vector<std::string> modelLines(const std::string& text)
{
    const std::string readable = text.substr(0, text.find('\0'));
    std::vector<std::string> lines;
    size_t position = 0;
    while (position < readable.size()) {
        size_t end = readable.find_first_of("\r\n", position);
        if (end == std::string::npos)
            end = readable.size();
        lines.push_back(readable.substr(position, end - position));
        position = end;
        if (position < readable.size()) {
            const std::string pair = readable.substr(position, 2);
            position += pair == "\r\n" || pair == "\n\r" ? 2 : 1;
        }
    }
    return lines;
}

// Spaces only: a tab is part of the value.
std::string withoutLeadingSpaces(const std::string& text)
{
    size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

char lowerAsciiLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Every value of 'key' in text order: lines that begin, after their spaces, with the key in any
// ASCII letter case; the value is the rest without its leading spaces.
std::vector<std::string> modelValues(const std::string& text, const std::string& key)
{
    std::vector<std::string> values;
    for (const std::string& rawLine : modelLines(text)) {
        const std::string line = withoutLeadingSpaces(rawLine);
        if (line.size() < key.size())
            continue;
        bool matches = true;
        for (size_t index = 0; index < key.size() && matches; ++index)
            matches = lowerAsciiLetter(line[index]) == lowerAsciiLetter(key[index]);
        if (matches)
            values.push_back(withoutLeadingSpaces(line.substr(key.size())));
    }
    return values;
}

} // namespace

// Input: one byte of key length (mod 16), the key, one byte saying where the embedded part
// starts (as a share of the rest), then the settings text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static LaunchConfig* config = new LaunchConfig();
    if (size < 2)
        return 0;
    size_t keyLength = data[0] % 16;
    if (size < 2 + keyLength)
        return 0;
    const std::string keyText(reinterpret_cast<const char*>(data + 1), keyLength);
    const std::string text(reinterpret_cast<const char*>(data + 2 + keyLength), size - 2 - keyLength);
    TextBuffer key(keyText.data(), static_cast<int32_t>(keyText.size()));
    config->Truncate(0);
    // An input too large to hold tells nothing about the queries.
    if (!config->Append(text.data(), static_cast<int32_t>(text.size())))
        return 0;
    config->embeddedStart = static_cast<int32_t>(text.size() * data[1 + keyLength] / 255);

    std::vector<std::string> lines;
    LineReader reader(config->chars);
    TextBuffer line;
    while (reader.nextLine(line))
        lines.push_back(std::string(line.chars, static_cast<size_t>(line.length)));
    check(lines == modelLines(text));

    for (bool embeddedOnly : {false, true}) {
        const std::vector<std::string> expected =
            modelValues(embeddedOnly ? text.substr(static_cast<size_t>(config->embeddedStart)) : text, keyText);
        std::vector<std::string> values;
        TextBuffer none = config->queryKey(key, collect, &values, embeddedOnly);
        check(none.length == 0);
        check(values == expected);
        TextBuffer first = config->getValue(key, embeddedOnly);
        check(std::string(first.chars, static_cast<size_t>(first.length)) == (expected.empty() ? "" : expected[0]));
    }
    return 0;
}
