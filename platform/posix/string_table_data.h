// The Linux executable's string table, in a section of its own where the packager rewrites the service texts.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#define WYR_STRING_TABLE_SECTION __attribute__((section("wyr_strings"), used, aligned(4)))

extern const unsigned char theStringTableData[];
