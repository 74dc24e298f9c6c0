// An application folder written as one ZIP or gzip-compressed tar file: stable order, fixed times, Unix modes kept.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <filesystem>
#include <string>

#include "wyr-pack/io/file_io.h"

enum class FolderArchiveKind { none, zip, tarGzip };

// What OUT's name asks for: NAME.zip, NAME.tar.gz or NAME.tgz (in any letter case); else a folder.
FolderArchiveKind folderArchiveKind(const std::string& output);

// OUT's last part without its archive suffix: the folder the archive's entries lie in.
std::string folderArchiveStem(const std::string& output);

// Writes 'folder' and everything below it, as entries under 'top/' in the order of their names,
// into 'output'. False, with the reason, on a read or write error or an entry that is no file or
// folder.
bool writeFolderArchive(const std::filesystem::path& folder, const std::string& top, FolderArchiveKind kind,
                        OutputFile& output, std::string& problem);
