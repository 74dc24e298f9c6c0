// Packaging a Java application into a copy of the launcher, and reporting what a package holds.
#pragma once

#include <string>
#include <vector>

#include "config/limits.h"
#include "wyr-pack/cli/pack_options.h"

// The file's bytes, then one line per flag, with CR LF between them unless the file ends a line.
std::string buildSettingsText(const std::vector<uint8_t>& fileBytes, const std::vector<SettingLine>& settings);

// The launcher to copy: --launcher's or the one beside wyr-pack; with --gui the windowless
// launcher beside that one, unless it is windowless itself. False, with the reason, when --gui
// finds no Windows launcher to start from.
bool chooseLauncher(const PackOptions& options, std::string& launcher, std::string& problem);

// Exit statuses: 0 done, 1 failed (one line on standard error, nothing written at OUT).
int runPack(const PackOptions& options);
int runInspect(const std::string& path);
