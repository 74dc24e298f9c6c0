// Creating a file that must not exist yet, whole or not at all: shared by the POSIX platform files.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <sys/types.h>

#include "text/text_buffer.h"

// Creates 'path' with 'mode' (less the umask) holding 'content'. An existing file is someone's and
// stays untouched; on failure nothing is left behind.
bool createFileHolding(const char* path, const TextBuffer& content, mode_t mode);
