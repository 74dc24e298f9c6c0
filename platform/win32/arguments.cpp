// Wildcard arguments on Windows, expanded where java.exe expands them and as it does.
// SPDX-License-Identifier: Apache-2.0
#include "platform/arguments.h"

#include <string.h>

#include "platform/files.h"
#include "platform/win32/windows_api.h"
#include "text/name_pattern.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Splits the command line after the program's name as the C runtime splits it into argv, and
// notes for each word whether a * or ? stood outside quotes: java.exe expands only those. False
// when the words cannot be stored.
bool splitCommandLine(const char* line, TextList& words, ByteArray& wildcard)
{
    // The program's name ends at a blank outside quotes; backslashes are plain characters in it.
    for (bool quoted = false; *line != 0 && (quoted || !isBlank(*line)); ++line)
        quoted = *line == '"' ? !quoted : quoted;
    for (;;) {
        while (isBlank(*line))
            ++line;
        if (*line == 0)
            return true;
        TextBuffer word;
        bool quoted = false;
        bool pattern = false;
        while (*line != 0 && (quoted || !isBlank(*line))) {
            int32_t backslashes = 0;
            while (line[backslashes] == '\\')
                ++backslashes;
            if (line[backslashes] != '"') {
                // Backslashes not before a quote stand as they are.
                if (!word.Append(line, backslashes > 0 ? backslashes : 1))
                    return false;
                pattern = pattern || (!quoted && (*line == '*' || *line == '?'));
                line += backslashes > 0 ? backslashes : 1;
                continue;
            }
            for (int32_t pair = 0; pair < backslashes / 2; ++pair)
                if (!word.Append("\\", 1))
                    return false;
            line += backslashes;
            if (backslashes % 2 == 1) {
                if (!word.Append("\"", 1))
                    return false;
            } else if (quoted && line[1] == '"') {
                // Two quotes inside quotes are one quote, and the quotes go on.
                if (!word.Append("\"", 1))
                    return false;
                ++line;
            } else {
                quoted = !quoted;
            }
            ++line;
        }
        if (!words.Add(word.CStr()) || !wildcard.Append(pattern ? "\1" : "", 1))
            return false;
    }
}

// The length of the root that starts 'path': "\\" of a share, "C:\", "C:", "\", or none.
int32_t rootLength(const TextBuffer& path)
{
    if (path.length >= 2 && path.chars[0] == '\\' && path.chars[1] == '\\')
        return 2;
    if (path.length >= 2 && path.chars[1] == ':')
        return path.length >= 3 && path.chars[2] == '\\' ? 3 : 2;
    return path.length >= 1 && path.chars[0] == '\\' ? 1 : 0;
}

// 'folder' with its "." parts left out and each ".." taking the part before it away, as a path
// is normalised; 'root' characters at its start stay. False when it cannot be stored.
bool resolveDots(const TextBuffer& folder, int32_t root, TextBuffer& resolved)
{
    if (!resolved.Append(folder.chars, root))
        return false;
    int32_t start = root;
    while (start < folder.length) {
        int32_t end = start;
        while (end < folder.length && folder.chars[end] != '\\')
            ++end;
        TextBuffer part(folder.chars + start, end - start);
        int32_t last = resolved.length;
        while (last > root && resolved.chars[last - 1] != '\\')
            --last;
        bool parentKnown =
            resolved.length > root && TextBuffer(resolved.chars + last, resolved.length - last).Compare("..") != 0;
        if (part.Compare("..") == 0 && parentKnown) {
            resolved.Truncate(last > root ? last - 1 : root);
        } else if (part.Compare(".") != 0 && !(part.Compare("..") == 0 && root > 0)) {
            if ((resolved.length > root && !resolved.Append("\\", 1)) || !resolved.Append(part))
                return false;
        }
        start = end + 1;
    }
    return true;
}

// Adds to 'out' the paths whose names the last part of 'argument' matches, as java.exe expands
// an argument; false when none matches, the folder cannot be searched or a path cannot be stored.
// Paths added before a failure stay in 'out'; the caller then drops the whole expansion.
bool expandArgument(const char* argument, TextList& out)
{
    // The path as Java's File holds it: '\' only, no separator doubled (but a share's two) or last.
    TextBuffer path;
    for (const char* c = argument; *c != 0; ++c) {
        char separator = *c == '/' ? '\\' : *c;
        if ((separator != '\\' || path.length <= 1 || path.chars[path.length - 1] != '\\') &&
            !path.Append(&separator, 1))
            return false;
    }
    int32_t root = rootLength(path);
    if (path.length > root && path.chars[path.length - 1] == '\\')
        path.Truncate(path.length - 1);
    int32_t nameStart = path.length;
    while (nameStart > root && path.chars[nameStart - 1] != '\\')
        --nameStart;
    int32_t folderEnd = nameStart > root ? nameStart - 1 : root;
    TextBuffer folder(path.chars, folderEnd);
    const char* pattern = path.CStr() + nameStart;
    // A pattern in a folder's part is no path Windows could search.
    if (strpbrk(folder.CStr(), "*?") != nullptr || matchNamePattern(pattern, "") == PatternMatch::malformed)
        return false;
    TextBuffer prefix;
    if (!resolveDots(folder, root, prefix) || (prefix.length > 0 && prefix.chars[prefix.length - 1] != '\\' &&
                                               prefix.chars[prefix.length - 1] != ':' && !prefix.Append("\\", 1)))
        return false;
    FolderListing listing;
    if (!listing.open(folder.length == 0 ? "" : Concat(folder, folder.length > root ? "\\" : "").CStr()))
        return false;
    bool found = false;
    TextBuffer name;
    bool isFolder = false;
    while (listing.next(name, isFolder)) {
        if (name.Compare(".") == 0 || name.Compare("..") == 0 ||
            matchNamePattern(pattern, name.CStr()) != PatternMatch::yes)
            continue;
        TextBuffer match = Concat(prefix, name.CStr());
        if (match.length != prefix.length + name.length || !out.Add(match.CStr()))
            return false;
        found = true;
    }
    return found;
}

} // namespace

ProgramArguments::ProgramArguments(int argc, char** args) : count(argc), values(args)
{
    if (argc <= 0)
        return;
    TextList words;
    ByteArray wildcard;
    // Arguments that cannot be looked at are left as the C runtime read them.
    if (!splitCommandLine(GetCommandLineA(), words, wildcard))
        return;
    // The arguments end the command line; a word that the C runtime read otherwise is left alone.
    int32_t first = words.Count() - argc;
    if (first < 0)
        return;
    bool changed = false;
    for (int index = 0; index < argc; ++index) {
        int32_t word = first + index;
        int32_t before = expanded.Count();
        if (wildcard.chars[word] != 0 && strcmp(words.Item(word), args[index]) == 0 &&
            expandArgument(args[index], expanded)) {
            changed = true;
            continue;
        }
        // A failed expansion may have added some paths: they go again.
        expanded.Truncate(before);
        if (!expanded.Add(args[index]))
            return;
    }
    if (!changed || !table.SetLength(expanded.Count() * static_cast<int32_t>(sizeof(char*))))
        return;
    char** pointers = reinterpret_cast<char**>(table.chars);
    for (int32_t index = 0; index < expanded.Count(); ++index)
        pointers[index] = const_cast<char*>(expanded.Item(index));
    count = expanded.Count();
    values = pointers;
}

ProgramArguments::~ProgramArguments() = default;
