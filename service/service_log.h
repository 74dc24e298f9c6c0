// A Windows service's captured output: its log settings, the rotation of the log files, and the lines lost on the way.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "config/setting_values.h"
#include "platform/log_files.h"
#include "text/text_buffer.h"

struct LogSettings {
    // Ends in a separator.
    TextBuffer folder;
    // The newest file is folder + baseName + ".log", older ones ".1.log", ".2.log" and so on.
    TextBuffer baseName;
    uint64_t fileSize = defaultLogSize;
    int32_t fileCount = defaultLogFiles;
};

// The settings log_folder, log_size and log_files, and the executable's name for the files. A
// relative or missing folder is taken from the executable's folder; a value that does not parse
// leaves the default and is named in 'problems', one message line each.
LogSettings readLogSettings(TextBuffer& problems);

// Writes output into the newest log file and rotates by size. Lines that cannot be written are
// counted, and a note with their number is written as soon as a write succeeds again.
class RotatingLog {
public:
    RotatingLog(LogFiles& logFiles, const LogSettings& settings);
    RotatingLog(const RotatingLog&) = delete;
    RotatingLog& operator=(const RotatingLog&) = delete;
    ~RotatingLog();

    // Bytes as the program wrote them. A line starts a new file when it does not fit into the
    // present one, and one longer than a whole file is cut at the file size.
    void write(const char* bytes, size_t count);
    // Lines that were lost before they reached the log; the note says so when it can.
    void addDropped(uint64_t lines);
    // Lines lost and not yet noted in the log.
    uint64_t droppedLines() const { return dropped; }

    // The path of file 'age': 0 the newest, fileCount - 1 the oldest.
    TextBuffer filePath(int32_t age) const;

private:
    bool ensureOpen();
    void rotate();
    // Opens the newest file, rotating first when 'count' more bytes would not fit into it.
    bool makeRoom(size_t count);
    // Appends to the open file and keeps its size; the number of bytes that reached it.
    size_t append(const char* bytes, size_t count);
    // Writes 'count' bytes into the room made for them; false when they did not all reach the file.
    bool place(const char* bytes, size_t count);
    bool writeNote();
    // Counts the lines of bytes that did not reach the file, a line lost in part once.
    void lose(const char* bytes, size_t count);

    LogFiles& files;
    TextBuffer folder;
    TextBuffer baseName;
    uint64_t fileSize;
    int32_t fileCount;
    bool open = false;
    uint64_t size = 0;
    uint64_t dropped = 0;
    // Whether the file ends at a line break, and whether the incoming line lost a part already.
    bool atLineStart = true;
    bool lineLost = false;
};

// Service mode: sends standard output and error to the log where the platform keeps no
// output of services (Windows); elsewhere nothing changes.
void startServiceLog();
