// Running another program on Windows: CreateProcessA with both output streams on one pipe.
// SPDX-License-Identifier: Apache-2.0
#include "platform/program_run.h"

#include <string.h>

#include "platform/win32/quoted_argument.h"
#include "platform/win32/windows_api.h"

namespace {

using OwnedHandle = ScopedHandle<NullableKernelHandleTraits>;

} // namespace

bool runProgramForOutput(const TextList& arguments, TextBuffer& output, int& status)
{
    output.Truncate(0);
    if (arguments.Count() == 0)
        return false;
    TextBuffer line;
    bool complete = true;
    for (int32_t index = 0; index < arguments.Count(); ++index)
        complete = complete && (index == 0 || line.Append(" ", 1)) && appendQuoted(line, arguments.Item(index));
    if (!complete)
        return false;
    SECURITY_ATTRIBUTES inheritable;
    memset(&inheritable, 0, sizeof inheritable);
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
        return false;
    OwnedHandle reading(readEnd);
    OwnedHandle writing(writeEnd);
    SetHandleInformation(reading.get(), HANDLE_FLAG_INHERIT, 0);
    FileHandle nothing(
        CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr));
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing.valid() ? nothing.get() : nullptr;
    startup.hStdOutput = writing.get();
    startup.hStdError = writing.get();
    PROCESS_INFORMATION information;
    memset(&information, 0, sizeof information);
    if (!CreateProcessA(nullptr, line.chars, nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &information))
        return false;
    OwnedHandle process(information.hProcess);
    OwnedHandle thread(information.hThread);
    // Only the child holds the writing end now, so the pipe breaks when it ends.
    writing.reset();
    char chunk[4096];
    DWORD got = 0;
    // Output that cannot be kept is still read to its end, so that the program is not held up.
    bool kept = true;
    while (ReadFile(reading.get(), chunk, sizeof chunk, &got, nullptr) && got > 0)
        kept = kept && output.Append(chunk, static_cast<int32_t>(got));
    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    if (!GetExitCodeProcess(process.get(), &code))
        return false;
    status = static_cast<int>(code);
    return kept;
}
