// Reading the machine's registry: string values within the 260-byte buffer, keys and their subkeys.
// A system without a registry answers false to everything.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "platform/process.h"
#include "platform/registry.h"
#include "tests/unit/support/test_support.h"

namespace {

// Copies by length rather than up to a terminator, so a zero byte inside the value still shows in
// the comparison.
std::string text(const TextBuffer& buffer) { return std::string(buffer.chars, static_cast<size_t>(buffer.length)); }

class MachineRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test process gets its own key under its process number, so runs side by side do not
        // share values.
        key = "SOFTWARE\\WyrUnitTests\\" + std::to_string(currentProcessNumber());
        // The probe write doubles as detection: where it fails, as on a system without a registry,
        // the tests check only that everything answers false.
        registryAtHand = writeMachineRegistryString(key.c_str(), "Probe", std::string("x\0", 2));
    }
    // Runs whether or not the probe was written.
    void TearDown() override { removeMachineRegistryKey(key.c_str()); }

    std::string key;
    bool registryAtHand = false;
};

} // namespace

TEST_F(MachineRegistry, StringValuesThatFitTheBuffer)
{
    TextBuffer value("stale");
    // Even a failed read must clear the stale text.
    if (!registryAtHand) {
        EXPECT_FALSE(readMachineRegistryString("SOFTWARE\\JavaSoft\\JDK", "CurrentVersion", value));
        EXPECT_EQ(value.length, 0);
        return;
    }
    struct Case {
        const char* name;
        std::string stored;
        bool found;
        std::string expected;
    };
    // 259 characters plus the terminator make 260 bytes, the buffer's size; "TooLong" stores 261.
    const std::string longest(259, 'j');
    const Case cases[] = {
        {"JavaHome", std::string("C:\\Program Files\\Java\\jdk-17\0", 29), true, "C:\\Program Files\\Java\\jdk-17"},
        {"Empty", std::string("\0", 1), true, ""},
        {"Longest", longest + '\0', true, longest},
        // Without its terminator a value of 260 bytes still fits.
        {"Unterminated", longest + 'k', true, longest + 'k'},
        {"TooLong", longest + "k" + '\0', false, ""},
    };
    // Every value is written before any is read, so each read sees the whole set in place.
    for (const Case& c : cases)
        ASSERT_TRUE(writeMachineRegistryString(key.c_str(), c.name, c.stored)) << c.name;
    for (const Case& c : cases) {
        // Refilled with stale text each time, so a found value must replace it and a failed read
        // must leave it empty.
        EXPECT_TRUE(value.SetLength(0));
        EXPECT_TRUE(value.Append("stale", 5));
        EXPECT_EQ(readMachineRegistryString(key.c_str(), c.name, value), c.found) << c.name;
        EXPECT_EQ(text(value), c.expected) << c.name;
    }
    EXPECT_FALSE(readMachineRegistryString(key.c_str(), "Missing", value));
    EXPECT_FALSE(readMachineRegistryString((key + "\\Missing").c_str(), "JavaHome", value));
}

// A number where a path is expected is no path: reading it as text would make one of its bytes.
TEST_F(MachineRegistry, OnlyStringValuesAreRead)
{
    if (!registryAtHand)
        GTEST_SKIP() << "no registry on this system";
    ASSERT_TRUE(writeMachineRegistryNumber(key.c_str(), "JavaHome", 0x43));
    TextBuffer value("stale");
    // Refused like a missing value, and the buffer is emptied too.
    EXPECT_FALSE(readMachineRegistryString(key.c_str(), "JavaHome", value));
    EXPECT_EQ(value.length, 0);
}

TEST_F(MachineRegistry, SubkeysInTheRegistrysOrder)
{
    TextList names;
    if (!registryAtHand) {
        EXPECT_FALSE(listMachineRegistrySubkeys("SOFTWARE\\JavaSoft\\JDK", names));
        EXPECT_EQ(names.Count(), 0);
        return;
    }
    // A key that holds only a value lists successfully with no subkeys.
    EXPECT_TRUE(listMachineRegistrySubkeys(key.c_str(), names));
    EXPECT_EQ(names.Count(), 0);

    // Written out of order; the listing comes back with "1.8" before "17.0.2" because they are
    // compared character by character.
    for (const char* name : {"17.0.2", "1.8", "21"})
        ASSERT_TRUE(writeMachineRegistryString((key + "\\" + name).c_str(), "JavaHome", std::string("x\0", 2))) << name;
    ASSERT_TRUE(listMachineRegistrySubkeys(key.c_str(), names));
    ASSERT_EQ(names.Count(), 3);
    EXPECT_STREQ(names.Item(0), "1.8");
    EXPECT_STREQ(names.Item(1), "17.0.2");
    EXPECT_STREQ(names.Item(2), "21");

    TextList none;
    // A missing key fails and leaves the list untouched.
    EXPECT_FALSE(listMachineRegistrySubkeys((key + "\\Missing").c_str(), none));
    EXPECT_EQ(none.Count(), 0);
}
