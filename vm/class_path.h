// The paths handed to the VM: the class path (the executable, the classpath entries, CLASSPATH and
// CLASS_PATH) and the module path of a modular program.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "text/text_buffer.h"

// What collectClassPathEntries builds on: the entries so far, each behind the separator, and
// whether every piece could be stored.
struct ClassPathEntries {
    TextBuffer text;
    bool complete = true;
};

// Reads the settings through theLaunchConfig; joins the parts with the platform's class
// path separator. 'complete' turns false when a part could not be stored for want of memory:
// a class path with a piece missing would fail later, and far less plainly.
TextBuffer buildClassPath(bool& complete);

// The module_path entries, resolved as the classpath ones are and joined the same way; empty when
// there are none (modules linked into the runtime need no path).
TextBuffer buildModulePath(bool& complete);

// The queryKey callback for classpath lines: 'context' is the ClassPathEntries being built.
// Cuts 'value' at every ";", skips empty pieces, and appends each other piece expanded and
// resolved, preceded by the class path separator.
void collectClassPathEntries(void* context, const char* value);
