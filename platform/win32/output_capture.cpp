// A Windows service's output: standard handles and C library descriptors into a pipe that two threads drain to the log.
// SPDX-License-Identifier: Apache-2.0
#include "platform/output_capture.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "platform/output_queue.h"
#include "platform/win32/capture_threads.h"

namespace {

// What the reading thread may hold before the log has caught up: beyond it lines are dropped.
const size_t queueCapacity = 4 * 1024 * 1024;
const DWORD pipeSize = 64 * 1024;
const DWORD readSize = 64 * 1024;
// How long the process's end waits for output still on its way.
const DWORD finishWaitMilliseconds = 3000;

struct CriticalSection {
    CriticalSection() { InitializeCriticalSection(&section); }
    ~CriticalSection() { DeleteCriticalSection(&section); }
    CRITICAL_SECTION section;
};

class SectionLock {
public:
    explicit SectionLock(CriticalSection& section) : lock(section) { EnterCriticalSection(&lock.section); }
    ~SectionLock() { LeaveCriticalSection(&lock.section); }

private:
    CriticalSection& lock;
};

// A started capture lives until the process ends: its threads run to the last moment.
struct Capture {
    explicit Capture(CapturedOutputSink& sink) : log(sink), queue(queueCapacity) {}

    CapturedOutputSink& log;
    OutputQueue queue;
    // queueLock guards the queue and the flag; logLock is held while the log is written.
    CriticalSection queueLock;
    CriticalSection logLock;
    bool writerHolding = false;
    EventHandle queued;
    FileHandle pipeReader;
    // Set when the start failed after a thread was made: the thread ends before it touches the rest.
    bool abandoned = false;
    char readBuffer[readSize];
};

struct CaptureTraits {
    using Type = Capture*;
    static Type empty() { return nullptr; }
    static void close(Type capture) { delete capture; }
};

// Set once a start has succeeded, never before.
Capture* theCapture = nullptr;

DWORD WINAPI readOutput(LPVOID parameter)
{
    Capture& capture = *static_cast<Capture*>(parameter);
    if (capture.abandoned)
        return 0;
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(capture.pipeReader.get(), capture.readBuffer, readSize, &count, nullptr))
            return 0;
        SectionLock lock(capture.queueLock);
        capture.queue.put(capture.readBuffer, count);
        SetEvent(capture.queued.get());
    }
}

DWORD WINAPI writeOutput(LPVOID parameter)
{
    Capture& capture = *static_cast<Capture*>(parameter);
    if (capture.abandoned)
        return 0;
    ByteArray bytes;
    for (;;) {
        WaitForSingleObject(capture.queued.get(), INFINITE);
        uint64_t dropped;
        {
            SectionLock lock(capture.queueLock);
            bytes.Truncate(0);
            dropped = capture.queue.take(bytes);
            capture.writerHolding = bytes.length > 0 || dropped > 0;
        }
        {
            SectionLock lock(capture.logLock);
            if (bytes.length > 0)
                capture.log.write(bytes.chars, static_cast<size_t>(bytes.length));
            capture.log.addDropped(dropped);
        }
        SectionLock lock(capture.queueLock);
        capture.writerHolding = false;
    }
}

bool outputPending(Capture& capture)
{
    DWORD available = 0;
    if (!PeekNamedPipe(capture.pipeReader.get(), nullptr, 0, nullptr, &available, nullptr))
        available = 0;
    SectionLock lock(capture.queueLock);
    return available > 0 || capture.writerHolding || !capture.queue.empty();
}

// A C library's own stdio: each keeps its own descriptors and streams, filled from the standard
// handles when it starts, so one that started before the redirection still holds the old ones.
struct CLibrary {
    int(__cdecl* openHandle)(intptr_t, int);
    int(__cdecl* duplicate)(int, int);
    int(__cdecl* closeDescriptor)(int);
    int(__cdecl* descriptorOf)(FILE*);
    FILE*(__cdecl* reopen)(const char*, const char*, FILE*);
    int(__cdecl* setBuffer)(FILE*, char*, int, size_t);
    FILE* out;
    FILE* err;
    // The launcher's own library, whose stream record its headers show.
    bool ownRecord;
};

