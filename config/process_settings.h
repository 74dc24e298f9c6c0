// The settings that shape the process the program runs in: its environment and its folder.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "text/text_buffer.h"

// Sets the variable of each env line, in the order the lines count, each value's %NAME%
// references expanded against the environment as the lines before it left it. A line that is
// not NAME=value is passed over.
void applyEnvironmentSettings();

// Enters the workdir folder when one is set; 'folder' receives it. False when it cannot be
// entered; without a workdir line the current folder stays as it is.
bool enterWorkingFolder(TextBuffer& folder);
