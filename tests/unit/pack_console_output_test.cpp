// Names from input files shown on the terminal: the control characters a terminal would act on escaped.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "wyr-pack/io/console_output.h"

namespace {

TEST(ConsoleOutput, ControlCharactersAreShownEscaped)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    for (const Case& c : {
             Case{"a\x1b]0;title\x07"
                  "b",
                  "a\\x1b]0;title\\x07b"},
             Case{"line\nnext\rtab\t", "line\\x0anext\\x0dtab\\x09"},
             Case{std::string("nul\0", 4) + "\x7f", "nul\\x00\\x7f"},
             // C1 controls: CSI as UTF-8, and as the lone byte of an 8-bit character set.
             Case{"\xc2\x9b"
                  "31m \xc2\x80",
                  "\\xc2\\x9b31m \\xc2\\x80"},
             Case{"\x9b"
                  "31m",
                  "\\x9b31m"},
             // Printable UTF-8 stays, though its later bytes fall in the C1 range (E2 82 AC).
             Case{"\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80 \xe2\x82\xac \xc2\xa0",
                  "\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80 \xe2\x82\xac \xc2\xa0"},
             Case{"C:\\dir\\a.jar \xff", "C:\\dir\\a.jar \xff"},
         }) {
        EXPECT_EQ(printable(c.text), c.shown) << c.shown;
        EXPECT_EQ(printable(printable(c.text)), c.shown) << "escaped twice: " << c.shown;
    }
    EXPECT_EQ(inQuotes("a\x1b"
                       "b"),
              "'a\\x1bb'");
}

} // namespace
