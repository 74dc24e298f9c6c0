// Where a jar's Class-Path entry leads, read as the class path reads it: a URL relative to the jar's own.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

// What an entry names once resolved: a local file (jar) or folder, or nothing that may be looked
// at, as it names a host or another scheme than file:.
struct ClassPathTarget {
    enum class Kind { file, folder, refused };
    Kind kind = Kind::refused;
    // The local path, as the runtime would open it; for a refused entry, why it is refused.
    std::string path;
};

// Resolves 'entry', as written in the Class-Path of the jar 'jar', whose canonical path it is:
// '..' and '.' taken off the written text against that path, %XX decoded after, the fragment
// dropped. Nothing on disk is looked at, so an entry that names a host is refused before
// anything could reach it.
ClassPathTarget resolveClassPathEntry(const std::string& jar, const std::string& entry);
