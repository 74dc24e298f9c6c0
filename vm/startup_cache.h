// The start-up cache's launching side: before the VM starts, maps the archive or asks the helper to build it.
// SPDX-License-Identifier: Apache-2.0
#pragma once

class JvmHost;

// When the settings ask for the cache (startup_cache auto) and the user's options leave class
// data alone, puts the cache's options before the others for the runtime library at 'jvmPath':
// the archive's when it is there, else those that list the classes this run loads, with the
// helper that will build the archive from them started.
void addStartupCacheOptions(JvmHost& host, const char* jvmPath);
