// Scratch folders for unit tests, through the standard library so that both systems share them.
// SPDX-License-Identifier: Apache-2.0
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/paths.h"
#include "tests/unit/support/test_support.h"

std::string makeScratchFolder(const char* prefix)
{
    std::random_device seed;
    std::error_code failure;
    std::filesystem::path base = std::filesystem::temp_directory_path(failure);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path folder = base / (std::string(prefix) + "-" + std::to_string(seed()));
        if (std::filesystem::create_directory(folder, failure))
            return folder.string() + folderSeparator;
    }
    return std::string();
}

void removeScratchFolder(const std::string& folder)
{
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::remove_all(folder, ignored);
}
