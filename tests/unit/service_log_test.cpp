// The service log's rules on a fake file system: settings, names, rotation, lines lost to a full disk or a slow log.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "config/launch_config.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "service/service_log.h"
#include "tests/unit/support/test_support.h"

namespace {

// Files in memory; 'space' bytes may still be written in all, as on a disk that fills up.
class FakeFiles : public LogFiles {
public:
    // Hands back the file's current length so the log can go on filling a file left by an earlier
    // run. Opening alone makes an empty entry through operator[], so every file the log opens
    // counts in files.size() even if nothing is written to it.
    bool openForAppend(const char* path, uint64_t& size) override
    {
        // Without the folder every open fails; CreatesAMissingFolder expects a write still to
        // land, which it only can once createFolder has set folderExists.
        if (!folderExists)
            return false;
        current = path;
        size = files[current].size();
        return true;
    }
    size_t append(const char* bytes, size_t count) override
    {
        EXPECT_FALSE(current.empty()) << "append without an open file";
        // A short write, as on a full disk: with space 4 and count 17, only 4 bytes land, space
        // drops to 0, and the log is told 4.
        size_t written = count < space ? count : space;
        files[current].append(bytes, written);
        space -= written;
        return written;
    }
    void closeFile() override { current.clear(); }
    void removeFile(const char* path) override { files.erase(path); }
    void renameFile(const char* from, const char* to) override
    {
        // The log has to close the current file before it renames files to rotate them.
        EXPECT_TRUE(current.empty()) << "rename of " << from << " while a file is open";
        auto found = files.find(from);
        // Renaming a file that does not exist does nothing, so shifting ages that were never
        // written is harmless.
        if (found == files.end())
            return;
        // An existing file at the target name is replaced, as the oldest file is when rotation
        // goes past the count.
        files[to] = found->second;
        files.erase(found);
    }
    void createFolder(const char*) override { folderExists = true; }

    std::map<std::string, std::string> files;
    std::string current;
    // SIZE_MAX means no limit; tests lower it to fill the disk and raise it again to free it.
    size_t space = SIZE_MAX;
    bool folderExists = true;
};

// Every log in these tests writes under "logs/" with base name "app"; Append reports whether the
// text fit.
LogSettings settingsOf(uint64_t fileSize, int32_t fileCount)
{
    LogSettings settings;
    EXPECT_TRUE(settings.folder.Append("logs/", 5));
    EXPECT_TRUE(settings.baseName.Append("app", 3));
    settings.fileSize = fileSize;
    settings.fileCount = fileCount;
    return settings;
}

std::string text(const TextBuffer& buffer) { return std::string(buffer.chars, static_cast<size_t>(buffer.length)); }

std::string line(int number, size_t width)
{
    std::string result = "line " + std::to_string(number) + " ";
    result.resize(width - 1, 'x');
    return result + "\n";
}

void write(RotatingLog& log, const std::string& bytes) { log.write(bytes.data(), bytes.size()); }

// The files from oldest to newest, joined: what the log still holds of the program's output.
std::string kept(FakeFiles& files, RotatingLog& log, int32_t fileCount)
{
    // Going from the oldest age down to 0 gives the output in the order it was written. operator[]
    // adds an empty entry for each missing age, so count files before calling this.
    std::string joined;
    for (int32_t age = fileCount - 1; age >= 0; --age)
        joined += files.files[text(log.filePath(age))];
    return joined;
}

// The note the log writes for lost lines, built from the same message and count, so the test does
// not depend on its wording.
std::string droppedNote(uint64_t lines)
{
    TextBuffer note;
    formatText(note, loadMessageText(294).CStr(), std::to_string(lines).c_str());
    return text(note) + "\n";
}

} // namespace

