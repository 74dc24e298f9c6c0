// wyr-pack's entry: reads the command line and runs the packaging or the inspection.
// SPDX-License-Identifier: Apache-2.0
#include <string>

#include "platform/process.h"
#include "wyr-pack/cli/command_line.h"
#include "wyr-pack/cli/pack_flags.h"
#include "wyr-pack/folder/app_folder.h"
#include "wyr-pack/inspect/inspection.h"
#include "wyr-pack/io/console_output.h"
#include "wyr-pack/io/interruption.h"
#include "wyr-pack/package/launcher_targets.h"
#include "wyr-pack/package/packager.h"

int main(int argc, char** argv)
{
    initialiseProcessLocale();
    PackOptions options;
    std::string problem;
    if (!parsePackOptions(argc, argv, options, problem)) {
        printError("wyr-pack: %s (see wyr-pack --help)\n", printable(problem).c_str());
        return 2;
    }
    switch (options.mode) {
    case PackOptions::Mode::help: printOutput("%s", packUsage().c_str()); return 0;
    case PackOptions::Mode::version: printOutput("wyr-pack %s\n", WYR_VERSION); return 0;
    case PackOptions::Mode::inspect: return runInspect(options.inspected);
    case PackOptions::Mode::listTargets: return runListTargets();
    case PackOptions::Mode::pack: break;
    }
    watchInterruptions();
    int status = options.runtime.empty() ? runPack(options) : runFolder(options, FolderExtras());
    if (status != 0 && interruption() != 0)
        printError("wyr-pack: interrupted; %s was not written\n", printable(options.output).c_str());
    endByInterruption();
    return status;
}
