// Running this executable again as a helper: the arguments it receives as given, its exit status,
// the time limit that ends it, and watching a process until it ends. The helper is this test
// program, running the disabled test below.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/helper_process.h"
#include "platform/process.h"
#include "tests/unit/support/test_support.h"

namespace {

// The helper's own arguments, after the two that select it: report file, exit status, and a
// process to wait for ("-" for none); the rest are echoed.
void helperArguments(TextList& arguments, const std::string& report, int status, const std::string& waitFor,
                     const std::vector<std::string>& echoed)
{
    EXPECT_TRUE(arguments.Add("--gtest_also_run_disabled_tests"));
    EXPECT_TRUE(arguments.Add("--gtest_filter=HelperProcess.DISABLED_Helper"));
    EXPECT_TRUE(arguments.Add(report.c_str()));
    EXPECT_TRUE(arguments.Add(std::to_string(status).c_str()));
    EXPECT_TRUE(arguments.Add(waitFor.c_str()));
    for (const std::string& argument : echoed)
        EXPECT_TRUE(arguments.Add(argument.c_str()));
}

// The report: the helper's process number, then each echoed argument on a line of its own
// between brackets, then "done".
std::vector<std::string> readReport(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

class HelperProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = makeScratchFolder("wyr-helper");
        ASSERT_FALSE(root.empty());
        report = root + "report.txt";
    }
    void TearDown() override { removeScratchFolder(root); }

    std::string root, report;
};

} // namespace

// What the helper runs; selected by name in the helper alone.
TEST(HelperProcess, DISABLED_Helper)
{
    const std::vector<std::string> argv = ::testing::internal::GetArgvs();
    ASSERT_GE(argv.size(), 6u);
    std::ofstream file(argv[3], std::ios::binary);
    file << currentProcessNumber() << "\n";
    for (size_t index = 6; index < argv.size(); ++index)
        file << "[" << argv[index] << "]\n";
    file.flush();
    if (argv[5] != "-") {
        ProcessWatch starter;
        if (starter.open(static_cast<uint32_t>(std::stoul(argv[5]))))
            starter.waitForEnd(60000);
    }
    file << "done\n";
    file.close();
    exit(std::stoi(argv[4]));
}

TEST_F(HelperProcessTest, ArgumentsArriveAsGivenAndTheStatusComesBack)
{
    // What a command line must quote or escape: spaces, tabs, quotes, backslashes before a quote or
    // at the end, nothing at all.
    const std::vector<std::string> echoed = {
        "plain", "two words", "tab\there", "say \"hi\"", "C:\\path\\", "a\\\\\"b", "\\\\server\\share", "", "end",
    };
    TextList arguments;
    helperArguments(arguments, report, 7, "-", echoed);
    int status = -1;
    ASSERT_TRUE(runHelperAndWait(arguments, 60, status));
    EXPECT_EQ(status, 7);
    std::vector<std::string> lines = readReport(report);
    ASSERT_EQ(lines.size(), echoed.size() + 2);
    for (size_t index = 0; index < echoed.size(); ++index)
        EXPECT_EQ(lines[index + 1], "[" + echoed[index] + "]");
    EXPECT_EQ(lines.back(), "done");

    // The helper has ended: no process of its number is left to watch.
    ProcessWatch ended;
    EXPECT_FALSE(ended.open(static_cast<uint32_t>(std::stoul(lines[0]))));
    EXPECT_TRUE(ended.waitForEnd(0));

    TextList succeeding;
    helperArguments(succeeding, root + "second.txt", 0, "-", {});
    ASSERT_TRUE(runHelperAndWait(succeeding, 60, status));
    EXPECT_EQ(status, 0);
}

TEST_F(HelperProcessTest, TimeLimitEndsTheHelper)
{
    // The helper waits for this process to end, which it does not do in time.
    TextList arguments;
    helperArguments(arguments, report, 0, std::to_string(currentProcessNumber()), {});
    int status = -1;
    EXPECT_FALSE(runHelperAndWait(arguments, 2, status));
    EXPECT_EQ(status, -1);
    std::vector<std::string> lines = readReport(report);
    ASSERT_EQ(lines.size(), 1u) << "the helper started, and ended before its wait did";
}

TEST_F(HelperProcessTest, BackgroundHelperRunsOnItsOwn)
{
    TextList arguments;
    helperArguments(arguments, report, 0, "-", {"background"});
    ASSERT_TRUE(startBackgroundHelper(arguments));
    std::vector<std::string> lines;
    for (int attempt = 0; attempt < 300 && (lines.empty() || lines.back() != "done"); ++attempt) {
        ProcessWatch pause;
        if (pause.open(currentProcessNumber()))
            pause.waitForEnd(100);
        lines = readReport(report);
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "[background]");
}

TEST(ProcessWatchTest, ARunningProcessIsWatchedUntilItEnds)
{
    ProcessWatch self;
    ASSERT_TRUE(self.open(currentProcessNumber()));
    EXPECT_FALSE(self.waitForEnd(0));
    EXPECT_FALSE(self.waitForEnd(50));
}
