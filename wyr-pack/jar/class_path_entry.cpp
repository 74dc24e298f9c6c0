// Where a jar's Class-Path entry leads, read as the class path reads it: a URL relative to the jar's own.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/jar/class_path_entry.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "text/text_buffer.h"
#include "wyr-pack/io/file_io.h"

namespace {

int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

// %XX escapes decoded; a '%' that starts none stays as written.
std::string decoded(const std::string& text)
{
    std::string plain;
    for (size_t at = 0; at < text.size(); ++at) {
        int high = -1, low = -1;
        if (text[at] == '%' && at + 2 < text.size() && (high = hexValue(text[at + 1])) >= 0 &&
            (low = hexValue(text[at + 2])) >= 0) {
            plain += static_cast<char>(high * 16 + low);
            at += 2;
        } else {
            plain += text[at];
        }
    }
    return plain;
}

bool isSchemeCharacter(char c, bool first)
{
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// The scheme that starts 'text', as a URL parser finds it: a name before the first ':' that
// comes before any '/'; empty for a relative reference. A drive letter, C:, reads as a scheme.
std::string schemeOf(const std::string& text)
{
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || text.find('/') < colon)
        return std::string();
    for (size_t at = 0; at < colon; ++at) {
        if (!isSchemeCharacter(text[at], at == 0))
            return std::string();
    }
    return text.substr(0, colon);
}

ClassPathTarget refused(const std::string& why) { return {ClassPathTarget::Kind::refused, why}; }

} // namespace

ClassPathTarget resolveClassPathEntry(const std::string& jar, const std::string& entry)
{
    std::string written = entry.substr(0, entry.find('#'));
    // The runtime's URL parser passes over a leading url:, as in url:lib/a.jar.
    if (startsWithIgnoringCase(written.c_str(), "url:", 4))
        written.erase(0, 4);
    // java.exe reads a backslash as a slash, so \\host\share is a network path there, while java
    // on Linux reads it as part of a name: no one reading holds on both.
    if (entry.find('\\') != std::string::npos)
        return refused("which holds a backslash, a separator on Windows alone");
    std::string scheme = schemeOf(written);
    if (!scheme.empty() && !equalsIgnoringCase(scheme.c_str(), "file"))
        return refused("which is a URL of the scheme " + scheme + ":, not a local file");
    if (!scheme.empty())
        written.erase(0, scheme.size() + 1);
    if (written.compare(0, 2, "//") == 0) {
        size_t slash = written.find('/', 2);
        std::string host = written.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        if (!host.empty() && !equalsIgnoringCase(host.c_str(), "localhost"))
            return refused("which names the host " + host + ", not a local file");
        written.erase(0, slash == std::string::npos ? written.size() : slash);
    }

    // The written '.' and '..' are taken off as a URL's are, against the jar's own path; those
    // spelled %2e%2e are not, and climb on disk once decoded, as they do for the runtime.
    if (written.empty())
        return {ClassPathTarget::Kind::file, jar};
    bool absolute = written[0] == '/';
    bool folder = written.back() == '/';
    std::vector<std::string> kept;
    size_t climbs = 0;
    for (size_t start = absolute ? 1 : 0; start <= written.size();) {
        size_t end = std::min(written.find('/', start), written.size());
        std::string segment = written.substr(start, end - start);
        bool last = end == written.size();
        start = end + 1;
        if (segment == "." || segment == "..") {
            folder = folder || last;
            if (segment == ".." && kept.empty())
                ++climbs;
            else if (segment == "..")
                kept.pop_back();
        } else if (!last || !segment.empty()) {
            kept.push_back(decoded(segment));
            if (kept.back().find_first_of(std::string("\\\0", 2)) != std::string::npos)
                return refused("which holds an escaped backslash or NUL");
        }
    }
    std::string path;
    // /C:/lib/a.jar names C:\lib\a.jar where paths have drives, as the runtime there reads it.
    if (absolute && !kept.empty() && kept[0].size() == 2 && kept[0][1] == ':' && isSchemeCharacter(kept[0][0], true) &&
        std::filesystem::path("C:/").has_root_name()) {
        path = kept[0];
        kept.erase(kept.begin());
        if (kept.empty())
            kept.push_back(std::string());
    } else if (!absolute) {
        std::filesystem::path base = nativePath(jar).parent_path();
        for (; climbs > 0; --climbs)
            base = base.parent_path();
        path = narrowName(base);
    }
    // A root folder, / or C:\, ends in its separator already.
    bool separated = !path.empty() && (path.back() == '/' || path.back() == '\\');
    for (size_t index = 0; index < kept.size(); ++index)
        path += (index == 0 && separated ? "" : "/") + kept[index];
    if (path.empty())
        path = "/";
    // A path that starts with two slashes is a network path on Windows.
    if (path.compare(0, 2, "//") == 0)
        return refused("which names a network path");
    return {folder ? ClassPathTarget::Kind::folder : ClassPathTarget::Kind::file, path};
}
