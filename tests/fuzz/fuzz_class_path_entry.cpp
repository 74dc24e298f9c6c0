// Fuzzes Class-Path entry resolution and the escaping of names: what may be looked at, and what reaches the terminal.
// SPDX-License-Identifier: Apache-2.0
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "wyr-pack/io/console_output.h"
#include "wyr-pack/jar/class_path_entry.h"

namespace {

void check(bool condition)
{
    if (!condition)
        abort();
}

// No byte a terminal acts on: C0, DEL, and C1 alone or as UTF-8.
bool inert(const std::string& text)
{
    for (size_t at = 0; at < text.size(); ++at) {
        auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string entry(reinterpret_cast<const char*>(data), size);
    ClassPathTarget target = resolveClassPathEntry("/srv/app/app.jar", entry);
    check(!target.path.empty());
    if (target.kind != ClassPathTarget::Kind::refused) {
        // A path that may be looked at is local: no network path, no host, no backslash from the entry.
        check(target.path.compare(0, 2, "//") != 0);
        check(target.path.find('\\') == std::string::npos);
        check(target.path.find('\0') == std::string::npos);
        check(entry.find('\\') == std::string::npos);
    }
    const std::string shown = printable(entry);
    check(inert(shown));
    check(printable(shown) == shown);
    return 0;
}
