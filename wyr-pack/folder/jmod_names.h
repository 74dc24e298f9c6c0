// The entry names of the jmods jlink links from, checked before it runs, since it writes some of them out as files.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

// True when jlink, on any system, writes an entry of this name inside the folder its section
// goes to: segments separated by '/', none empty, none ending in a dot or a space (".", "..",
// and what Windows trims to them), and no character that Windows reads as a drive, a stream,
// a separator or a wildcard, nor a control character. A name that ends in '/' is a folder's.
bool isPlainJmodEntryName(const std::string& name);

// Checks every jmod of the module path 'places' (jmod files, and the jmods directly inside
// folders, as jlink finds them). False, with a message naming the jmod and the entry, when
// one holds a name that is not plain, or when a jmod cannot be read.
bool checkJmodNames(const std::vector<std::string>& places, std::string& problem);
