// Reads and rewrites what the merge takes from jars' texts: manifest attributes, Class-Path and service files.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

// One attribute of a manifest's main section, its continuation lines joined into the value.
struct ManifestAttribute {
    std::string name;
    std::string value;
};

// The main section's attributes in the order written. The main section ends at the first empty
// line; lines end in CR LF, LF or CR, and a line that starts with a space continues the one before.
std::vector<ManifestAttribute> readMainAttributes(const std::string& manifest);

// The value of the first attribute 'name', compared without regard to case; null when absent.
const std::string* findAttribute(const std::vector<ManifestAttribute>& attributes, const char* name);

// The Main-Class, without the spaces around it, as the java launcher takes it; empty when none.
std::string mainClassOf(const std::vector<ManifestAttribute>& attributes);

// True when the manifest says Multi-Release: true (in any letter case, as the runtime reads it).
bool isMultiRelease(const std::vector<ManifestAttribute>& attributes);

// The manifest with every main-section attribute 'name' left out and, when 'value' is not null,
// the line 'name: value' added at the main section's end. The other sections stay as written.
std::string replaceMainAttribute(const std::string& manifest, const char* name, const std::string* value);

// A Class-Path value's entries, URLs separated by spaces, as written: class_path_entry.h resolves them.
std::vector<std::string> splitClassPath(const std::string& value);

// The VM options the java launcher derives from a main jar's Add-Opens and Add-Exports
// (--add-opens=MODULE/PACKAGE=ALL-UNNAMED) and Enable-Native-Access. An entry that is no
// MODULE/PACKAGE is skipped, as the java launcher skips it, and named in 'skipped'. False, with
// the reason, for an Enable-Native-Access other than ALL-UNNAMED, which the java launcher refuses.
bool manifestVmOptions(const std::vector<ManifestAttribute>& attributes, std::vector<std::string>& options,
                       std::vector<std::string>& skipped, std::string& problem);

// Service files of one name, in class path order, as one: each provider once, at its first
// place, one per line; comments and blank lines left out.
std::string joinServiceFiles(const std::vector<std::string>& files);

// The provider names of one service file, in its order.
std::vector<std::string> serviceProviders(const std::string& file);
