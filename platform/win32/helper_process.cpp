// Helper processes on Windows: detached processes of this executable, waited for on their handles.
#include "platform/helper_process.h"

#include <string.h>

#include "platform/process.h"
#include "platform/win32/windows_api.h"

namespace {

using ProcessHandle = ScopedHandle<NullableKernelHandleTraits>;

// One argument as the C runtime's command-line parser gives it back: quoted when it holds a
// space, a tab or a quote; backslashes doubled only where a quote follows them.
bool appendQuoted(TextBuffer& line, const char* argument)
{
    if (*argument != 0 && strpbrk(argument, " \t\"") == nullptr)
        return line.Append(argument, static_cast<int32_t>(strlen(argument)));
    bool complete = line.Append("\"", 1);
    for (const char* cursor = argument;; ++cursor) {
        int32_t backslashes = 0;
        while (*cursor == '\\') {
            ++backslashes;
            ++cursor;
        }
        if (*cursor == 0) {
            for (int32_t index = 0; index < backslashes * 2; ++index)
                complete = complete && line.Append("\\", 1);
            break;
        }
        int32_t count = *cursor == '"' ? backslashes * 2 + 1 : backslashes;
        for (int32_t index = 0; index < count; ++index)
            complete = complete && line.Append("\\", 1);
        complete = complete && line.Append(cursor, 1);
    }
    return complete && line.Append("\"", 1);
}

// Starts this executable with no console and nothing inherited; its standard handles are none,
// so what it would write goes nowhere.
bool createSelf(const TextList& arguments, DWORD flags, PROCESS_INFORMATION& information)
{
    TextBuffer program = executableFilePath();
    if (program.length == 0)
        return false;
    TextBuffer line;
    bool complete = appendQuoted(line, program.CStr());
    for (int32_t index = 0; index < arguments.Count(); ++index)
        complete = complete && line.Append(" ", 1) && appendQuoted(line, arguments.Item(index));
    if (!complete)
        return false;
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    memset(&information, 0, sizeof information);
    return CreateProcessA(program.CStr(), line.chars, nullptr, nullptr, FALSE,
                          DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | flags, nullptr, nullptr, &startup,
                          &information) != 0;
}

} // namespace

bool startBackgroundHelper(const TextList& arguments)
{
    PROCESS_INFORMATION information;
    // Out of the starter's job where that is allowed, so that closing the job does not end it.
    if (!createSelf(arguments, CREATE_BREAKAWAY_FROM_JOB, information) &&
        (GetLastError() != ERROR_ACCESS_DENIED || !createSelf(arguments, 0, information)))
        return false;
    CloseHandle(information.hThread);
    CloseHandle(information.hProcess);
    return true;
}

HelperDetach detachBackgroundHelper()
{
    // CreateProcess already gave it nothing of its starter's.
    return HelperDetach::detached;
}

bool runHelperAndWait(const TextList& arguments, int32_t timeoutSeconds, int& status)
{
    PROCESS_INFORMATION information;
    if (!createSelf(arguments, 0, information))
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
    ended = handle == nullptr;
    return !ended;
}

bool ProcessWatch::waitForEnd(int32_t milliseconds)
{
    if (!ended)
        ended = WaitForSingleObject(static_cast<HANDLE>(handle), static_cast<DWORD>(milliseconds)) != WAIT_TIMEOUT;
    return ended;
}
