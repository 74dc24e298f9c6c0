// Glob patterns for one file name, checked whole before any name is matched.
// SPDX-License-Identifier: Apache-2.0
#include "text/name_pattern.h"

namespace {

char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool inRange(char c, char low, char high)
{
    auto within = [low, high](char candidate) {
        return static_cast<unsigned char>(candidate) >= static_cast<unsigned char>(low) &&
               static_cast<unsigned char>(candidate) <= static_cast<unsigned char>(high);
    };
    return within(c) || within(lowerCase(c)) || within(upperCase(c));
}

// Reads the class that starts after its '[' at 'pattern' and tells whether 'c' is in it. Returns
// the position after its ']', or null when the class is malformed.
const char* readClass(const char* pattern, char c, bool& member)
{
    // '!' first negates; '^' first is a character of its own, which no range starts from; a
    // '-' first, after the '!' if any, is a character of its own; elsewhere '-' needs a
    // character before it.
    bool negated = false;
    bool empty = false;
    if (*pattern == '^') {
        member = c == '^';
        ++pattern;
    } else {
        negated = *pattern == '!';
        if (negated)
            ++pattern;
        empty = *pattern != '-';
        member = !empty && c == '-';
        if (!empty)
            ++pattern;
    }
    bool rangeStart = false;
    char last = 0;
    for (;;) {
        char next = *pattern++;
        if (next == 0)
            return nullptr;
        if (next == ']') {
            if (empty)
                return nullptr;
            break;
        }
        empty = false;
        if (next != '-') {
            member = member || lowerCase(next) == lowerCase(c);
            rangeStart = true;
            last = next;
            continue;
        }
        if (!rangeStart)
            return nullptr;
        char high = *pattern++;
        if (high == 0)
            return nullptr;
        // A '-' before the closing bracket is a character of its own.
        if (high == ']') {
            member = member || c == '-';
            break;
        }
        if (static_cast<unsigned char>(high) < static_cast<unsigned char>(last))
            return nullptr;
        member = member || inRange(c, last, high);
        rangeStart = false;
    }
    if (negated)
        member = !member;
    return pattern;
}

// The end of the group whose alternatives start at 'pattern', at its '}', or null when it is
// left open or holds another.
const char* groupEnd(const char* pattern)
{
    for (bool member = false; *pattern != '}'; ++pattern) {
        if (*pattern == 0 || *pattern == '{')
            return nullptr;
        if (*pattern == '[') {
            pattern = readClass(pattern + 1, 0, member);
            if (pattern == nullptr)
                return nullptr;
            --pattern;
        }
    }
    return pattern;
}

// True when the pattern is well formed.
bool wellFormed(const char* pattern)
{
    for (bool member = false; *pattern != 0;) {
        if (*pattern == '[')
            pattern = readClass(pattern + 1, 0, member);
        else if (*pattern == '{')
            pattern = groupEnd(pattern + 1);
        else
            ++pattern;
        if (pattern == nullptr)
            return false;
    }
    return true;
}

// Matches 'name' against the pattern from 'pattern' on. Inside a group, 'group' is the group's
// '}': an alternative ends at a ',' or there, and matching goes on after it.
bool matches(const char* pattern, const char* name, const char* group)
{
    for (;;) {
        char c = *pattern;
        if (group != nullptr && (c == ',' || pattern == group)) {
            pattern = group + 1;
            group = nullptr;
            continue;
        }
        if (c == '{') {
            const char* end = groupEnd(pattern + 1);
            for (const char* alternative = pattern + 1;; ++alternative) {
                if (matches(alternative, name, end))
                    return true;
                while (alternative != end && *alternative != ',') {
                    bool member = false;
                    alternative = *alternative == '[' ? readClass(alternative + 1, 0, member) : alternative + 1;
                }
                if (alternative == end)
                    return false;
            }
        }
        if (c == '*') {
            while (*pattern == '*')
                ++pattern;
            for (;; ++name) {
                if (matches(pattern, name, group))
                    return true;
                if (*name == 0)
                    return false;
            }
        }
        if (c == 0)
            return *name == 0;
        if (*name == 0)
            return false;
        if (c == '[') {
            bool member = false;
            pattern = readClass(pattern + 1, *name, member);
            if (!member)
                return false;
        } else if (c == '?' || lowerCase(c) == lowerCase(*name)) {
            ++pattern;
        } else {
            return false;
        }
        ++name;
    }
}

} // namespace

PatternMatch matchNamePattern(const char* pattern, const char* name)
{
    if (!wellFormed(pattern))
        return PatternMatch::malformed;
    return matches(pattern, name, nullptr) ? PatternMatch::yes : PatternMatch::no;
}
