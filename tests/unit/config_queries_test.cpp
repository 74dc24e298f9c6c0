// Line splitting and key queries over settings texts built in memory.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/launch_config.h"

namespace {

// Copies exactly length characters, so a NUL inside the buffer stays in the result and the buffer
// need not end in one.
std::string text(const TextBuffer& buffer) { return std::string(buffer.chars, static_cast<size_t>(buffer.length)); }

// A LaunchConfig whose settings text is replaced by a file part and an embedded part, joined
// the way the constructor joins them.
struct Settings {
    // Clears the text, appends the file part, adds a CRLF only when that part is not empty, then
    // marks embeddedStart at the current length before appending the embedded part. For file
    // "minjre" and embedded "1.8\r\n" the text is "minjre\r\n1.8\r\n" with embeddedStart 8, so the
    // two parts never share a line.
    Settings(const std::string& file, const std::string& embedded)
    {
        EXPECT_TRUE(config.SetLength(0));
        EXPECT_TRUE(config.Append(file.data(), static_cast<int32_t>(file.size())));
        if (!file.empty()) {
            EXPECT_TRUE(config.Append("\r\n", 2));
        }
        // Taken after the separator, so an embedded-only query starts at the first embedded line
        // and skips the whole file part.
        config.embeddedStart = config.length;
        EXPECT_TRUE(config.Append(embedded.data(), static_cast<int32_t>(embedded.size())));
    }
    LaunchConfig config;
};

// The callback queryKey calls once for each matching line. The context is the vector that
// allValues passes, and the value is copied up to its terminating NUL.
void collect(void* context, const char* value) { static_cast<std::vector<std::string>*>(context)->push_back(value); }

std::vector<std::string> allValues(const LaunchConfig& config, const char* key, bool embeddedOnly)
{
    std::vector<std::string> values;
    // With a callback, every value goes to collect in text order, and the returned text is
    // expected to be empty.
    TextBuffer result = config.queryKey(TextBuffer(key), collect, &values, embeddedOnly);
    EXPECT_EQ(result.length, 0) << "a query with a callback returns an empty text";
    return values;
}

} // namespace

// Expects \r, \n, \r\n and \n\r each to end one line, while a doubled character such as \r\r or
// \n\n ends two, with an empty line between them. A last line end adds no empty line, blanks and
// tabs stay in the line, and a NUL ends the text.
TEST(LineReader, LineEnds)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\rb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\r\n\rb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {" \t x \t", {" \t x \t"}},
        {std::string("a\nb\0c\nd", 7), {"a", "b"}},
    };
    for (const Case& c : cases) {
        TextBuffer source(c.text.data(), static_cast<int32_t>(c.text.size()));
        LineReader reader(source.chars);
        std::vector<std::string> lines;
        // Starts non-empty, so the collected lines show what nextLine wrote rather than what the
        // buffer held before.
        TextBuffer line("stale");
        while (reader.nextLine(line))
            lines.push_back(text(line));
        EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.text);
        // Once at the end, a further call keeps returning false instead of starting over.
        EXPECT_FALSE(reader.nextLine(line)) << "stays at the end";
    }
    TextBuffer line;
    // A reader over a null text yields no line at all.
    LineReader nothing(nullptr);
    EXPECT_FALSE(nothing.nextLine(line));
}

