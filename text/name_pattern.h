// File name patterns as java.nio's glob matcher reads them on Windows: the rule java.exe expands arguments by.
// SPDX-License-Identifier: Apache-2.0
#pragma once

enum class PatternMatch { no, yes, malformed };

// Matches one file name against a glob pattern without folder separators: * any run of
// characters, ? any one, [abc], [a-z] and [!a-z] a character of a class, {one,two} either
// alternative (groups do not nest), anything else itself. ASCII letters match either case.
// 'malformed' for a pattern the matcher refuses: a class or group left open, an empty class,
// a range that runs backwards or lacks its start, a group inside a group.
PatternMatch matchNamePattern(const char* pattern, const char* name);
