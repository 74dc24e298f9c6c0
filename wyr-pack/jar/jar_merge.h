// Merges jars into one archive as the class path sees them: order, Class-Path, services, versions.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdint.h>

#include <set>
#include <string>
#include <vector>

#include "wyr-pack/zip/zip_archive.h"

// What the merge found besides the archive's plan.
struct MergedJars {
    // The jars in class path order, those named by Class-Path attributes after the jar naming
    // them; the plan's sources are indexes into it. 'sizes' guards against a jar that changes.
    std::vector<std::string> jars;
    std::vector<uint64_t> sizes;
    // The first jar's Main-Class, trimmed; empty when it has none.
    std::string mainClass;
    // The VM options that java -jar takes from the first jar's manifest.
    std::vector<std::string> vmOptions;
    // One line each, for standard error.
    std::vector<std::string> warnings;
};

// Plans the merged archive in 'writer': the jars given and, with 'followClassPath', those their
// Class-Path attributes name; the first jar with a manifest gives it (marked Multi-Release when
// any jar is), service files of one name are joined, and of other entries the first jar's win at
// every Java version. 'names' gets the entry names written. False, with the reason, when a jar
// cannot be read or a Class-Path entry names another host.
bool mergeJars(const std::vector<std::string>& given, bool followClassPath, ZipWriter& writer,
               std::set<std::string>& names, MergedJars& merged, std::string& problem);

// Sets 'message' to the line that says what is wrong with the archive 'what'; false for none.
bool describeZipProblem(ZipProblem problem, const std::string& what, const std::string& detail, std::string& message);

bool isManifest(const std::string& name);
// A service registration, META-INF/services/NAME.
bool isServiceFile(const std::string& name);

// The largest manifest or service file read whole, or written joined.
const size_t largestJarText = 1 << 20;
// The most jars merged, given and named by Class-Path together: a longer chain is refused.
const size_t mostJars = 10000;
// The most that the service files to be joined, of one name in several jars, may unpack to in all.
const uint64_t largestJoinedServiceText = 16 << 20;
// The largest splash screen image, which is unpacked to be stored uncompressed.
const size_t largestSplashImage = 16 << 20;
