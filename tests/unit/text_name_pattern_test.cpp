// Name patterns as java.exe matches its wildcard arguments: classes, ranges, groups, case, and what it refuses.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "text/name_pattern.h"

namespace {

struct PatternCase {
    const char* pattern;
    const char* name;
    PatternMatch expected;
};

const PatternMatch no = PatternMatch::no;
const PatternMatch yes = PatternMatch::yes;
const PatternMatch malformed = PatternMatch::malformed;

TEST(NamePattern, MatchesAsJavaGlobsDo)
{
    const PatternCase cases[] = {
        // * and ?, names starting with a dot included, letters in either case
        {"*.txt", "a.txt", yes},
        {"*.txt", ".hidden.txt", yes},
        {"*.TXT", "b.txt", yes},
        {"*.txt", "a.txt.log", no},
        {"*", "", yes},
        {"a?.txt", "ab.txt", yes},
        {"a?.txt", "a.txt", no},
        {"???", "sub", yes},
        {"???", "su", no},
        {"**.log", "c.log", yes},
        {"no*t", "noext", yes},
        {"*.", "x.", yes},
        {"*.", "noext", no},
        {"a*b*c", "aXbYbZc", yes},
        {"a*b*c", "aXbYbZ", no},
        // classes: members, ranges in either case, negation, a '-' first or last
        {"[ab]*.txt", "b.TXT", yes},
        {"[ab]*.txt", "c.txt", no},
        {"[a-b]*", "B.txt", yes},
        {"[A-B]*", "a.txt", yes},
        {"[a-b]*", "c", no},
        {"[!a]*.txt", "b.txt", yes},
        {"[!a]*.txt", "A.txt", no},
        {"[-a]x", "-x", yes},
        {"[a-]x", "-x", yes},
        {"[!-]x", "-x", no},
        // '^' first is itself, and no range start
        {"[^a]x", "^x", yes},
        {"[^a]x", "Ax", yes},
        {"[^a]x", "bx", no},
        {"[^-a]*", "-", malformed},
        {"x[*]", "x*", yes},
        {"x[*]", "xy", no},
        // groups: alternatives, empty ones, classes and commas inside; ',' and '}' alone are themselves
        {"{a,c}*", "c.log", yes},
        {"{a,c}*", "b.log", no},
        {"x{,y}", "x", yes},
        {"x{,y}", "xy", yes},
        {"{[a,b]}", ",", yes},
        {"{a*,b}.txt", "abc.txt", yes},
        {"{a,b}{c,d}", "bc", yes},
        {"{a,b}{c,d}", "bb", no},
        {"a,b}", "a,b}", yes},
        // refused whole, whatever the name
        {"[*", "[x", malformed},
        {"*]", "x]", yes},
        {"[]*", "]x", malformed},
        {"[b-a]*", "a", malformed},
        {"[a-c-e]", "d", malformed},
        {"{a,*", "ab", malformed},
        {"*{", "x{", malformed},
        {"{a{b}}", "ab", malformed},
        {"x[a", "y", malformed},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " against " + c.name);
        EXPECT_EQ(static_cast<int>(matchNamePattern(c.pattern, c.name)), static_cast<int>(c.expected));
    }
}

} // namespace
