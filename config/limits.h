// The sizes and ranges that the launcher, wyr-pack and the string table generator must agree on.
// SPDX-License-Identifier: Apache-2.0
#pragma once

// tools/gen_string_table.py reads the numbers of this file: keep each one on a line of the form
// "const TYPE NAME = DIGITS;".

#include <stddef.h>
#include <stdint.h>

// The longest embedded settings text in bytes: the launcher looks for the archive's end record
// no further from the end than this and the record's own fixed bytes.
const size_t largestSettingsText = 2048;

// The room the string table keeps for each service text, in UTF-16 units; wyr-pack rewrites the
// texts in place within it. The service name must also fit in as many bytes, the launcher's
// field for it with its terminating zero.
const size_t serviceNameRoom = 255;
const size_t displayNameRoom = 256;
const size_t descriptionRoom = 1024;
const size_t dependenciesRoom = 512;

// The stop_timeout setting's range in whole seconds: at least one, at most a day.
const uint32_t longestStopTimeoutSeconds = 86400;