// Only spaces before a key are skipped: a leading tab or a byte-order mark hides it. The key
// matches a line's start in any letter case even with no separator, so "optionfoo" gives "foo".
// Spaces after the key are dropped, but a tab and trailing spaces stay. The first matching line
// wins even with an empty value, as the bare "jvmdll" line shows.
TEST(LaunchConfigQueries, FirstValue)
{
    struct Case {
        std::string file;
        std::string embedded;
        const char* key;
        bool embeddedOnly;
        std::string value;
    };
    // Built with an explicit length, since a one-character literal holding only a NUL would
    // otherwise give an empty string.
    const std::string nul("\0", 1);
    const Case cases[] = {
        // Precedence: the settings file first, the earlier line within a source.
        {"jre_order ie", "jre_order cs\r\n", "jre_order", false, "ie"},
        {"", "jre_order cs\r\njre_order ie\r\n", "jre_order", false, "cs"},
        {"mainclass a.B", "mainclass c.D\r\n", "mainclass", true, "c.D"},
        {"mainclass a.B", "", "mainclass", true, ""},
        {"jvmdll", "jvmdll C:\\jre\\bin\\client\\jvm.dll\r\n", "jvmdll", false, ""},
        // Spaces, tabs and letter case.
        {"   Option    -Dx=1  ", "", "option", false, "-Dx=1  "},
        {"option\t-Xmx1m", "", "option", false, "\t-Xmx1m"},
        {"optionfoo", "", "option", false, "foo"},
        {"\tminjre 1.8", "", "minjre", false, ""},
        {"MINJRE 1.5", "", "minjre", false, "1.5"},
        {"#minjre 1.4\r\nminjre 1.6", "", "minjre", false, "1.6"},
        {"minj", "", "minjre", false, ""},
        {"\xEF\xBB\xBFminjre 1.8", "", "minjre", false, ""},
        {"\xEF\xBB\xBFminjre 1.8\r\nminjre 1.6", "", "minjre", false, "1.6"},
        // Line ends of every kind.
        {"x 1\nminjre 1.8\n", "", "minjre", false, "1.8"},
        {"x 1\rminjre 1.8", "", "minjre", false, "1.8"},
        {"x 1\n\rminjre 1.8", "", "minjre", false, "1.8"},
        {"x 1\r\r\nminjre 1.8", "", "minjre", false, "1.8"},
        // A settings file without a final line break still ends its line before the embedded text.
        {"minjre", "1.8\r\n", "minjre", false, ""},
        // A NUL hides the rest of the text from whole-text queries, but not the embedded part.
        {"option a" + nul + "\r\nminjre 1.4", "minjre 1.6\r\nmainclass M\r\n", "minjre", false, ""},
        {"option a" + nul + "\r\nminjre 1.4", "minjre 1.6\r\nmainclass M\r\n", "mainclass", true, "M"},
        {"option a" + nul + "\r\nminjre 1.4", "minjre 1.6\r\n", "option", false, "a"},
        {"", "", "minjre", false, ""},
        {"", "", "", false, ""},
    };
    for (const Case& c : cases) {
        Settings settings(c.file, c.embedded);
        TextBuffer value = settings.config.getValue(TextBuffer(c.key), c.embeddedOnly);
        EXPECT_EQ(text(value), c.value) << testing::PrintToString(c.file) << " + " << testing::PrintToString(c.embedded)
                                        << " key " << c.key << (c.embeddedOnly ? " embedded only" : "");
    }
}

TEST(LaunchConfigQueries, EveryValueInTextOrder)
{
    struct Case {
        std::string file;
        std::string embedded;
        bool embeddedOnly;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"option -Xmx256m", "option -Xms32m\r\n", false, {"-Xmx256m", "-Xms32m"}},
        {"option -Xmx256m", "option -Xms32m\r\n", true, {"-Xms32m"}},
        {"option a\r\nproperty p=1\r\n OPTION b\r\noption",
         "Option\tc \r\noptions\r\n",
         false,
         {"a", "b", "", "\tc ", "s"}},
        {"property p=1", "", false, {}},
        {"", "", false, {}},
    };
    for (const Case& c : cases) {
        Settings settings(c.file, c.embedded);
        // Every case queries "option". In the mixed case, " OPTION b" gives "b", a bare "option"
        // gives "", "Option\tc " keeps its tab, and "options" gives "s", since the key is matched
        // as a prefix.
        EXPECT_EQ(allValues(settings.config, "option", c.embeddedOnly), c.values)
            << testing::PrintToString(c.file) << " + " << testing::PrintToString(c.embedded);
    }
}

// Each key is read where the table lets it stand: the main class only in the embedded text, the
// others in the settings file first.
TEST(LaunchConfigQueries, SettingsKeysReadWhereTheyMayStand)
{
    // Each part holds all three keys with different values, so every query shows which part it
    // read.
    Settings settings("MainClass File\r\nminjre 11\r\noption -Xfile",
                      "mainclass Embedded\r\nminjre 8\r\noption -Xembedded");
    // The main class is read from the embedded part only, so the file part's "MainClass File" is
    // passed over.
    EXPECT_EQ(text(settings.config.settingValue(SettingsKey::mainClass)), "Embedded");
    // minjre reads the file part first, so "11" wins over the embedded "8".
    EXPECT_EQ(text(settings.config.settingValue(SettingsKey::minJre)), "11");
    std::vector<std::string> options;
    // Options from both parts arrive in text order, the file part's first.
    settings.config.settingValues(SettingsKey::option, collect, &options);
    EXPECT_EQ(options, (std::vector<std::string>{"-Xfile", "-Xembedded"}));
}
