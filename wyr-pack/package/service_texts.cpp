// The service texts a package carries: checked against the room the launcher reserves, and written into its string blocks.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/package/service_texts.h"

#include "config/setting_values.h"
#include "wyr-pack/io/console_output.h"
#include "wyr-pack/io/wide_text.h"

// The index order must match serviceTextLabels, serviceTextRoom and PackOptions' serviceTexts.
// Index 0 is the service name.
const char* const serviceTextFlags[serviceTextCount] = {"--service-name", "--display-name", "--description",
                                                        "--depends"};

bool prepareServiceTexts(const PackOptions& options, std::u16string (&units)[serviceTextCount], std::string& problem)
{
    for (size_t index = 0; index < serviceTextCount; ++index) {
        // Texts not given leave their units entry empty, and rewriteServiceTexts also skips them,
        // so the launcher keeps its own text.
        if (!options.serviceTextGiven[index])
            continue;
        const std::string& text = options.serviceTexts[index];
        if (!utf16FromNarrow(text, units[index])) {
            problem = std::string(serviceTextFlags[index]) + " '" + text +
                      "' holds characters that the current character set (the locale's, or the ANSI code page)"
                      " cannot convert to UTF-16 faithfully";
            return false;
        }
        // The service name alone is measured in bytes and checked for allowed characters. The byte
        // check comes first, so an overlong name is reported by length even when it also holds bad
        // characters.
        if (index == 0) {
            if (text.size() > serviceTextRoom[0]) {
                problem = "the service name is " + std::to_string(text.size()) + " bytes, more than " +
                          std::to_string(serviceTextRoom[0]);
                return false;
            }
            if (!usableServiceName(text.c_str())) {
                problem = "the service name " + inQuotes(text) +
                          " holds characters other than ASCII letters, digits, '-', '_' and '.', or does not start"
                          " with a letter or a digit";
                return false;
            }
        }
        // Room is counted in UTF-16 units, so a character outside the Basic Multilingual Plane
        // takes two. For example, a 10-character description with one such character needs 11
        // units.
        if (units[index].size() > serviceTextRoom[index]) {
            problem = std::string("the ") + serviceTextLabels[index] + " is " + std::to_string(units[index].size()) +
                      " UTF-16 units long, more than its room of " + std::to_string(serviceTextRoom[index]);
            return false;
        }
    }
    return true;
}

bool rewriteServiceTexts(std::vector<uint8_t>& stub, const LauncherImage& image, const PackOptions& options,
                         const std::u16string (&units)[serviceTextCount], std::string& problem)
{
    // Each block is rewritten with the same texts. On a failure the earlier blocks stay changed in
    // stub, and the caller abandons it.
    for (const ServiceBlock& block : image.serviceBlocks) {
        std::vector<std::u16string> texts;
        if (!readStringBlock(stub.data() + block.offset, serviceBlockUnits, texts)) {
            problem =
                "the launcher's service string block (language " + std::to_string(block.language) + ") is damaged";
            return false;
        }
        // Only the given texts replace the block's entries; the rest keep what readStringBlock
        // read.
        for (size_t index = 0; index < serviceTextCount; ++index) {
            if (options.serviceTextGiven[index])
                texts[index] = units[index];
        }
        if (!writeStringBlock(stub.data() + block.offset, serviceBlockUnits, texts)) {
            problem = "the service texts do not fit the launcher's string block";
            return false;
        }
    }
    return true;
}
