// The rules of a service's log: its settings, file names, rotation by size, and accounting for lost lines.
// SPDX-License-Identifier: Apache-2.0
#include "service/service_log.h"

#include <stdio.h>
#include <string.h>

#include "config/launch_config.h"
#include "platform/messages.h"
#include "platform/output_capture.h"
#include "platform/paths.h"
#include "text/lines.h"
#include "text/whole_numbers.h"

namespace {

TextBuffer decimalText(uint64_t value)
{
    char digits[24];
    int position = sizeof(digits) - 1;
    digits[position] = 0;
    do {
        digits[--position] = static_cast<char>('0' + divideWholeNumber(value, 10));
    } while (value != 0);
    return TextBuffer(digits + position);
}

// The executable's file name without its folder and without ".exe".
TextBuffer executableBaseName(const TextBuffer& exePath)
{
    int32_t start = exePath.length;
    while (start > 0 && !isFolderSeparator(exePath.chars[start - 1]))
        --start;
    TextBuffer name = exePath.Mid(start);
    if (name.length > 4 && equalsIgnoringCase(name.CStr() + name.length - 4, ".exe"))
        name.Truncate(name.length - 4);
    return name;
}

void noteInvalidSetting(TextBuffer& problems, const char* key, const char* value)
{
    TextBuffer line;
    formatText(line, loadMessageText(MessageLogSettingInvalid).CStr(), key, value);
    // Added whole or not at all, so that the next note starts on a line of its own.
    int32_t before = problems.length;
    if (!AppendTexts(problems, line, "\n"))
        problems.Truncate(before);
}

} // namespace

LogSettings readLogSettings(TextBuffer& problems)
{
    LogSettings settings;
    TextBuffer folder = folderSetting(SettingsKey::logFolder);
    // Without a whole place for the files there is no base name, and no file is written.
    if (!settings.baseName.Append(executableBaseName(theLaunchConfig->exePath)) ||
        !settings.folder.Append(folder.length == 0 ? ExeDirectory : folder) ||
        (settings.folder.length > 0 && !isFolderSeparator(settings.folder.chars[settings.folder.length - 1]) &&
         !settings.folder.Append(&folderSeparator, 1)))
        settings.baseName.Truncate(0);

    TextBuffer size = theLaunchConfig->settingValue(SettingsKey::logSize);
    if (size.length > 0 && !parseLogSize(size.CStr(), settings.fileSize))
        noteInvalidSetting(problems, settingsKeyName(SettingsKey::logSize), size.CStr());
    TextBuffer count = theLaunchConfig->settingValue(SettingsKey::logFiles);
    if (count.length > 0 && !parseLogFileCount(count.CStr(), settings.fileCount))
        noteInvalidSetting(problems, settingsKeyName(SettingsKey::logFiles), count.CStr());
    return settings;
}

RotatingLog::RotatingLog(LogFiles& logFiles, const LogSettings& settings)
    : files(logFiles),
      folder(settings.folder),
      baseName(settings.baseName),
      fileSize(settings.fileSize),
      fileCount(settings.fileCount)
{
}

RotatingLog::~RotatingLog()
{
    if (open)
        files.closeFile();
}

TextBuffer RotatingLog::filePath(int32_t age) const
{
    // ".output" keeps the log clear of a NAME.log the program may write beside itself, as
    // services often do.
    // Empty, which no file opens under, when the name cannot be stored whole.
    if (baseName.length == 0)
        return TextBuffer();
    TextBuffer path = Concat(folder, baseName.chars);
    if (!path.Append(".output", 7) || (age > 0 && !AppendTexts(path, ".", decimalText(static_cast<uint64_t>(age)))) ||
        !path.Append(".log", 4))
        return TextBuffer();
    return path;
}

