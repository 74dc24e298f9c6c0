// Reads and rewrites what the merge takes from jars' texts: manifest attributes, Class-Path and service files.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>

#include <string>
#include <unordered_set>
#include <vector>

// One attribute of a manifest's main section, its continuation lines joined into the value.
struct ManifestAttribute {
    std::string name;
    std::string value;
};

// The main section's attributes in the order written, as java reads them. The main section ends
// at the first empty line; lines end in CR LF, LF or CR, and a line that starts with a space
// continues the one before. A last line without a line end is left out, and so is the attribute
// it continues.
std::vector<ManifestAttribute> readMainAttributes(const std::string& manifest);

// The value of the first attribute 'name', compared without regard to case; null when absent.
const std::string* findAttribute(const std::vector<ManifestAttribute>& attributes, const char* name);

// The Main-Class, without the spaces around it, as the java launcher takes it; empty when none.
std::string mainClassOf(const std::vector<ManifestAttribute>& attributes);

// True when the manifest says Multi-Release: true (in any letter case, as the runtime reads it).
bool isMultiRelease(const std::vector<ManifestAttribute>& attributes);

// The manifest with every main-section attribute 'name' left out and, when 'value' is not null,
// the line 'name: value' added as the main section's last attribute that java reads. The other
// lines stay as written, each with its own line end.
std::string replaceMainAttribute(const std::string& manifest, const char* name, const std::string* value);

// A Class-Path value's entries, URLs separated by spaces, as written: class_path_entry.h resolves them.
std::vector<std::string> splitClassPath(const std::string& value);

// The VM options the java launcher derives from a main jar's Add-Opens and Add-Exports
// (--add-opens=MODULE/PACKAGE=ALL-UNNAMED) and Enable-Native-Access. An entry that is no
// MODULE/PACKAGE is skipped, as the java launcher skips it, and named in 'skipped'. False, with
// the reason, for an Enable-Native-Access other than ALL-UNNAMED, which the java launcher refuses.
bool manifestVmOptions(const std::vector<ManifestAttribute>& attributes, std::vector<std::string>& options,
                       std::vector<std::string>& skipped, std::string& problem);

// Service files of one name taken one at a time, in class path order, joined into one: each
// provider once, at its first place, one per line; comments and blank lines left out. Only the
// joined text and a hash of each provider in it are kept, whatever the files repeat.
class ServiceFileJoiner {
public:
    ServiceFileJoiner();
    ServiceFileJoiner(const ServiceFileJoiner&) = delete;
    ServiceFileJoiner& operator=(const ServiceFileJoiner&) = delete;

    void add(const std::string& file);
    const std::string& joined() const { return text; }

private:
    // A provider's line in 'text', without its line end.
    struct Provider {
        size_t start;
        size_t length;
    };
    struct ProviderHash {
        const std::string* text;
        size_t operator()(const Provider& provider) const;
    };
    struct SameProvider {
        const std::string* text;
        bool operator()(const Provider& left, const Provider& right) const;
    };

    std::string text;
    std::unordered_set<Provider, ProviderHash, SameProvider> providers;
};

// The service files joined as ServiceFileJoiner joins them.
std::string joinServiceFiles(const std::vector<std::string>& files);

// The provider names of one service file, in its order.
std::vector<std::string> serviceProviders(const std::string& file);
