// GoogleTest's start signal for the threads it makes, built on a Win32 event: MinGW's win32 thread
// model lacks the std::mutex and std::condition_variable that GoogleTest's own signal is made of.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/win32/windows_api.h"

namespace testing {
namespace internal {

class Notification {
public:
    Notification() : event(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { SetEvent(event.get()); }
    void WaitForNotification() { WaitForSingleObject(event.get(), INFINITE); }

private:
    EventHandle event;
};

} // namespace internal
} // namespace testing
