// wyr-pack --inspect: what a package or an application folder holds, reported line by line.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

// Exit statuses: 0 done, 1 failed (one line on standard error).
int runInspect(const std::string& path);
