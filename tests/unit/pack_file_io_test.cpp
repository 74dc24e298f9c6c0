// wyr-pack's input files: a read that fails says why, where the file ended or the system's reason.
// SPDX-License-Identifier: Apache-2.0
#include <stdio.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "wyr-pack/io/file_io.h"

TEST(PackFileIo, AFailedReadSaysWhereTheFileEnded)
{
    std::string folder = makeScratchFolder("wyr-file-io");
    std::string path = folder + "input.bin";
    FILE* out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // Larger than the C library's buffer, which its first seek may fill from the file's end.
    std::vector<uint8_t> bytes(1 << 20, 7);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    fclose(out);

    std::string reason;
    {
        InputFile file;
        ASSERT_TRUE(file.open(path, reason)) << reason;
        std::vector<uint8_t> read(bytes.size());
        EXPECT_FALSE(file.read(bytes.size() - 10, 20, read.data()));
        EXPECT_EQ(file.readProblem(), "byte 1048586 lies past its end at 1048576");
        // The file shrinks under the open reader, as another program may cut it.
        std::filesystem::resize_file(path, 10);
        EXPECT_FALSE(file.read(0, read.size(), read.data()));
        EXPECT_EQ(file.readProblem(), "it ends at byte 10, shorter than the 1048576 bytes it had when opened");
    }
    std::vector<uint8_t> whole;
    EXPECT_FALSE(readFileBytes(folder, whole, reason));
    EXPECT_EQ(reason, "not a regular file");
    removeScratchFolder(folder);
}
