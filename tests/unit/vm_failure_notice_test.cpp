// The failure box of the windowless launcher: shown only when wanted, titled with the display name, never in service mode.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "launcher/dispatch.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "vm/failure_notice.h"

namespace {

class FailureNotice : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("LC_ALL", "C.UTF-8", 1);
        initialiseProcessLocale();
    }
    void TearDown() override { theFailureBoxWanted = false; }
};

// What showFailureNotice put on the screen; here, where no window system is at hand, on standard error.
std::string shown(bool wanted, uint16_t id)
{
    theFailureBoxWanted = wanted;
    TextBuffer message = loadMessageText(id);
    ::testing::internal::CaptureStderr();
    showFailureNotice(message);
    return ::testing::internal::GetCapturedStderr();
}

} // namespace

TEST_F(FailureNotice, ShownOnlyWhenWantedAndTitledWithTheDisplayName)
{
    TextBuffer title = serviceDisplayName();
    TextBuffer message = loadMessageText(1);
    ASSERT_GT(title.length, 0);
    EXPECT_EQ(shown(true, 1), std::string(title.CStr()) + ": " + message.CStr() + "\n");
    EXPECT_EQ(shown(false, 1), "");
}

TEST_F(FailureNotice, ServiceModeWantsNoBox)
{
    // Without a notify socket the service dispatcher returns at once, as outside a service manager.
    unsetenv("NOTIFY_SOCKET");
    theFailureBoxWanted = true;
    ::testing::internal::CaptureStdout();
    dispatchCommand(0, nullptr, LauncherKind::console);
    std::string hint = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(theFailureBoxWanted);
    EXPECT_EQ(hint, std::string(loadMessageText(MessageServiceHint).CStr()) + "\n");
}
