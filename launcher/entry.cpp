// The process entry's work: console set-up, the settings and the runtime host, dispatch, teardown in order.
// SPDX-License-Identifier: Apache-2.0
#include "launcher/entry.h"

#include <stdio.h>

#include "config/launch_config.h"
#include "launcher/dispatch.h"
#include "platform/console.h"
#include "platform/library.h"
#include "platform/process.h"
#include "vm/cache_helper.h"
#include "vm/failure_notice.h"
#include "vm/jvm_host.h"
#include "vm/startup_cache.h"

int runLauncher(int argc, char** argv, LauncherKind kind)
{
    // Before any library is loaded by name: a folder that workdir or the caller chose is no place to find one.
    restrictLibrarySearch();
    // The start-up cache's helper runs in the background: no console, no settings, no box.
    int helperStatus = 0;
    if (runStartupCacheHelper(argc - 1, argv + 1, helperStatus))
        return helperStatus;
    // Before anything could print: the windowless launcher finds its console, or learns it has none.
    if (kind == LauncherKind::windowless)
        theFailureBoxWanted = !prepareConsole();
    initialiseProcessLocale();
    int status;
    {
        LaunchConfig config;
        JvmHost host;
        theJvmHost = &host;
        theLaunchConfig = &config;
        status = dispatchCommand(argc - 1, argv + 1, kind);
        fflush(stdout);
        host.release();
        theLaunchConfig = nullptr;
        theJvmHost = nullptr;
    }
    return status;
}
