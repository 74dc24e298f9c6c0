// The settings text a package carries in its archive comment: built from the file and the flags, and checked as the launcher will read it.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/package/settings_text.h"

#include <string.h>

#include "config/launch_config.h"
#include "config/limits.h"
#include "text/text_buffer.h"
#include "wyr-pack/io/console_output.h"

std::string buildSettingsText(const std::vector<uint8_t>& fileBytes, const std::vector<SettingLine>& settings)
{
    std::string text(fileBytes.begin(), fileBytes.end());
    // The file's last line needs a break only when a flag's line follows it.
    if (!settings.empty() && !text.empty() && text.back() != '\n' && text.back() != '\r')
        text += "\r\n";
    for (const SettingLine& line : settings)
        text += settingsKeyName(line.key) + (" " + line.value) + "\r\n";
    return text;
}

namespace {

const char* const endSignature = "PK\x05\x06";

} // namespace

// The launcher stops at a NUL, and takes the last end-record signature as the comment's start.
bool checkSettingsFile(const std::vector<uint8_t>& bytes, const std::string& file, std::string& problem)
{
    std::string text(bytes.begin(), bytes.end());
    std::string named = "the settings file " + inQuotes(file);
    size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        problem = named + " holds a NUL byte (at byte " + std::to_string(nul) + "), where the launcher stops reading";
        return false;
    }
    if (text.find(endSignature) != std::string::npos) {
        problem = named + " holds the ZIP end record signature (PK 05 06), which the launcher would take for the"
                          " start of its settings";
        return false;
    }
    if (text.size() > largestSettingsText) {
        problem = named + " is " + std::to_string(text.size()) + " bytes; the launcher reads at most " +
                  std::to_string(largestSettingsText) + " bytes of embedded settings";
        return false;
    }
    return true;
}

bool checkSettingsText(const std::string& text, size_t fileSize, const std::string& file, std::string& problem)
{
    if (text.size() > largestSettingsText) {
        problem = "the embedded settings text is " + std::to_string(text.size()) +
                  " bytes; the launcher reads at most " + std::to_string(largestSettingsText);
        if (!file.empty())
            problem += " (" + std::to_string(fileSize) + " of them from the settings file " + inQuotes(file) + ")";
        return false;
    }
    if (text.find('\0') != std::string::npos) {
        problem = "the embedded settings text holds a NUL byte";
        return false;
    }
    if (text.find(endSignature) != std::string::npos) {
        problem = "the embedded settings text holds the ZIP end record signature";
        return false;
    }
    return true;
}

bool firstKeyValue(const std::string& text, SettingsKey key, std::string& value)
{
    const char* name = settingsKeyName(key);
    LineReader reader(text.c_str());
    TextBuffer line;
    while (reader.nextLine(line)) {
        if (const char* found = keyLineValue(line.CStr(), name, static_cast<int32_t>(strlen(name)))) {
            value = found;
            return true;
        }
    }
    return false;
}

bool holdsKeyLine(const std::string& text, SettingsKey key)
{
    std::string value;
    return firstKeyValue(text, key, value);
}

// The launcher reads only the first line of these keys, and the settings file's lines come
// first: a flag for one of them after a line of the file would never take effect.
bool checkShadowedFlags(const std::vector<uint8_t>& fileBytes, const std::string& file,
                        const std::vector<SettingLine>& settings, std::string& problem)
{
    std::string text(fileBytes.begin(), fileBytes.end());
    for (const SettingLine& line : settings) {
        bool firstOnly = settingsKeyFacts(line.key).lines == KeyLines::first;
        if (firstOnly && holdsKeyLine(text, line.key)) {
            problem = line.flag + " would have no effect: the settings file " + inQuotes(file) + " has a " +
                      settingsKeyName(line.key) + " line already, and the launcher reads only the first";
            return false;
        }
    }
    return true;
}
