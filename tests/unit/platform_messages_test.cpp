// Message lookup in the executable's string table, the language a POSIX locale picks, and formatting.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "platform/messages.h"
#include "platform/process.h"
#include "tests/unit/support/test_support.h"

namespace {

// Fixture that sets LC_ALL to C.UTF-8 and reloads the locale before each test, so the English
// texts are expected even after the Messages tests have changed the locale variables.
class English : public ::testing::Test {
protected:
    void SetUp() override
    {
        setVariable("LC_ALL", "C.UTF-8");
        // The locale is read at this call, so it must come after the variable is set; the Messages
        // tests likewise call it after each change.
        initialiseProcessLocale();
    }
};

std::string text(const TextBuffer& buffer) { return std::string(buffer.chars, static_cast<size_t>(buffer.length)); }

} // namespace

TEST_F(English, LooksTextsUpById)
{
    TextBuffer notFound = loadMessageText(1);
    EXPECT_EQ(text(notFound), "Java Runtime Environment not found.");
    // The text has 35 characters, so the length counts no terminator.
    EXPECT_EQ(notFound.length, 35);
    EXPECT_EQ(text(loadMessageText(8)), "The main startup class is not valid, main method missing.");
    EXPECT_EQ(text(loadMessageText(276)), "Service '%s' uninstall failed.");
    EXPECT_EQ(text(loadMessageText(256)), "wyr");
    EXPECT_EQ(text(loadMessageText(1024)), "Service type application.\n\nUse /install to install service.");
}

TEST_F(English, EmptyEntriesAndMissingBlocks)
{
    // These ids resolve to empty entries, so the assignment succeeds with length 0; id 512 lies in
    // a missing block, so it fails, yet the stale text is still cleared.
    const uint16_t ids[] = {0, 12, 259};
    for (uint16_t id : ids) {
        TextBuffer target("stale");
        EXPECT_TRUE(assignMessageText(target, id)) << id;
        EXPECT_EQ(target.length, 0) << id;
    }
    TextBuffer target("stale");
    EXPECT_FALSE(assignMessageText(target, 512));
    EXPECT_EQ(target.length, 0);
}

TEST(Messages, ChineseFollowsLcAllThenLcMessagesThenLang)
{
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        const char* expected;
    };
    // LC_ALL beats LC_MESSAGES, which beats LANG; a zh_SG locale picks Chinese, but zh_TW falls
    // back to English.
    const Case cases[] = {
        {"zh_CN.UTF-8", nullptr, nullptr, "错误"},  {nullptr, "zh_SG.UTF-8", "en_US.UTF-8", "错误"},
        {nullptr, nullptr, "zh_CN.UTF-8", "错误"},  {"en_US.UTF-8", nullptr, "zh_CN.UTF-8", "Error"},
        {nullptr, nullptr, "zh_TW.UTF-8", "Error"},
    };
    for (const Case& c : cases) {
        // Clear all three before each case, so that a variable left by the case before cannot
        // decide this one.
        removeEnvironment("LC_ALL");
        removeEnvironment("LC_MESSAGES");
        removeEnvironment("LANG");
        if (c.all)
            setVariable("LC_ALL", c.all);
        if (c.messages)
            setVariable("LC_MESSAGES", c.messages);
        if (c.lang)
            setVariable("LANG", c.lang);
        initialiseProcessLocale();
        EXPECT_EQ(text(loadMessageText(10)), c.expected) << (c.all ? c.all : "") << (c.messages ? c.messages : "");
    }
}

TEST(Messages, UninstalledLocaleStillGivesTheCharsetItNames)
{
    struct Case {
        const char* all;
        const char* expected;
    };
    // The text comes in the charset the locale names even if that locale is not installed; a
    // charset that cannot be used gives question marks instead.
    const Case cases[] = {
        {"zh_CN.GBK", "\xB4\xED\xCE\xF3"},
        {"zh_CN.UTF-8", "错误"},
        {"zh_CN.NO-SUCH-CHARSET", "??"},
        {"zh_CN.gb18030@mod", "\xB4\xED\xCE\xF3"},
        // Charsets whose ASCII is not one byte each are passed over for the C locale's.
        {"zh_CN.UTF-16", "??"},
        {"zh_CN.UTF-32", "??"},
        {"zh_CN.UCS-2LE", "??"},
        {"zh_CN.UTF-7", "??"},
        {"en_US.UTF-32", "Error"},
        // A charset with shift states: each text ends back in ASCII (SI), so what follows it reads right.
        {"zh_CN.ISO-2022-CN", "\x1B$)A\x0E"
                              "4mNs"
                              "\x0F"},
    };
    for (const Case& c : cases) {
        // Only LC_ALL is set, and it outranks the other two variables.
        setVariable("LC_ALL", c.all);
        initialiseProcessLocale();
        EXPECT_EQ(text(loadMessageText(10)), c.expected) << c.all;
    }
}

TEST_F(English, FormatTextFillsAndGrows)
{
    TextBuffer target;
    // Text 6 is a format that takes four numbers; the test also pins the buffer's capacity after
    // the fill at 1032.
    formatText(target, text(loadMessageText(6)).c_str(), 1, 3, 1, 4);
    EXPECT_EQ(text(target), "Java virtual machine version 1.3 is too low, require 1.4 or higher.");
    EXPECT_EQ(target.capacity, 1032);

    // 5001 characters exceed that capacity, so formatText must grow the buffer, not cut the text
    // short.
    std::string big(5000, 'x');
    TextBuffer grown;
    formatText(grown, "%s!", big.c_str());
    EXPECT_EQ(grown.length, 5001);
    EXPECT_EQ(text(grown), big + "!");
}
