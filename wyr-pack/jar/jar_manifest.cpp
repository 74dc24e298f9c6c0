// Reads and rewrites what the merge takes from jars' texts: manifest attributes, Class-Path and service files.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/jar/jar_manifest.h"

#include <string.h>

#include <string_view>
#include <utility>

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

// Where the main section ends, and where a line added to it goes.
struct MainSection {
    // The start of its empty line, or the text's end.
    size_t end;
    // The section's end; or, when the text ends in a line without a line end, which java reads
    // not at all (nor the attribute that line continues), that line's or attribute's start, so
    // that an added line ends before it and it stays unread.
    size_t insert;
};

// Calls 'take' with each attribute of the main section, the byte range its lines take and
// whether its last line has a line end (java leaves the attribute out otherwise).
template <typename Take>
MainSection walkMainSection(const std::string& manifest, Take take)
{
    size_t at = 0;
    Line line;
    ManifestAttribute attribute;
    size_t attributeStart = 0;
    bool open = false;
    bool ended = true;
    size_t insert = std::string::npos;
    while (nextLine(manifest, at, line)) {
        if (line.start == line.end)
            break;
        ended = line.next > line.end;
        bool continued = manifest[line.start] == ' ' && open;
        if (!ended)
            insert = continued ? attributeStart : line.start;
        if (continued) {
            attribute.value.append(manifest, line.start + 1, line.end - line.start - 1);
        } else {
            if (open)
                take(attribute, attributeStart, line.start, true);
            // The colon is looked for within the line alone: a search to the text's end on every
            // line would make a long manifest take time that grows with its square.
            const char* found =
                static_cast<const char*>(memchr(manifest.data() + line.start, ':', line.end - line.start));
            open = found != nullptr;
            if (open) {
                size_t colon = static_cast<size_t>(found - manifest.data());
                attribute.name.assign(manifest, line.start, colon - line.start);
                size_t value = colon + 1 < line.end && manifest[colon + 1] == ' ' ? colon + 2 : colon + 1;
                attribute.value.assign(manifest, value, line.end - value);
                attributeStart = line.start;
            }
        }
        at = line.next;
    }
    if (open)
        take(attribute, attributeStart, at, ended);
    return {at, insert == std::string::npos ? at : insert};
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

// Calls 'take' with each provider name of a service file: a line up to its '#', without the
// spaces and tabs around it, when anything is left.
template <typename Take>
void eachProvider(const std::string& file, Take take)
{
    Line line;
    for (size_t at = 0; nextLine(file, at, line); at = line.next) {
        const char* start = file.data() + line.start;
        const char* comment = static_cast<const char*>(memchr(start, '#', line.end - line.start));
        const char* end = comment != nullptr ? comment : file.data() + line.end;
        while (start < end && (*start == ' ' || *start == '\t'))
            ++start;
        while (end > start && (end[-1] == ' ' || end[-1] == '\t'))
            --end;
        if (start < end)
            take(start, static_cast<size_t>(end - start));
    }
}

} // namespace

std::vector<ManifestAttribute> readMainAttributes(const std::string& manifest)
{
    std::vector<ManifestAttribute> attributes;
    walkMainSection(manifest, [&](const ManifestAttribute& attribute, size_t, size_t, bool ended) {
        if (ended)
            attributes.push_back(attribute);
    });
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
    std::vector<std::pair<size_t, size_t>> removed;
    MainSection section =
        walkMainSection(manifest, [&](const ManifestAttribute& attribute, size_t start, size_t next, bool) {
            if (sameName(attribute.name, name))
                removed.emplace_back(start, next);
        });
    std::string written;
    size_t copied = 0;
    size_t nextRemoved = 0;
    auto copyUpTo = [&](size_t to) {
        for (; nextRemoved < removed.size() && removed[nextRemoved].first < to; ++nextRemoved) {
            written.append(manifest, copied, removed[nextRemoved].first - copied);
            copied = removed[nextRemoved].second;
        }
        if (copied < to) {
            written.append(manifest, copied, to - copied);
            copied = to;
        }
    };
    copyUpTo(section.insert);
    if (value != nullptr) {
        if (!written.empty() && written.back() != '\n' && written.back() != '\r')
            written += "\r\n";
        written += std::string(name) + ": " + *value + "\r\n";
        // An unread last line that starts with a space would continue the added line and take it
        // out of java's reading; unread by java and the launcher alike, it is left out.
        if (section.insert < section.end && manifest[section.insert] == ' ') {
            copied = section.end;
            nextRemoved = removed.size();
        }
    }
    copyUpTo(section.end);
    // A manifest of the main section alone gets no empty line. A kept line that ends in a lone CR,
    // followed now by the empty line's LF, would read as one CRLF: the empty line would be lost and
    // the next section joined to the main one. Its line end becomes a whole CRLF instead.
    if (section.end < manifest.size()) {
        if (!written.empty() && written.back() == '\r' && manifest[section.end] == '\n')
            written += '\n';
        written.append(manifest, section.end, std::string::npos);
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
    eachProvider(file, [&](const char* name, size_t length) { providers.emplace_back(name, length); });
    return providers;
}

ServiceFileJoiner::ServiceFileJoiner() : providers(0, ProviderHash{&text}, SameProvider{&text}) {}

size_t ServiceFileJoiner::ProviderHash::operator()(const Provider& provider) const
{
    return std::hash<std::string_view>()(std::string_view(text->data() + provider.start, provider.length));
}

bool ServiceFileJoiner::SameProvider::operator()(const Provider& left, const Provider& right) const
{
    return left.length == right.length &&
           memcmp(text->data() + left.start, text->data() + right.start, left.length) == 0;
}

void ServiceFileJoiner::add(const std::string& file)
{
    // Each provider is written at the end, then taken back when the set holds it already.
    eachProvider(file, [&](const char* name, size_t length) {
        size_t start = text.size();
        text.append(name, length);
        if (providers.insert(Provider{start, length}).second)
            text += '\n';
        else
            text.resize(start);
    });
}

std::string joinServiceFiles(const std::vector<std::string>& files)
{
    ServiceFileJoiner joiner;
    for (const std::string& file : files)
        joiner.add(file);
    return joiner.joined();
}
