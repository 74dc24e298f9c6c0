// The queue of captured output: bounded, whole lines kept, lines dropped and counted until it is emptied.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "platform/output_queue.h"

TEST(OutputQueue, BoundedQueueDropsWholeLinesUntilEmptied)
{
    OutputQueue queue(32);
    ByteArray taken;
    queue.put("0123456789\n", 11);
    queue.put("abcdefghij\nABCDEFGHIJ\nklmno", 27);
    // Of the second piece only its first line fits; the rest is two lines, one unfinished.
    // After an overflow nothing is taken until the queue is emptied, though it would fit.
    queue.put("pqrst\nfits\nunfinished", 22);
    EXPECT_FALSE(queue.empty());
    EXPECT_EQ(queue.take(taken), 4u);
    EXPECT_EQ(std::string(taken.chars, static_cast<size_t>(taken.length)), "0123456789\nabcdefghij\n");
    EXPECT_TRUE(queue.empty());

    EXPECT_TRUE(taken.SetLength(0));
    // The rest of a line cut short before the take goes too, without being counted again.
    queue.put("end of the lost line", 20);
    queue.put("\nnext\n", 6);
    EXPECT_EQ(queue.take(taken), 0u);
    EXPECT_EQ(std::string(taken.chars, static_cast<size_t>(taken.length)), "next\n");

    EXPECT_TRUE(taken.SetLength(0));
    std::string longer(40, 'z');
    queue.put(longer.data(), longer.size());
    EXPECT_EQ(queue.take(taken), 1u);
    EXPECT_EQ(taken.length, 0);
}
