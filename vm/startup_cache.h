// The start-up cache: a class-data archive per executable and runtime, made after one run, mapped on the next.
#pragma once

class JvmHost;

// When the settings ask for the cache (startup_cache auto) and the user's options leave class
// data alone, puts the cache's options before the others for the runtime library at 'jvmPath':
// the archive's when it is there, else those that list the classes this run loads, with the
// helper that will build the archive from them started.
void addStartupCacheOptions(JvmHost& host, const char* jvmPath);

// Runs the helper when 'args' (the words after the program's name) are the ones
// addStartupCacheOptions gave it and name a request it left in the user's cache folder; its exit
// status goes into 'status'. False for anything else, which is then an ordinary command line.
bool runStartupCacheHelper(int count, char** args, int& status);
