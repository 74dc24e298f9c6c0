// The service settings' values as the launcher reads them and wyr-pack checks its flags against: stop_timeout, restart, service_hardening, the service name.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "config/limits.h"
#include "config/setting_values.h"

// Whole seconds from 1 to a day; the launcher's default stands for anything else.
TEST(SettingValues, StopTimeoutIsWholeSecondsFromOneToTheLongest)
{
    struct Case {
        const char* text;
        bool valid;
        uint32_t seconds;
    };
    const Case cases[] = {
        {"1", true, 1},       {"30", true, 30},         {"86400", true, longestStopTimeoutSeconds},
        {"00005", true, 5},   {"0", false, 0},          {"86401", false, 0},
        {"000001", false, 0}, {"", false, 0},           {"1.5", false, 0},
        {"-1", false, 0},     {" 5", false, 0},         {"5s", false, 0},
        {"99999", false, 0},  {"4294967297", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t seconds = 7;
        EXPECT_EQ(parseStopTimeout(c.text, seconds), c.valid) << c.text;
        EXPECT_EQ(seconds, c.valid ? c.seconds : 7u) << c.text;
    }
    uint32_t seconds = 7;
    EXPECT_FALSE(parseStopTimeout(nullptr, seconds));
    EXPECT_GE(defaultStopTimeoutSeconds, 1u);
    EXPECT_LE(defaultStopTimeoutSeconds, longestStopTimeoutSeconds);
}

// The launcher compares these words without regard to letter case, so wyr-pack takes any case
// too; a text that is neither word is refused, and leaves the value as it was.
TEST(SettingValues, RestartAndHardeningTakeTheirTwoWordsInAnyLetterCase)
{
    enum class Setting { restart, hardening };
    struct Case {
        Setting setting;
        const char* text;
        bool valid;
        bool value;
    };
    const Case cases[] = {
        {Setting::restart, "no", true, false},        {Setting::restart, "NO", true, false},
        {Setting::restart, "No", true, false},        {Setting::restart, "on-failure", true, true},
        {Setting::restart, "On-Failure", true, true}, {Setting::restart, "always", false, false},
        {Setting::restart, "no ", false, false},      {Setting::restart, "", false, false},
        {Setting::restart, "n", false, false},        {Setting::restart, "on_failure", false, false},
        {Setting::hardening, "on", true, true},       {Setting::hardening, "ON", true, true},
        {Setting::hardening, "off", true, false},     {Setting::hardening, "Off", true, false},
        {Setting::hardening, "yes", false, false},    {Setting::hardening, "of", false, false},
        {Setting::hardening, "", false, false},
    };
    for (const Case& c : cases) {
        // Start from the opposite of the expected value, so that a refusal that still wrote shows.
        for (bool before : {false, true}) {
            bool value = before;
            bool valid =
                c.setting == Setting::restart ? parseRestart(c.text, value) : parseServiceHardening(c.text, value);
            EXPECT_EQ(valid, c.valid) << c.text;
            EXPECT_EQ(value, c.valid ? c.value : before) << c.text;
        }
    }
    bool value = true;
    EXPECT_FALSE(parseRestart(nullptr, value));
    EXPECT_FALSE(parseServiceHardening(nullptr, value));
    EXPECT_TRUE(value);
}

// The characters that systemd's unit names and cache folders and Windows' service names all take
// as they stand; ':' made a unit's CacheDirectory= a link, '@' a template, a leading '-' an option.
TEST(SettingValues, ServiceNamesTakeOnlyWhatEveryServiceManagerTakes)
{
    const std::string longest(serviceNameRoom, 'n');
    struct Case {
        std::string name;
        bool usable;
    };
    const Case cases[] = {
        {"wyr", true},      {"my-app_2.service", true},
        {"A", true},        {"9lives", true},
        {longest, true},    {longest + "n", false},
        {"", false},        {"a:b", false},
        {"a@b", false},     {"a b", false},
        {"a/b", false},     {"a\\b", false},
        {"-a", false},      {"_a", false},
        {".hidden", false}, {"a\nb", false},
        {"a%i", false},     {"a$b", false},
        {"a\"b", false},    {"\xe6\x9c\x8d\xe5\x8a\xa1", false},
        {"a\x7f", false},   {"a\tb", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(usableServiceName(c.name.c_str()), c.usable) << c.name;
    EXPECT_FALSE(usableServiceName(nullptr));
}
