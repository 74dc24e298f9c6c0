// The Windows output capture: a start that fails leaves nothing behind and a later start captures;
// captured output reaches the sink.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "platform/win32/capture_threads.h"

namespace {

const char* const expectedLine = "written after the capture started";

// Passes what it gets on to the test's own output, which the capture takes over, and tells when
// the expected line has come.
class ForwardingSink final : public CapturedOutputSink {
public:
    explicit ForwardingSink(HANDLE target) : output(target), arrived(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    void write(const char* bytes, size_t count) override
    {
        DWORD written = 0;
        WriteFile(output, bytes, static_cast<DWORD>(count), &written, nullptr);
        received.append(bytes, count);
        if (received.find(expectedLine) != std::string::npos)
            SetEvent(arrived);
    }
    void addDropped(uint64_t) override {}

    HANDLE output;
    HANDLE arrived;
    std::string received;
};

int threadsStarted = 0;

HANDLE startEveryThread(LPTHREAD_START_ROUTINE routine, void* parameter)
{
    ++threadsStarted;
    return CreateThread(nullptr, 0, routine, parameter, CREATE_SUSPENDED, nullptr);
}

// The second thread cannot be had, as when the system is out of threads or memory.
HANDLE startTheFirstThreadOnly(LPTHREAD_START_ROUTINE routine, void* parameter)
{
    return threadsStarted++ == 0 ? CreateThread(nullptr, 0, routine, parameter, CREATE_SUSPENDED, nullptr) : nullptr;
}

// The test's own output, kept apart from the handles the capture takes over.
HANDLE originalOutput()
{
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(), &copy, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    return copy;
}

} // namespace

TEST(OutputCapture, AFailedStartLeavesTheWayOpenForOneThatCaptures)
{
    HANDLE before = GetStdHandle(STD_OUTPUT_HANDLE);
    // The sink lives as long as the process, as the capture's threads do.
    static ForwardingSink sink(originalOutput());

    threadsStarted = 0;
    EXPECT_FALSE(startOutputCaptureWith(sink, startTheFirstThreadOnly));
    EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), before);

    threadsStarted = 0;
    ASSERT_TRUE(startOutputCaptureWith(sink, startEveryThread));
    EXPECT_EQ(threadsStarted, 2);
    EXPECT_NE(GetStdHandle(STD_OUTPUT_HANDLE), before);

    printf("%s\n", expectedLine);
    fflush(stdout);
    // The capture's threads deliver in their own time, which a busy machine stretches.
    EXPECT_EQ(WaitForSingleObject(sink.arrived, 20000), WAIT_OBJECT_0);
}
