// Reads the settings text line by line and answers key queries over it.
// SPDX-License-Identifier: Apache-2.0
#include "config/launch_config.h"

namespace {

const char* skipSpaces(const char* text)
{
    // Only the space character: a tab is part of the value.
    while (*text == ' ')
        ++text;
    return text;
}

} // namespace

const char* keyLineValue(const char* line, const char* key, int32_t keyLength)
{
    const char* text = skipSpaces(line);
    if (!startsWithIgnoringCase(text, key, keyLength))
        return nullptr;
    return skipSpaces(text + keyLength);
}

bool LineReader::nextLine(TextBuffer& line)
{
    if (cursor == nullptr || *cursor == 0)
        return false;
    const char* start = cursor;
    while (*cursor != 0 && *cursor != '\r' && *cursor != '\n')
        ++cursor;
    line.Truncate(0);
    // A line that cannot be stored ends the reading rather than pass for another text.
    if (!line.Append(start, static_cast<int32_t>(cursor - start))) {
        cursor = nullptr;
        return false;
    }
    if ((cursor[0] == '\r' && cursor[1] == '\n') || (cursor[0] == '\n' && cursor[1] == '\r'))
        cursor += 2;
    else if (*cursor != 0)
        ++cursor;
    return true;
}

TextBuffer LaunchConfig::queryKey(const TextBuffer& key, KeyValueCallback callback, void* context,
                                  bool embeddedOnly) const
{
    const char* start = chars;
    if (start != nullptr && embeddedOnly && embeddedStart > 0 && embeddedStart <= length)
        start += embeddedStart;
    LineReader reader(start);
    TextBuffer line;
    while (reader.nextLine(line)) {
        const char* value = keyLineValue(line.CStr(), key.chars, key.length);
        if (value == nullptr)
            continue;
        if (callback == nullptr)
            return TextBuffer(value);
        callback(context, value);
    }
    return TextBuffer();
}

TextBuffer LaunchConfig::getValue(const TextBuffer& key, bool embeddedOnly) const
{
    return queryKey(key, nullptr, nullptr, embeddedOnly);
}

TextBuffer LaunchConfig::settingValue(SettingsKey key) const
{
    const SettingsKeyFacts& facts = settingsKeyFacts(key);
    return getValue(TextBuffer(facts.name), facts.place == KeyPlace::embeddedOnly);
}

void LaunchConfig::settingValues(SettingsKey key, KeyValueCallback callback, void* context) const
{
    const SettingsKeyFacts& facts = settingsKeyFacts(key);
    queryKey(TextBuffer(facts.name), callback, context, facts.place == KeyPlace::embeddedOnly);
}
