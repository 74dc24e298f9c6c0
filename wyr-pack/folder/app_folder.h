// The application folder: the packaged executable beside a runtime that jlink trims to what the jars use.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "wyr-pack/package/pack_options.h"

// What goes into the folder besides the executable and the runtime's usual modules, for
// applications that bring more than class-path jars.
struct FolderExtras {
    // Files copied in, as the name inside the folder ('/'-separated) and the file to copy.
    std::vector<std::pair<std::string, std::string>> files;
    // Modules linked into the runtime on top of those jdeps finds and --add-modules names.
    std::vector<std::string> modules;
};

// The runtime's folder beside the executable.
extern const char* const bundledRuntimeFolder;

// Writes the folder (or, for -o NAME.zip or NAME.tar.gz, its archive) that 'options' describe;
// the exit statuses of runPack. Nothing is left at the output on failure.
int runFolder(const PackOptions& options, const FolderExtras& extras);

// The executable of an application folder: the folder's own name, with .exe for Windows, or the
// one launcher in it. Empty, with the reason, when there is none.
std::string folderExecutable(const std::string& folder, std::string& problem);

// Prints what the runtime beside 'executable' is, or that there is none.
void printBundledRuntime(const std::string& executable);
