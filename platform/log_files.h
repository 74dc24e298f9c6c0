// The files a log is written to: the operations its rotation needs, and the system's real ones.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/handle.h"

// The file operations the rotation needs; the platform supplies the real files, tests a fake.
class LogFiles {
public:
    virtual ~LogFiles() = default;
    // Opens 'path' for appending, creating it, and gives its present size; false when it cannot.
    [[nodiscard]] virtual bool openForAppend(const char* path, uint64_t& size) = 0;
    // Appends to the open file; the number of bytes that reached it.
    virtual size_t append(const char* bytes, size_t count) = 0;
    virtual void closeFile() = 0;
    // Each ignores a missing file.
    virtual void removeFile(const char* path) = 0;
    virtual void renameFile(const char* from, const char* to) = 0;
    // Creates the folder and any missing folders above it.
    virtual void createFolder(const char* path) = 0;
};

// An open log file as the platform keeps it, a descriptor or a handle, closed by the platform's own call.
struct LogFileTraits {
    using Type = intptr_t;
    static Type empty() { return -1; }
    static void close(Type file);
};

// The system's files; one file open at a time, closed at the latest by the destructor.
class SystemLogFiles final : public LogFiles {
public:
    SystemLogFiles() = default;
    SystemLogFiles(const SystemLogFiles&) = delete;
    SystemLogFiles& operator=(const SystemLogFiles&) = delete;

    [[nodiscard]] bool openForAppend(const char* path, uint64_t& size) override;
    size_t append(const char* bytes, size_t count) override;
    void closeFile() override;
    void removeFile(const char* path) override;
    void renameFile(const char* from, const char* to) override;
    void createFolder(const char* path) override;

private:
    ScopedHandle<LogFileTraits> file;
};
