// The values the service settings and the service name take: each one's default, range and reading, one rule for the launcher and wyr-pack alike.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

// stop_timeout: how long a stop waits for onStop, in whole seconds from 1 to
// longestStopTimeoutSeconds (config/limits.h).
const uint32_t defaultStopTimeoutSeconds = 30;
// Digits naming 1 to longestStopTimeoutSeconds; false for anything else.
bool parseStopTimeout(const char* text, uint32_t& seconds);

// restart: "no" leaves a failed service alone, "on-failure" has the service manager restart it;
// any letter case. False for any other text, which the launcher takes for the default.
const bool defaultRestartOnFailure = true;
bool parseRestart(const char* text, bool& restartOnFailure);

// service_hardening: "on" or "off", any letter case: the Linux unit's sandbox settings. False for
// any other text, which the launcher takes for the default.
const bool defaultServiceHardening = true;
bool parseServiceHardening(const char* text, bool& hardened);

// log_size and log_files: a Windows service's log files.
const uint64_t defaultLogSize = 10 * 1024 * 1024;
const int32_t defaultLogFiles = 5;
// The smallest file and the most files a log may be given: below a kilobyte a single long line
// would fill a file, and each file beyond the newest is one more rename at every rotation.
const uint64_t smallestLogSize = 1024;
const uint64_t largestLogSize = uint64_t(1) << 40;
const int32_t mostLogFiles = 100;

// A whole number of bytes, optionally followed by K, M or G (units of 1024) and an optional B, in
// any letter case: "10M", "512kb", "1048576". False for anything else, and for sizes outside
// smallestLogSize to largestLogSize.
bool parseLogSize(const char* text, uint64_t& bytes);
// A whole number from 1 to mostLogFiles.
bool parseLogFileCount(const char* text, int32_t& count);

// A service name every service manager takes as it stands: ASCII letters, digits, '-', '_' and
// '.', starting with a letter or a digit, at most serviceNameRoom (config/limits.h) bytes. systemd
// names units and their cache folders after it (':' there reads as a link, '@' as a template),
// Windows its service and event source, where '/' and '\' are refused.
bool usableServiceName(const char* name);
