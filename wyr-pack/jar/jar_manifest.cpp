// Reads and rewrites what the merge takes from jars' texts: manifest attributes, Class-Path and service files.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/jar/jar_manifest.h"

#include <string.h>

#include <set>

#include "text/text_buffer.h"

namespace {

// One physical line: where its text starts and ends, and where the next line starts.
struct Line {
    size_t start;
    size_t end;
    size_t next;
};

bool nextLine(const std::string& text, size_t at, Line& line)
{
    if (at >= text.size())
        return false;
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) {
        line = {at, text.size(), text.size()};
        return true;
    }
    size_t next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n')
        ++next;
    line = {at, end, next};
    return true;
}

// Calls 'take' with each attribute of the main section and the byte range its lines take;
// returns where the main section ends: the start of its empty line, or the text's end.
template <typename Take>
size_t walkMainSection(const std::string& manifest, Take take)
{
    size_t at = 0;
    Line line;
    ManifestAttribute attribute;
    size_t attributeStart = 0;
    bool open = false;
    while (nextLine(manifest, at, line)) {
        if (line.start == line.end)
            break;
        if (manifest[line.start] == ' ' && open) {
            attribute.value += manifest.substr(line.start + 1, line.end - line.start - 1);
        } else {
            if (open)
                take(attribute, attributeStart, line.start);
            size_t colon = manifest.find(':', line.start);
            open = colon != std::string::npos && colon < line.end;
            if (open) {
                attribute.name = manifest.substr(line.start, colon - line.start);
                size_t value = colon + 1 < line.end && manifest[colon + 1] == ' ' ? colon + 2 : colon + 1;
                attribute.value = manifest.substr(value, line.end - value);
                attributeStart = line.start;
            }
        }
        at = line.next;
    }
    if (open)
        take(attribute, attributeStart, at);
    return at;
}

bool sameName(const std::string& name, const char* wanted)
{
    return name.size() == strlen(wanted) && equalsIgnoringCase(name.c_str(), wanted);
}

std::string trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> splitOnSpaces(const std::string& value)
{
    std::vector<std::string> parts;
    size_t at = 0;
    while ((at = value.find_first_not_of(" \t", at)) != std::string::npos) {
        size_t end = value.find_first_of(" \t", at);
        end = end == std::string::npos ? value.size() : end;
        parts.push_back(value.substr(at, end - at));
        at = end;
    }
    return parts;
}

} // namespace

std::vector<ManifestAttribute> readMainAttributes(const std::string& manifest)
{
    std::vector<ManifestAttribute> attributes;
    walkMainSection(manifest,
                    [&](const ManifestAttribute& attribute, size_t, size_t) { attributes.push_back(attribute); });
    return attributes;
}

const std::string* findAttribute(const std::vector<ManifestAttribute>& attributes, const char* name)
{
    for (const ManifestAttribute& attribute : attributes) {
        if (sameName(attribute.name, name))
            return &attribute.value;
    }
    return nullptr;
}

std::string mainClassOf(const std::vector<ManifestAttribute>& attributes)
{
    const std::string* value = findAttribute(attributes, "Main-Class");
    return value == nullptr ? std::string() : trimmed(*value);
}

bool isMultiRelease(const std::vector<ManifestAttribute>& attributes)
{
    const std::string* value = findAttribute(attributes, "Multi-Release");
    return value != nullptr && sameName(trimmed(*value), "true");
}

std::string replaceMainAttribute(const std::string& manifest, const char* name, const std::string* value)
{
    std::string written;
    size_t copied = 0;
    size_t end = walkMainSection(manifest, [&](const ManifestAttribute& attribute, size_t start, size_t next) {
        if (!sameName(attribute.name, name))
            return;
        written.append(manifest, copied, start - copied);
        copied = next;
    });
    written.append(manifest, copied, end - copied);
    if (value != nullptr) {
        if (!written.empty() && written.back() != '\n' && written.back() != '\r')
            written += "\r\n";
        written += std::string(name) + ": " + *value + "\r\n";
    }
    // A manifest of the main section alone gets no empty line. A kept line that ends in a lone CR,
    // followed now by the empty line's LF, would read as one CRLF: the empty line would be lost and
    // the next section joined to the main one. Its line end becomes a whole CRLF instead.
    if (end < manifest.size()) {
        if (!written.empty() && written.back() == '\r' && manifest[end] == '\n')
            written += '\n';
        written.append(manifest, end, std::string::npos);
    }
    return written;
}

std::vector<std::string> splitClassPath(const std::string& value) { return splitOnSpaces(value); }

bool manifestVmOptions(const std::vector<ManifestAttribute>& attributes, std::vector<std::string>& options,
                       std::vector<std::string>& skipped, std::string& problem)
{
    options.clear();
    skipped.clear();
    struct Grant {
        const char* attribute;
        const char* option;
    };
    for (const Grant& grant : {Grant{"Add-Exports", "--add-exports="}, Grant{"Add-Opens", "--add-opens="}}) {
        const std::string* value = findAttribute(attributes, grant.attribute);
        if (value == nullptr)
            continue;
        for (const std::string& pair : splitOnSpaces(*value)) {
            size_t slash = pair.find('/');
            if (slash == 0 || slash == std::string::npos || slash + 1 == pair.size() ||
                pair.find('/', slash + 1) != std::string::npos || pair.find('=') != std::string::npos) {
                skipped.push_back(std::string(grant.attribute) + ": " + pair);
                continue;
            }
            options.push_back(grant.option + pair + "=ALL-UNNAMED");
        }
    }
    const std::string* nativeAccess = findAttribute(attributes, "Enable-Native-Access");
    if (nativeAccess != nullptr) {
        if (trimmed(*nativeAccess) != "ALL-UNNAMED") {
            problem = "Enable-Native-Access: " + *nativeAccess + "; only ALL-UNNAMED is allowed";
            return false;
        }
        options.push_back("--enable-native-access=ALL-UNNAMED");
    }
    return true;
}

std::vector<std::string> serviceProviders(const std::string& file)
{
    std::vector<std::string> providers;
    Line line;
    for (size_t at = 0; nextLine(file, at, line); at = line.next) {
        std::string text = file.substr(line.start, line.end - line.start);
        size_t comment = text.find('#');
        std::string name = trimmed(comment == std::string::npos ? text : text.substr(0, comment));
        if (!name.empty())
            providers.push_back(name);
    }
    return providers;
}

std::string joinServiceFiles(const std::vector<std::string>& files)
{
    std::string joined;
    std::set<std::string> seen;
    for (const std::string& file : files) {
        for (const std::string& provider : serviceProviders(file)) {
            if (seen.insert(provider).second)
                joined += provider + "\n";
        }
    }
    return joined;
}
