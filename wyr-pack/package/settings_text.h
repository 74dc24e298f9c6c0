// The settings text a package carries in its archive comment: built from the file and the flags, and checked as the launcher will read it.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "config/settings_keys.h"
#include "wyr-pack/package/pack_options.h"

// The file's bytes, then one line per flag, with CR LF between them unless the file ends a line.
std::string buildSettingsText(const std::vector<uint8_t>& fileBytes, const std::vector<SettingLine>& settings);

// False, with the reason, for a settings file the launcher would read otherwise than it is written.
bool checkSettingsFile(const std::vector<uint8_t>& bytes, const std::string& file, std::string& problem);
// False, with the reason, for a whole settings text that the launcher would cut short or misplace.
bool checkSettingsText(const std::string& text, size_t fileSize, const std::string& file, std::string& problem);

// The value of the first line of 'key' in a settings text, by the launcher's own line reader and
// key rule. False when there is none.
bool firstKeyValue(const std::string& text, SettingsKey key, std::string& value);
bool holdsKeyLine(const std::string& text, SettingsKey key);

// False, with the reason, when a flag sets a key that the launcher reads once and the file sets already.
bool checkShadowedFlags(const std::vector<uint8_t>& fileBytes, const std::string& file,
                        const std::vector<SettingLine>& settings, std::string& problem);
