// Decompresses the raw DEFLATE data of a ZIP entry that wyr-pack reads itself, such as a manifest.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

enum class InflateResult { done, damaged, tooLarge };

// Decompresses 'size' bytes into 'out'; tooLarge as soon as the output would pass 'limit' bytes,
// so that a small entry that unpacks to gigabytes is never held.
InflateResult inflateRaw(const uint8_t* in, size_t size, size_t limit, std::vector<uint8_t>& out);
