// Reads and switches off the UTF-8 code page that a Windows launcher's manifest asks for.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/image/manifest_code_page.h"

#include <string.h>

namespace {

const char openTag[] = "<activeCodePage";
const char closeTag[] = "</activeCodePage>";

// The element's byte range in the manifest: from its opening tag to the end of its closing one.
bool findElement(const uint8_t* manifest, size_t size, size_t& start, size_t& end, std::string& value)
{
    std::string text(reinterpret_cast<const char*>(manifest), size);
    start = text.find(openTag);
    if (start == std::string::npos)
        return false;
    size_t valueStart = text.find('>', start);
    size_t close = text.find(closeTag, start);
    if (valueStart == std::string::npos || close == std::string::npos || close < valueStart)
        return false;
    value = text.substr(valueStart + 1, close - valueStart - 1);
    end = close + strlen(closeTag);
    return true;
}

} // namespace

ManifestCodePage manifestCodePage(const uint8_t* bytes, const LauncherImage& image)
{
    if (image.manifestSize == 0)
        return ManifestCodePage::noManifest;
    size_t start = 0, end = 0;
    std::string value;
    if (!findElement(bytes + image.manifestOffset, image.manifestSize, start, end, value))
        return ManifestCodePage::ansi;
    return value == "UTF-8" ? ManifestCodePage::utf8 : ManifestCodePage::ansi;
}

void useAnsiCodePage(std::vector<uint8_t>& stub, const LauncherImage& image)
{
    size_t start = 0, end = 0;
    std::string value;
    if (image.manifestSize == 0 ||
        !findElement(stub.data() + image.manifestOffset, image.manifestSize, start, end, value))
        return;
    memset(stub.data() + image.manifestOffset + start, ' ', end - start);
}
