// Helper processes on Windows: detached processes of this executable, waited for on their handles.
// SPDX-License-Identifier: Apache-2.0
#include "platform/helper_process.h"

#include <string.h>

#include "platform/process.h"
#include "platform/win32/quoted_argument.h"
#include "platform/win32/windows_api.h"

namespace {

using ProcessHandle = ScopedHandle<NullableKernelHandleTraits>;

// Set only in the environment of the helper's second process, which startBackgroundHelper's
// first process starts and leaves.
const char detachedVariable[] = "WYR_BACKGROUND_HELPER";
// How long the starter waits for the first process to start the second and end; the program's
// runtime starts only after it.
const DWORD starterWaitMilliseconds = 10000;

// Starts this executable with 'line' as its command line, no console and nothing inherited; its
// standard handles are none, so what it would write goes nowhere.
bool createSelfWithLine(TextBuffer& line, DWORD flags, PROCESS_INFORMATION& information)
{
    TextBuffer program = executableFilePath();
    if (program.length == 0)
        return false;
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    // The windowless launcher is a GUI program: no busy cursor for a helper that shows nothing.
    startup.dwFlags = STARTF_FORCEOFFFEEDBACK;
    memset(&information, 0, sizeof information);
    return CreateProcessA(program.CStr(), line.chars, nullptr, nullptr, FALSE,
                          DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | flags, nullptr, nullptr, &startup,
                          &information) != 0;
}

// This executable's path and 'arguments', quoted for the C runtime's parser.
bool buildCommandLine(const TextList& arguments, TextBuffer& line)
{
    bool complete = appendQuoted(line, executableFilePath().CStr());
    for (int32_t index = 0; index < arguments.Count(); ++index)
        complete = complete && line.Append(" ", 1) && appendQuoted(line, arguments.Item(index));
    return complete;
}

// Out of the starter's job where that is allowed, so that closing the job does not end it.
bool createDetached(TextBuffer& line, PROCESS_INFORMATION& information)
{
    return createSelfWithLine(line, CREATE_BREAKAWAY_FROM_JOB, information) ||
           (GetLastError() == ERROR_ACCESS_DENIED && createSelfWithLine(line, 0, information));
}

} // namespace

bool startBackgroundHelper(const TextList& arguments)
{
    TextBuffer line;
    PROCESS_INFORMATION information;
    if (!buildCommandLine(arguments, line) || !createDetached(line, information))
        return false;
    CloseHandle(information.hThread);
    ProcessHandle process(information.hProcess);
    // A process's children are those that name it as their parent, and a program that lists
    // its own would see the helper: the first process starts the helper proper and ends.
    DWORD code = 1;
    return WaitForSingleObject(process.get(), starterWaitMilliseconds) == WAIT_OBJECT_0 &&
           GetExitCodeProcess(process.get(), &code) && code == 0;
}

HelperDetach detachBackgroundHelper()
{
    char mark[4];
    if (GetEnvironmentVariableA(detachedVariable, mark, sizeof mark) != 0) {
        // Not to be passed on to the runtime the helper starts.
        SetEnvironmentVariableA(detachedVariable, nullptr);
        return HelperDetach::detached;
    }
    TextBuffer line(GetCommandLineA());
    PROCESS_INFORMATION information;
    if (!SetEnvironmentVariableA(detachedVariable, "1") || !createDetached(line, information))
        return HelperDetach::failed;
    CloseHandle(information.hThread);
    CloseHandle(information.hProcess);
    return HelperDetach::starterSide;
}

bool runHelperAndWait(const TextList& arguments, int32_t timeoutSeconds, int& status)
{
    TextBuffer line;
    PROCESS_INFORMATION information;
    if (!buildCommandLine(arguments, line) || !createSelfWithLine(line, 0, information))
        return false;
    CloseHandle(information.hThread);
    ProcessHandle process(information.hProcess);
    if (WaitForSingleObject(process.get(), static_cast<DWORD>(timeoutSeconds) * 1000) != WAIT_OBJECT_0) {
        TerminateProcess(process.get(), 1);
        WaitForSingleObject(process.get(), 5000);
        return false;
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(process.get(), &code))
        return false;
    status = static_cast<int>(code);
    return true;
}

ProcessWatch::~ProcessWatch()
{
    if (handle != nullptr)
        CloseHandle(static_cast<HANDLE>(handle));
}

bool ProcessWatch::open(uint32_t process)
{
    number = process;
    // Held open, the number cannot pass to a process started later.
    handle = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process));
    // A process that has ended stays openable while anyone holds a handle to it.
    ended = handle == nullptr || WaitForSingleObject(static_cast<HANDLE>(handle), 0) != WAIT_TIMEOUT;
    return !ended;
}

bool ProcessWatch::waitForEnd(int32_t milliseconds)
{
    if (!ended)
        ended = WaitForSingleObject(static_cast<HANDLE>(handle), static_cast<DWORD>(milliseconds)) != WAIT_TIMEOUT;
    return ended;
}