TEST(ServiceLogSettings, SizesAndCounts)
{
    struct SizeCase {
        const char* text;
        bool valid;
        uint64_t bytes;
    };
    const SizeCase sizes[] = {
        {"10M", true, 10ull << 20},
        {"10mb", true, 10ull << 20},
        {"512K", true, 512ull << 10},
        {"1048576", true, 1048576},
        {"1024", true, 1024},
        {"1k", true, 1024},
        {"2G", true, 2ull << 30},
        {"1024GB", true, 1ull << 40},
        {"1023", false, 0},
        {"1025G", false, 0},
        {"1048576M", true, 1ull << 40},
        {"1048577M", false, 0},
        {"1073741824K", true, 1ull << 40},
        {"1073741825K", false, 0},
        {"1099511627776", true, 1ull << 40},
        {"1099511627777b", false, 0},
        {"", false, 0},
        {"M", false, 0},
        {"10 M", false, 0},
        {"-10M", false, 0},
        {"10T", false, 0},
        {"99999999999999K", false, 0},
        {"10MM", false, 0},
        {"B", false, 0},
    };
    // Sizes run from 1024 bytes to 1 << 40 bytes inclusive, with an optional K, M or G and an
    // optional B in either case. So "1023" and "1025G" fail, as do "1048577M" and
    // "99999999999999K", which pass the top.
    for (const SizeCase& c : sizes) {
        // 7 is not a valid answer, so it shows that a failed parse leaves the output untouched.
        uint64_t bytes = 7;
        EXPECT_EQ(parseLogSize(c.text, bytes), c.valid) << c.text;
        EXPECT_EQ(bytes, c.valid ? c.bytes : 7) << c.text;
    }
    struct CountCase {
        const char* text;
        bool valid;
        int32_t count;
    };
    const CountCase counts[] = {
        {"1", true, 1},     {"5", true, 5},   {"100", true, mostLogFiles},
        {"007", true, 7},   {"0", false, 0},  {"101", false, 0},
        {"", false, 0},     {"-1", false, 0}, {"5 ", false, 0},
        {"1000", false, 0},
    };
    for (const CountCase& c : counts) {
        // Counts run from 1 to mostLogFiles; leading zeros pass, but a trailing space or sign
        // fails. 9 shows that a failed parse leaves the count alone.
        int32_t count = 9;
        EXPECT_EQ(parseLogFileCount(c.text, count), c.valid) << c.text;
        EXPECT_EQ(count, c.valid ? c.count : 9) << c.text;
    }
}

TEST(ServiceLogSettings, ReadFromTheSettingsBesideTheExecutable)
{
    struct Case {
        const char* settings;
        std::string folder;
        uint64_t size;
        int32_t count;
        int problems;
    };
    // The settings text is read relative to this folder, which ExeDirectory is set to below.
    const std::string exeFolder = "/opt/tool/";
    const Case cases[] = {
        {"", exeFolder, defaultLogSize, defaultLogFiles, 0},
        {"log_folder logs\nlog_size 64K\nlog_files 3", exeFolder + "logs" + folderSeparator, 64 << 10, 3, 0},
        {"log_folder /var/log/tool/\nlog_files 1", "/var/log/tool/", defaultLogSize, 1, 0},
        // A folder that does not end in a separator gets the platform's own.
        {"log_folder %WYR_LOG_TEST%/x", std::string("/srv/logs/x") + folderSeparator, defaultLogSize, defaultLogFiles,
         0},
        {"log_size ten\nlog_files 0", exeFolder, defaultLogSize, defaultLogFiles, 2},
        {"log_size 12\nlog_files 2", exeFolder, defaultLogSize, 2, 1},
    };
    // Set before the loop so "%WYR_LOG_TEST%" in a folder setting expands to "/srv/logs".
    setVariable("WYR_LOG_TEST", "/srv/logs");
    for (const Case& c : cases) {
        // The constructor fills ExeDirectory from the running test: both are replaced.
        LaunchConfig config;
        EXPECT_TRUE(config.SetLength(0));
        EXPECT_TRUE(config.Append(TextView(c.settings)));
        config.embeddedStart = 0;
        EXPECT_TRUE(config.exePath.SetLength(0));
        EXPECT_TRUE(config.exePath.Append(TextView("/opt/tool/My.Tool.exe")));
        EXPECT_TRUE(ExeDirectory.SetLength(0));
        EXPECT_TRUE(ExeDirectory.Append(exeFolder.data(), static_cast<int32_t>(exeFolder.size())));
        // readLogSettings reads through this global. It is cleared right after, so it never points
        // at the loop's local config once that is gone.
        theLaunchConfig = &config;
        TextBuffer problems;
        LogSettings settings = readLogSettings(problems);
        theLaunchConfig = nullptr;
        EXPECT_EQ(text(settings.folder), c.folder) << c.settings;
        // Only the last extension is taken off the executable's name: "My.Tool.exe" gives
        // "My.Tool".
        EXPECT_EQ(text(settings.baseName), "My.Tool") << c.settings;
        EXPECT_EQ(settings.fileSize, c.size) << c.settings;
        EXPECT_EQ(settings.fileCount, c.count) << c.settings;
        std::string reported = text(problems);
        // One line per bad setting. A bad value keeps its default while the good settings still
        // apply: "log_size 12" is below 1024 and gives one problem, yet log_files 2 is taken.
        EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), c.problems) << reported;
        if (c.problems > 0) {
            EXPECT_NE(reported.find("log_"), std::string::npos) << "names the setting: " << reported;
        }
    }
    removeEnvironment("WYR_LOG_TEST");
}

