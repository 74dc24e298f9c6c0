// Fuzzes the jar manifest reader and rewriter: what a rewrite keeps, drops and adds, read back.
// SPDX-License-Identifier: Apache-2.0
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "text/text_buffer.h"
#include "wyr-pack/jar/jar_manifest.h"

namespace {

void check(bool condition)
{
    if (!condition)
        abort();
}

bool sameAttributes(const std::vector<ManifestAttribute>& left, const std::vector<ManifestAttribute>& right)
{
    if (left.size() != right.size())
        return false;
    for (size_t at = 0; at < left.size(); ++at) {
        if (left[at].name != right[at].name || left[at].value != right[at].value)
            return false;
    }
    return true;
}

// The attributes without those called 'name' in any letter case, as a rewrite should leave them.
std::vector<ManifestAttribute> without(const std::vector<ManifestAttribute>& attributes, const char* name)
{
    std::vector<ManifestAttribute> kept;
    for (const ManifestAttribute& attribute : attributes) {
        if (!(attribute.name.size() == strlen(name) && equalsIgnoringCase(attribute.name.c_str(), name)))
            kept.push_back(attribute);
    }
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string manifest(reinterpret_cast<const char*>(data), size);
    const std::vector<ManifestAttribute> attributes = readMainAttributes(manifest);
    for (const ManifestAttribute& attribute : attributes) {
        check(attribute.name.find_first_of("\r\n:") == std::string::npos);
        check(attribute.value.find_first_of("\r\n") == std::string::npos);
    }

    // Dropping an attribute keeps every other one, in order; replacing it adds it once, at the end.
    for (const char* name : {"SplashScreen-Image", "Multi-Release", "Main-Class"}) {
        check(sameAttributes(readMainAttributes(replaceMainAttribute(manifest, name, nullptr)),
                             without(attributes, name)));
        const std::string value = "fuzz value";
        std::vector<ManifestAttribute> expected = without(attributes, name);
        expected.push_back({name, value});
        check(sameAttributes(readMainAttributes(replaceMainAttribute(manifest, name, &value)), expected));
    }

    (void)mainClassOf(attributes);
    (void)isMultiRelease(attributes);
    std::vector<std::string> options, skipped;
    std::string problem;
    if (manifestVmOptions(attributes, options, skipped, problem))
        check(problem.empty());
    for (const ManifestAttribute& attribute : attributes) {
        for (const std::string& entry : splitClassPath(attribute.value))
            check(!entry.empty());
    }

    // Service files: the input, and its two halves, joined: each provider once, and joining again changes nothing.
    const std::vector<std::string> files = {manifest.substr(0, size / 2), manifest.substr(size / 2), manifest};
    const std::string joined = joinServiceFiles(files);
    const std::vector<std::string> providers = serviceProviders(joined);
    check(std::set<std::string>(providers.begin(), providers.end()).size() == providers.size());
    check(joinServiceFiles({joined}) == joined);
    return 0;
}
