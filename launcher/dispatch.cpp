// Recognises the first argument and runs its command; every outcome becomes an exit status.
// SPDX-License-Identifier: Apache-2.0
#include "launcher/dispatch.h"

#include <stdio.h>

#include <utility>

#include "discovery/runtime_search.h"
#include "platform/arguments.h"
#include "platform/messages.h"
#include "platform/threads.h"
#include "service/service_install.h"
#include "service/service_runtime.h"
#include "vm/failure_notice.h"
#include "vm/jvm_host.h"
#include "vm/launch_sequence.h"
#include "vm/splash_screen.h"

namespace {

struct RequestWord {
    const char* word;
    ServiceRequest request;
};

// The words that act on the installed service, compared in this order after /uninstall.
const RequestWord requestWords[] = {
    {"/start", RequestStart}, {"/pause", RequestPause},   {"/continue", RequestContinue},
    {"/stop", RequestStop},   {"/status", RequestStatus},
};

// The request word that 'word' names, or null.
const RequestWord* findRequestWord(const char* word)
{
    for (const RequestWord& entry : requestWords)
        if (equalsIgnoringCase(word, entry.word))
            return &entry;
    return nullptr;
}

// True when 'word' is one of the launcher's commands, as the dispatch below recognises them.
bool isCommand(const char* word)
{
    return equalsIgnoringCase(word, "/test") || equalsIgnoringCase(word, "/install") ||
           equalsIgnoringCase(word, "/uninstall") || findRequestWord(word) != nullptr;
}

// Prints a result message; the service texts use it as the format, the service name as its first
// argument and 'detail' as the second of those that take one. The system's reason for a failure,
// when there is one and it gave one, follows on a line of its own.
void printResult(TextBuffer& message, TextBuffer& name, const TextBuffer* reason = nullptr, const char* detail = "")
{
    TextBuffer line;
    formatText(line, message.CStr(), name.CStr(), detail);
    if (reason != nullptr)
        appendSystemReason(line, *reason);
    showMessageLine(line);
}

// The warning that the service would refuse the runtime 'refusal' names, as a format whose one
// argument is still the service name: the paths' own "%" are kept from the second formatting.
TextBuffer runtimeWarning(const RuntimeRefusal& refusal)
{
    TextBuffer escaped[3];
    const TextBuffer* parts[3] = {&refusal.library, &refusal.entry, &refusal.detail};
    for (int index = 0; index < 3; ++index) {
        for (int32_t at = 0; at < parts[index]->length; ++at) {
            char c = parts[index]->chars[at];
            if (!escaped[index].Append("%%", c == '%' ? 2 : 0) || !escaped[index].Append(&c, 1))
                return TextBuffer();
        }
    }
    TextBuffer format = loadMessageText(MessageServiceRuntimeOpenToOthers);
    TextBuffer line;
    formatText(line, format.CStr(), "%s", escaped[0].CStr(), escaped[1].CStr(), escaped[2].CStr());
    return line;
}

// The application's arguments, as runApplication hands them to its thread.
struct ApplicationRun {
    int count;
    char** args;
};

// Runs the application on the calling thread and releases its VM there: DestroyJavaVM waits for
// every thread the VM knows, the one that created it too until that thread detached.
int runApplicationOnThisThread(void* context)
{
    ApplicationRun& run = *static_cast<ApplicationRun*>(context);
    ProgramArguments arguments(run.count, run.args);
    LaunchError outcome = runLaunchSequence(arguments.count, arguments.values, nullptr, showSplashScreen);
    int status = launchExitStatus(outcome);
    fflush(stdout);
    if (theJvmHost != nullptr)
        theJvmHost->release();
    return status;
}

// Runs the application in this process with 'args' as its arguments, as /test does, on the
// thread the platform gives a VM; on Windows their wildcards are expanded as java.exe expands them.
int runApplication(int count, char** args)
{
    ApplicationRun run = {count, args};
    return runOnVmThread(runApplicationOnThisThread, &run);
}

} // namespace