// Points the library's descriptors 1 and 2, and its stdout and stderr, at 'handle', unbuffered:
// a line must not wait in a buffer for a process end that may never flush it.
void redirectLibrary(const CLibrary& library, HANDLE handle)
{
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return;
    int descriptor = library.openHandle(reinterpret_cast<intptr_t>(copy), _O_TEXT | _O_WRONLY);
    if (descriptor < 0) {
        CloseHandle(copy);
        return;
    }
    library.duplicate(descriptor, 1);
    library.duplicate(descriptor, 2);
    for (FILE* stream : {library.out, library.err}) {
        // Started without a console, a stream may have no descriptor at all; given one, it may
        // not be 1 or 2.
        if (library.descriptorOf(stream) < 0)
            library.reopen("NUL", "w", stream);
        // Some libraries refuse to reopen a stream without one: it then gets its number directly.
        if (library.descriptorOf(stream) < 0 && library.ownRecord) {
            stream->_file = stream == library.out ? 1 : 2;
            stream->_flag = _IOWRT;
        }
        int current = library.descriptorOf(stream);
        if (current >= 0 && current != descriptor)
            library.duplicate(descriptor, current);
        library.setBuffer(stream, nullptr, _IONBF, 0);
    }
    if (descriptor > 2 && descriptor != library.descriptorOf(library.out) &&
        descriptor != library.descriptorOf(library.err))
        library.closeDescriptor(descriptor);
}

template <typename Function>
bool lookUp(HMODULE module, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return function != nullptr;
}

// The universal C library of current Java runtimes. Loaded now, after the standard handles were
// redirected, it starts with them; loaded already, it is redirected like the launcher's own. Its
// exit, which System.exit goes through, then waits for the log too.
void redirectUniversalLibrary(HANDLE handle)
{
    HMODULE module = LoadLibraryA("ucrtbase.dll");
    if (module == nullptr)
        return;
    CLibrary library;
    FILE*(__cdecl * stream)(unsigned) = nullptr;
    int(__cdecl * registerAtExit)(void(__cdecl*)()) = nullptr;
    if (lookUp(module, "_open_osfhandle", library.openHandle) && lookUp(module, "_dup2", library.duplicate) &&
        lookUp(module, "_close", library.closeDescriptor) && lookUp(module, "_fileno", library.descriptorOf) &&
        lookUp(module, "freopen", library.reopen) && lookUp(module, "setvbuf", library.setBuffer) &&
        lookUp(module, "__acrt_iob_func", stream)) {
        library.out = stream(1);
        library.err = stream(2);
        library.ownRecord = false;
        redirectLibrary(library, handle);
    }
    if (lookUp(module, "_crt_atexit", registerAtExit))
        registerAtExit(finishOutputCapture);
}

HANDLE startSystemThread(LPTHREAD_START_ROUTINE routine, void* parameter)
{
    return CreateThread(nullptr, 0, routine, parameter, CREATE_SUSPENDED, nullptr);
}

} // namespace

bool startOutputCapture(CapturedOutputSink& sink) { return startOutputCaptureWith(sink, startSystemThread); }

bool startOutputCaptureWith(CapturedOutputSink& sink, SuspendedThreadStarter startThread)
{
    if (theCapture != nullptr)
        return true;
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    if (!CreatePipe(&reader, &writer, nullptr, pipeSize))
        return false;
    // Owned here until everything has started, so that a failure releases them all.
    PipeHandle pipeWriter(writer);
    ScopedHandle<CaptureTraits> capture(new Capture(sink));
    capture.get()->pipeReader.reset(reader);
    capture.get()->queued.reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    // The threads come first: a pipe that nobody reads would stop the program once it is full.
    ThreadHandle reading;
    ThreadHandle writing;
    if (capture.get()->queued.valid()) {
        reading.reset(startThread(readOutput, capture.get()));
        writing.reset(startThread(writeOutput, capture.get()));
    }
    if (!reading.valid() || !writing.valid()) {
        // A thread that was made only looks at the capture and ends; then the capture can go.
        capture.get()->abandoned = true;
        for (ThreadHandle* thread : {&reading, &writing}) {
            if (thread->valid()) {
                ResumeThread(thread->get());
                WaitForSingleObject(thread->get(), INFINITE);
            }
        }
        return false;
    }
    theCapture = capture.take();
    ResumeThread(reading.get());
    ResumeThread(writing.get());
    // From here the standard handles and descriptors hold the writing end for the rest of the process.
    writer = pipeWriter.take();

    // The Java runtime's System.out and System.err take the standard handles when the VM starts.
    SetStdHandle(STD_OUTPUT_HANDLE, writer);
    SetStdHandle(STD_ERROR_HANDLE, writer);
    CLibrary own = {_open_osfhandle, _dup2, _close, _fileno, freopen, setvbuf, stdout, stderr, true};
    redirectLibrary(own, writer);
    redirectUniversalLibrary(writer);
    atexit(finishOutputCapture);
    return true;
}

void finishOutputCapture()
{
    if (theCapture == nullptr)
        return;
    // Bytes the reading thread has just taken from the pipe are in neither place for a moment:
    // only two quiet looks in a row count.
    DWORD start = GetTickCount();
    int quietLooks = 0;
    while (quietLooks < 2 && GetTickCount() - start < finishWaitMilliseconds) {
        quietLooks = outputPending(*theCapture) ? 0 : quietLooks + 1;
        Sleep(10);
    }
    SectionLock lock(theCapture->logLock);
    theCapture->log.addDropped(0);
}