TEST(RotatingLog, FileNamesByAge)
{
    FakeFiles files;
    RotatingLog log(files, settingsOf(1024, 12));
    // Age 0 is the file being written; older files carry their age between "output" and "log".
    EXPECT_EQ(text(log.filePath(0)), "logs/app.output.log");
    EXPECT_EQ(text(log.filePath(1)), "logs/app.output.1.log");
    EXPECT_EQ(text(log.filePath(11)), "logs/app.output.11.log");
}

TEST(RotatingLog, KeepsTheNewestLinesInFullFilesOfWholeLines)
{
    // Written a line at a time, or all at once as a program in a hurry fills the pipe; lines
    // that fill a file exactly, and lines that miss that by a byte.
    struct Case {
        uint64_t fileSize;
        int32_t fileCount;
        size_t lineWidth;
        int lines;
        bool atOnce;
    };
    const Case cases[] = {
        {1024, 5, 100, 200, false}, {1024, 2, 1024, 10, false}, {4096, 3, 37, 1000, false},
        {2048, 1, 64, 100, false},  {1024, 4, 100, 7, false},   {2000, 3, 100, 50, false},
        {2000, 3, 100, 50, true},   {1024, 3, 25, 200, true},   {4096, 3, 37, 1000, true},
    };
    for (const Case& c : cases) {
        FakeFiles files;
        RotatingLog log(files, settingsOf(c.fileSize, c.fileCount));
        std::string all;
        for (int number = 0; number < c.lines; ++number) {
            all += line(number, c.lineWidth);
            if (!c.atOnce)
                write(log, line(number, c.lineWidth));
        }
        if (c.atOnce)
            write(log, all);
        SCOPED_TRACE("file size " + std::to_string(c.fileSize) + ", " + std::to_string(c.fileCount) +
                     " files, lines of " + std::to_string(c.lineWidth) + (c.atOnce ? ", at once" : ""));
        // For 2000-byte files and 100-byte lines, 20 lines fit a file, so 50 lines need (50 + 19)
        // / 20 = 3 files. For 200 lines of 100 in 1024-byte files, 20 files would be needed,
        // capped at the 5 kept.
        size_t linesPerFile = c.fileSize / c.lineWidth;
        size_t usedFiles = (static_cast<size_t>(c.lines) + linesPerFile - 1) / linesPerFile;
        // Checked before kept(), which adds empty entries for missing ages.
        EXPECT_EQ(files.files.size(), std::min<size_t>(usedFiles, static_cast<size_t>(c.fileCount)));
        for (int32_t age = 0; age < c.fileCount; ++age) {
            auto found = files.files.find(text(log.filePath(age)));
            if (found == files.files.end())
                continue;
            const std::string& content = found->second;
            EXPECT_LE(content.size(), c.fileSize) << "file " << age;
            EXPECT_EQ(content.size() % c.lineWidth, 0u) << "file " << age << " holds whole lines";
            // An older file was closed because the next line would not fit.
            if (age > 0) {
                // A closed file had less room left than one line. With 1024-byte files and
                // 100-byte lines, a file closes at 1000 bytes because 1100 would pass the limit.
                EXPECT_GT(content.size() + c.lineWidth, c.fileSize) << "file " << age;
            }
        }
        std::string joined = kept(files, log, c.fileCount);
        ASSERT_LE(joined.size(), all.size());
        // What is kept must be the tail of all output, with nothing reordered or repeated.
        EXPECT_EQ(joined, all.substr(all.size() - joined.size())) << "the newest output, in order";
        EXPECT_EQ(log.droppedLines(), 0u);
    }
}