int dispatchCommand(int count, char** args, LauncherKind kind)
{
    // Only /install reads the service password, and takes it out itself once read.
    if (count < 1 || !equalsIgnoringCase(args[0], "/install"))
        withholdServicePassword();
    if (count < 1) {
        // Under the service manager a box would wait for a user who is not there.
        bool boxWanted = theFailureBoxWanted;
        theFailureBoxWanted = false;
        if (kind == LauncherKind::console)
            showMessageLine(loadMessageText(MessageServiceHint));
        DispatcherOutcome outcome = DispatcherServed;
        int status = runServiceDispatcher(outcome);
        // A double click starts the windowless launcher without arguments, and its hint would
        // show nowhere: outside the service manager it runs the application instead.
        if (kind == LauncherKind::console || outcome != DispatcherNotStartedByManager)
            return status;
        theFailureBoxWanted = boxWanted;
        return runApplication(0, nullptr);
    }
    if (equalsIgnoringCase(args[0], "/test"))
        return runApplication(count - 1, args + 1);
    // A file dropped on a desktop program, or an association's "%1", comes as its first argument:
    // the windowless launcher hands every word that is no command to the program, as it stands.
    if (kind == LauncherKind::windowless && !isCommand(args[0]))
        return runApplication(count, args);

    TextBuffer executable = executablePath();
    TextBuffer name = serviceName();
    TextBuffer displayName = serviceDisplayName();
    TextBuffer description = serviceDescription();
    TextBuffer dependencies = Concat(serviceDependencies(), "/");
    TextBuffer message;
    TextBuffer reason;
    TextBuffer detail;
    int status = 0;

    if (equalsIgnoringCase(args[0], "/install")) {
        bool automatic = count > 1 && equalsIgnoringCase(args[1], "auto");
        bool delayed = count > 1 && equalsIgnoringCase(args[1], "delayed");
        // The account follows the start word (auto, delayed or demand), or stands in its place
        // for a demand start.
        bool startWord = automatic || delayed || (count > 1 && equalsIgnoringCase(args[1], "demand"));
        int accountAt = startWord ? 2 : 1;
        const char* account = count > accountAt ? args[accountAt] : nullptr;
        uint32_t refusedExtras = 0;
        ServiceCommandResult result =
            installService(executable.CStr(), name.CStr(), displayName.CStr(), description.CStr(), dependencies.CStr(),
                           automatic, delayed, account, refusedExtras);
        int failure = result.message;
        reason = std::move(result.reason);
        detail = std::move(result.detail);
        message = loadMessageText(static_cast<uint16_t>(failure == 0 ? MessageServiceInstalled : failure));
        status = failure == 0 ? 0 : 1;
        // Installed all the same: one line more for each part the manager would not set.
        for (int extra = nextRefusedExtraMessage(refusedExtras); extra != 0;
             extra = nextRefusedExtraMessage(refusedExtras)) {
            printResult(message, name);
            message = loadMessageText(static_cast<uint16_t>(extra));
        }
        // And one when another account may change what the service runs.
        if (int warning = failure == 0 ? openFilesMessage(executable.CStr(), account) : 0) {
            printResult(message, name);
            message = loadMessageText(static_cast<uint16_t>(warning));
        }
        // And one when the service would refuse the runtime the settings place beside it.
        RuntimeRefusal refusal = failure == 0 ? configuredRuntimeRefusal() : RuntimeRefusal();
        if (refusal.library.length > 0) {
            printResult(message, name);
            message = runtimeWarning(refusal);
        }
    } else if (equalsIgnoringCase(args[0], "/uninstall")) {
        ServiceCommandResult result = uninstallService(executable.CStr(), name.CStr());
        int failure = result.message;
        reason = std::move(result.reason);
        message = loadMessageText(static_cast<uint16_t>(failure == 0 ? MessageServiceUninstalled : failure));
        status = failure == 0 ? 0 : 1;
    } else if (const RequestWord* entry = findRequestWord(args[0])) {
        bool failed = false;
        // The words after /start become the service's start parameters.
        int result = requestInstalledService(name.CStr(), entry->request, count - 1, args + 1, failed);
        message = loadMessageText(static_cast<uint16_t>(result));
        status = failed ? 1 : 0;
    }
    printResult(message, name, &reason, detail.CStr());
    return status;
}
