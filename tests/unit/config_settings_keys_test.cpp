// The table of settings keys: names that a line can tell apart, and queries that read each key where it may stand.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <string.h>

#include "config/settings_keys.h"
#include "text/text_buffer.h"

// A line belongs to a key when it begins with the key's name in any letter case, so a name that
// begins another would take the other key's lines as its own ("log" would read "log_size 1M").
TEST(SettingsKeys, NoNameBeginsAnother)
{
    for (const SettingsKeyFacts& shorter : settingsKeys) {
        int32_t length = static_cast<int32_t>(strlen(shorter.name));
        EXPECT_GT(length, 0);
        for (const SettingsKeyFacts& other : settingsKeys) {
            if (&shorter == &other)
                continue;
            EXPECT_FALSE(startsWithIgnoringCase(other.name, shorter.name, length))
                << "'" << shorter.name << "' begins '" << other.name << "'";
        }
    }
}