TEST(RotatingLog, LineLongerThanAFileIsCutAtTheFileSize)
{
    FakeFiles files;
    RotatingLog log(files, settingsOf(1024, 5));
    write(log, "before\n");
    std::string longLine(2500, 'y');
    longLine += "\n";
    write(log, longLine);
    write(log, "after\n");
    // The 2501-byte line takes three files: 1024, 1024 and 453 bytes. "before" moves back to age 3
    // and the last piece shares age 0 with "after", so 4 of the 5 allowed files exist.
    EXPECT_EQ(files.files[text(log.filePath(3))], "before\n");
    EXPECT_EQ(files.files[text(log.filePath(2))], longLine.substr(0, 1024));
    EXPECT_EQ(files.files[text(log.filePath(1))], longLine.substr(1024, 1024));
    // The last piece is a file's start like any line, and the next line fits after it.
    EXPECT_EQ(files.files[text(log.filePath(0))], longLine.substr(2048) + "after\n");
    EXPECT_EQ(files.files.size(), 4u);
}

TEST(RotatingLog, ContinuesAnEarlierFileUntilItIsFull)
{
    FakeFiles files;
    std::string earlier(1000, 'e');
    earlier += "\n";
    files.files["logs/app.output.log"] = earlier;
    RotatingLog log(files, settingsOf(1024, 3));
    // The earlier 1001 bytes plus these 6 still fit in 1024, so the file is continued.
    write(log, "short\n");
    EXPECT_EQ(files.files["logs/app.output.log"], earlier + "short\n");
    // 1007 + 30 passes 1024, so the old file moves to age 1 and the line starts a new one.
    write(log, line(1, 30));
    EXPECT_EQ(files.files["logs/app.output.1.log"], earlier + "short\n");
    EXPECT_EQ(files.files["logs/app.output.log"], line(1, 30));
}

TEST(RotatingLog, CreatesAMissingFolder)
{
    FakeFiles files;
    files.folderExists = false;
    RotatingLog log(files, settingsOf(1024, 3));
    write(log, "first\n");
    EXPECT_EQ(files.files["logs/app.output.log"], "first\n");
}

TEST(RotatingLog, FullDiskDropsAndCountsLinesThenSaysSo)
{
    FakeFiles files;
    RotatingLog log(files, settingsOf(1 << 20, 3));
    // Guards the count check below: a note that did not hold its number could not tell 4 from 3.
    ASSERT_NE(droppedNote(4).find('4'), std::string::npos) << "the note gives the number: " << droppedNote(4);
    write(log, "kept 1\n");
    // Room for part of the next line only: its end and the lines after it are lost.
    files.space = 4;
    // Only "half" fits; the rest of that line and all of "lost 2" are lost.
    write(log, "half lost\nlost 2\n");
    write(log, "lost 3 ");
    files.space = SIZE_MAX;
    // A line lost in part stays lost to its end, even when the room comes back meanwhile.
    write(log, "continued\n");
    files.space = 0;
    write(log, "lost 4\n");
    // The four lost lines are "half lost", "lost 2", "lost 3 continued" and "lost 4".
    EXPECT_EQ(log.droppedLines(), 4u);
    files.space = SIZE_MAX;
    write(log, "kept 2\n");
    // Once there is room the note is written and the count goes back to 0.
    EXPECT_EQ(log.droppedLines(), 0u);
    // The cut line is closed with its newline before the note, so the note stands on a line of its
    // own.
    EXPECT_EQ(files.files["logs/app.output.log"], "kept 1\nhalf\n" + droppedNote(4) + "kept 2\n");

    // Lines lost before the log (a queue that overflowed) are noted at once when there is room.
    log.addDropped(3);
    // With room, the note for lines lost earlier is written at once, before any output.
    EXPECT_EQ(log.droppedLines(), 0u);
    files.space = 0;
    log.addDropped(2);
    write(log, "lost 5\n");
    // The 2 lines reported while the disk was full and the 1 lost here add up to one note of 3.
    EXPECT_EQ(log.droppedLines(), 3u);
    files.space = SIZE_MAX;
    write(log, "kept 3\n");
    EXPECT_EQ(files.files["logs/app.output.log"],
              "kept 1\nhalf\n" + droppedNote(4) + "kept 2\n" + droppedNote(3) + droppedNote(3) + "kept 3\n");
}
