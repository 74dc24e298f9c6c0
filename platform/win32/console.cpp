// The launcher's console on Windows: messages written as characters, and for the windowless launcher inherited handles, the parent's console, a message box.
// SPDX-License-Identifier: Apache-2.0
#include "platform/console.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include "platform/text_conversion.h"
#include "platform/win32/windows_api.h"
#include "text/text_buffer.h"

namespace {

void writeStandardStream(FILE* stream, DWORD which, const char* text, int32_t length)
{
    fflush(stream);
    if (length <= 0)
        return;
    HANDLE output = GetStdHandle(which);
    DWORD mode = 0;
    if (output == nullptr || output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode)) {
        fwrite(text, 1, static_cast<size_t>(length), stream);
        fflush(stream);
        return;
    }
    // A console decodes bytes by its own output code page (437, 936...), which need not be the
    // process's ANSI one (UTF-8 by the manifest): hand it the characters themselves.
    WideTextBuffer units;
    assignFromNarrow(units, text, length);
    const wchar_t* next = reinterpret_cast<const wchar_t*>(units.chars);
    DWORD remaining = static_cast<DWORD>(units.length);
    while (remaining > 0) {
        // Older consoles refuse very large single writes.
        DWORD chunk = remaining < 8192 ? remaining : 8192;
        DWORD written = 0;
        if (!WriteConsoleW(output, next, chunk, &written, nullptr) || written == 0)
            return;
        next += written;
        remaining -= written;
    }
}

} // namespace

void writeStandardOutput(const char* text, int32_t length)
{
    writeStandardStream(stdout, STD_OUTPUT_HANDLE, text, length);
}

void writeStandardError(const char* text, int32_t length)
{
    writeStandardStream(stderr, STD_ERROR_HANDLE, text, length);
}

namespace {

// A handle counts when it names something open: a GUI program usually starts with none, or
// with a null handle, and a handle its parent closed answers FILE_TYPE_UNKNOWN with an error.
bool standardHandleUsable(DWORD which)
{
    HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false;
    SetLastError(NO_ERROR);
    return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

// Opens the console device behind the C library's stream and as the process's standard handle
// 'which', which the Java runtime reads when it starts.
bool adoptConsoleDevice(FILE* stream, const char* device, const char* mode, DWORD which)
{
    // The C library leaves a stream it found no handle for without a descriptor (-2). Windows'
    // freopen gives it one; wine's refuses such a stream, so there the descriptor is set by hand.
    if (freopen(device, mode, stream) == nullptr) {
        int descriptor = _open(device, mode[0] == 'r' ? _O_RDONLY : _O_WRONLY);
        if (descriptor == -1)
            return false;
        stream->_file = descriptor;
        clearerr(stream);
    }
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    SetStdHandle(which, handle);
    return true;
}

} // namespace

HiddenLineOutcome readLineWithoutEcho(const char* prompt, TextBuffer& line)
{
    line.Truncate(0);
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == nullptr || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode))
        return HiddenLineOutcome::unavailable;
    // Echo goes before the prompt shows, so that nothing typed at the sight of it is shown.
    SetConsoleMode(input, (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
    writeStandardOutput(prompt, static_cast<int32_t>(TextView(prompt).length));
    // Room for the longest line and its carriage return; the line feed may stay for the next read.
    const DWORD room = longestHiddenLine + 1;
    wchar_t typed[room];
    DWORD count = 0;
    bool read = ReadConsoleW(input, typed, room, &count, nullptr) != FALSE;
    DWORD length = 0;
    while (read && length < count && typed[length] != L'\r' && typed[length] != L'\n')
        ++length;
    bool whole = read && length < count;
    bool tooLong = read && !whole && count > 0;
    if (whole)
        assignFromWide(line, reinterpret_cast<const uint16_t*>(typed), static_cast<int32_t>(length));
    // What a read leaves of a line waits for the next reader, which would be the shell, and it
    // would run a long password's tail as a command: the rest of the line is read away, up to its
    // line feed, and anything typed after it is dropped.
    bool fed = read && count > 0 && typed[count - 1] == L'\n';
    while (read && !fed) {
        read = ReadConsoleW(input, typed, room, &count, nullptr) != FALSE && count > 0;
        fed = read && typed[count - 1] == L'\n';
    }
    FlushConsoleInputBuffer(input);
    SecureZeroMemory(typed, sizeof typed);
    SetConsoleMode(input, mode);
    // The line end typed was not shown either.
    writeStandardOutput("\r\n", 2);
    if (whole)
        return HiddenLineOutcome::read;
    return tooLong ? HiddenLineOutcome::tooLong : HiddenLineOutcome::unavailable;
}

bool prepareConsole()
{
    bool input = standardHandleUsable(STD_INPUT_HANDLE);
    bool output = standardHandleUsable(STD_OUTPUT_HANDLE);
    bool error = standardHandleUsable(STD_ERROR_HANDLE);
    if (input && output && error)
        return true;
    // Windows before XP lacks AttachConsole, and an executable that imports it would not start
    // there at all: it is looked up, and where missing the parent's console stays out of reach.
    typedef BOOL(WINAPI * ConsoleAttacher)(DWORD);
    ConsoleAttacher attachConsole = loadedSystemFunction<ConsoleAttacher>("kernel32.dll", "AttachConsole");
    if (attachConsole == nullptr)
        return output;
    // ERROR_ACCESS_DENIED: the process is attached to a console already (wine attaches a GUI
    // program started from one), whose devices serve as well as the parent's.
    if (!attachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)
        return output;
    if (!output)
        output = adoptConsoleDevice(stdout, "CONOUT$", "w", STD_OUTPUT_HANDLE);
    if (!error)
        adoptConsoleDevice(stderr, "CONOUT$", "w", STD_ERROR_HANDLE);
    if (!input)
        adoptConsoleDevice(stdin, "CONIN$", "r", STD_INPUT_HANDLE);
    return output;
}

void showFailureBox(const char* title, const char* message)
{
    // Looked up when needed, so that console runs and services never load the window manager's library.
    typedef int(WINAPI * MessageBoxFunction)(HWND, const char*, const char*, UINT);
    ModuleHandle user(LoadLibraryA("user32.dll"));
    if (!user.valid())
        return;
    MessageBoxFunction messageBox =
        reinterpret_cast<MessageBoxFunction>(reinterpret_cast<void*>(GetProcAddress(user.get(), "MessageBoxA")));
    if (messageBox == nullptr)
        return;
    messageBox(nullptr, message, title[0] != 0 ? title : nullptr, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
