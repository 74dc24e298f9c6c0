// The application's icon and version record, written into a Windows launcher's resources.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/package/desktop_resources.h"

#include "wyr-pack/image/icon_group.h"
#include "wyr-pack/image/resource_tree.h"
#include "wyr-pack/image/version_record.h"
#include "wyr-pack/io/console_output.h"
#include "wyr-pack/io/file_io.h"
#include "wyr-pack/io/wide_text.h"

bool writeDesktopResources(std::vector<uint8_t>& stub, const LauncherImage& image, const PackOptions& options,
                           std::string& problem)
{
    if (options.iconFile.empty() && options.versionInfo.empty())
        return true;
    if (!image.portableExecutable) {
        problem = "--icon and --version-info need a Windows launcher (wyr.exe)";
        return false;
    }
    std::vector<ResourceItem> items;
    if (!readResources(stub.data(), stub.size(), items, problem)) {
        problem = "the launcher's resources do not read: " + problem;
        return false;
    }
    if (!options.iconFile.empty()) {
        std::vector<uint8_t> icon;
        std::string named = "the icon " + inQuotes(options.iconFile);
        if (!readFileBytes(options.iconFile, icon, problem) || !replaceIconGroup(items, icon, problem)) {
            problem = named + ": " + problem;
            return false;
        }
    }
    if (!options.versionInfo.empty()) {
        ResourceItem* version = nullptr;
        for (ResourceItem& item : items) {
            if (!item.type.named && item.type.id == versionType && version == nullptr)
                version = &item;
        }
        VersionRecord record;
        if (version == nullptr || !readVersionRecord(version->data, record, problem)) {
            problem = "the launcher has no version record to change";
            return false;
        }
        for (const auto& entry : options.versionInfo) {
            std::u16string key(entry.first.begin(), entry.first.end()), value;
            if (!utf16FromNarrow(entry.second, value)) {
                problem = "--version-info " + entry.first + " '" + entry.second +
                          "' holds characters that the current character set cannot convert to UTF-16 faithfully";
                return false;
            }
            if (entry.first == versionKeys[0])
                parseVersionNumbers(entry.second, record.fileVersion);
            if (entry.first == versionKeys[1])
                parseVersionNumbers(entry.second, record.productVersion);
            setVersionText(record, key, value);
        }
        if (!writeVersionRecord(record, version->data, problem))
            return false;
    }
    if (!appendResourceSection(stub, items, problem)) {
        problem = "cannot add the resources to the launcher: " + problem;
        return false;
    }
    return true;
}