bool RotatingLog::ensureOpen()
{
    if (open)
        return true;
    TextBuffer path = filePath(0);
    if (!files.openForAppend(path.chars, size)) {
        // The folder may not exist yet, or may have been taken away since.
        files.createFolder(folder.chars);
        if (!files.openForAppend(path.chars, size))
            return false;
    }
    open = true;
    // A file continued from an earlier run is taken to end its last line.
    atLineStart = true;
    return true;
}

void RotatingLog::rotate()
{
    files.closeFile();
    open = false;
    files.removeFile(filePath(fileCount - 1).chars);
    for (int32_t age = fileCount - 1; age > 0; --age)
        files.renameFile(filePath(age - 1).chars, filePath(age).chars);
}

bool RotatingLog::makeRoom(size_t count)
{
    if (!ensureOpen())
        return false;
    if (size == 0 || size + count <= fileSize)
        return true;
    rotate();
    return ensureOpen();
}

size_t RotatingLog::append(const char* bytes, size_t count)
{
    size_t written = files.append(bytes, count);
    size += written;
    if (written > 0)
        atLineStart = bytes[written - 1] == '\n';
    return written;
}

bool RotatingLog::place(const char* bytes, size_t count) { return makeRoom(count) && append(bytes, count) == count; }

bool RotatingLog::writeNote()
{
    TextBuffer message;
    TextBuffer count = decimalText(dropped);
    formatText(message, loadMessageText(MessageLogLinesDropped).CStr(), count.CStr());
    // The note is a line of its own, also after a line that lost its end.
    TextBuffer note = Concat(atLineStart ? "" : "\n", message);
    if (!note.Append("\n", 1))
        return false;
    if (!place(note.chars, static_cast<size_t>(note.length)))
        return false;
    dropped = 0;
    return true;
}

void RotatingLog::lose(const char* bytes, size_t count) { countLostLines(bytes, count, dropped, lineLost); }

void RotatingLog::write(const char* bytes, size_t count)
{
    size_t start = 0;
    while (start < count) {
        size_t line = lineLength(bytes + start, count - start);
        // The rest of a line that lost a part is lost with it; a line that follows a loss waits
        // for the note, so that the log keeps the order in which things happened.
        if (lineLost || (dropped > 0 && !writeNote())) {
            lose(bytes + start, line);
            start += line;
            continue;
        }
        // A line longer than a whole file goes in pieces of the file size, each filling a file.
        size_t run = line < fileSize ? line : static_cast<size_t>(fileSize);
        if (!makeRoom(run)) {
            lose(bytes + start, run);
            start += run;
            continue;
        }
        // The lines that follow go along in the same write as far as they fit.
        while (start + run < count) {
            size_t next = lineLength(bytes + start + run, count - start - run);
            if (size + run + next > fileSize)
                break;
            run += next;
        }
        size_t written = append(bytes + start, run);
        lose(bytes + start + written, run - written);
        start += run;
    }
}

void RotatingLog::addDropped(uint64_t lines)
{
    dropped += lines;
    if (dropped > 0)
        writeNote();
}

namespace {

// The log that captured output goes to; it lives until the process ends, as the capture does.
class ServiceOutputLog : public CapturedOutputSink {
public:
    explicit ServiceOutputLog(const LogSettings& settings) : log(files, settings) {}

    void write(const char* bytes, size_t count) override { log.write(bytes, count); }
    void addDropped(uint64_t lines) override { log.addDropped(lines); }

private:
    SystemLogFiles files;
    RotatingLog log;
};

// The capture's threads write into it until the very end of the process, after any destructor
// of static storage could have run: it is made once and kept for the process's life.
ServiceOutputLog* theServiceOutputLog = nullptr;

} // namespace

void startServiceLog()
{
    TextBuffer problems;
    LogSettings settings = readLogSettings(problems);
    if (theServiceOutputLog == nullptr)
        theServiceOutputLog = new ServiceOutputLog(settings);
    if (!startOutputCapture(*theServiceOutputLog))
        return;
    if (problems.length > 0) {
        printf("%s", problems.CStr());
        fflush(stdout);
    }
}
