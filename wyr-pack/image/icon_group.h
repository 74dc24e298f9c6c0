// An icon file (.ico) turned into a PE's icon resources: one icon per image and the group that lists them.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "wyr-pack/image/resource_tree.h"

// Replaces every icon and icon group of 'items' by the images of the icon file 'file', as one
// group that keeps the name and language of the first group there was. False, with the reason,
// when 'file' is no icon file or one of its images lies outside it.
bool replaceIconGroup(std::vector<ResourceItem>& items, const std::vector<uint8_t>& file, std::string& reason);

// The first icon group's images, such as "16x16 32-bit, 32x32 32-bit (PNG)"; empty when there is none.
std::string describeIconGroup(const std::vector<ResourceItem>& items);
