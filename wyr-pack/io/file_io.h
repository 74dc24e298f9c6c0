// Whole-file reads and the output file that appears at its name only once it is complete.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <filesystem>
#include <string>
#include <vector>

#include "wyr-pack/io/byte_source.h"

// File names stay narrow texts as the command line hands them over: in the ANSI code page on
// Windows, the locale's bytes elsewhere. These two are the only way between them and the file
// system library, whose own narrow conversion on Windows follows neither.
std::filesystem::path nativePath(const std::string& name);
std::string narrowName(const std::filesystem::path& path);

// False, with the reason, when 'path' is not a regular file that can be read in full.
bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason);

// True when both names lead to one existing file.
bool sameFile(const std::string& first, const std::string& second);

// False, with the reason, when an existing 'target' must not be replaced: a file that nobody
// may write (a rename would replace it all the same), or one this user may not write.
bool mayReplace(const std::string& target, std::string& reason);

// A file read in pieces at any offset, such as a jar whose entries are copied one by one.
class InputFile : public ByteSource {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() override;

    // False, with the reason, when 'path' is not a regular file that can be opened. Closes the
    // file opened before.
    bool open(const std::string& path, std::string& reason);
    uint64_t size() const override { return length; }
    bool read(uint64_t offset, size_t count, uint8_t* out) override;
    // The system's reason, or where the file ended.
    std::string readProblem() const override { return lastReadProblem; }

private:
    FILE* stream = nullptr;
    uint64_t length = 0;
    std::string lastReadProblem;
};

// Written beside its target under a temporary name and renamed over it by commit(); removed
// by the destructor when it was not committed.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Creates the temporary file; a name that exists already is never reused.
    bool create(const std::string& target, std::string& reason);
    bool write(const uint8_t* bytes, size_t count, std::string& reason);
    bool write(const std::vector<uint8_t>& bytes, std::string& reason)
    {
        return write(bytes.data(), bytes.size(), reason);
    }
    // Overwrites bytes written before, such as a checksum known only at the end.
    bool patch(uint64_t offset, const uint8_t* bytes, size_t count, std::string& reason);
    // Flushes and closes the file, gives it 'permissions' and moves it to the target's name.
    bool commit(std::filesystem::perms permissions, std::string& reason);

private:
    void discard();

    FILE* stream = nullptr;
    std::string temporary;
    std::string target;
};
