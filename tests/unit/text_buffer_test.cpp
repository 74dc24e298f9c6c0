// The text family's growth rule, substrings, comparison, conversion and packed list.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "platform/text_conversion.h"
#include "text/text_buffer.h"

namespace {

std::string text(const TextBuffer& buffer) { return std::string(buffer.chars, static_cast<size_t>(buffer.length)); }

} // namespace

// Both the default form and a null source with length -1 already own eight characters with a zero
// at the start, so chars can be read as a C string without a check.
TEST(TextBuffer, EmptyFormsHoldEightCharactersAndAZero)
{
    TextBuffer plain;
    TextBuffer fromNull(nullptr, -1);
    for (TextBuffer* buffer : {&plain, &fromNull}) {
        EXPECT_EQ(buffer->length, 0);
        EXPECT_EQ(buffer->capacity, 8);
        EXPECT_EQ(buffer->chars[0], 0);
    }
}

// The raw rule (ByteArray) and the text rule (TextBuffer) are held to fixed capacities. Under the
// raw rule a request of zero keeps no storage at all. Under the text rule the zero stands at
// chars[request], so a request of 8 already needs more than 8.
TEST(TextBuffer, GrowthRuleCapacities)
{
    // textRule picks TextBuffer or ByteArray. from is a length the raw array is first grown to, so
    // a case can start from storage that already exists; the text rule ignores it.
    struct Case {
        bool textRule;
        int32_t from;
        int32_t request;
        int32_t capacity;
    };
    const Case cases[] = {
        {false, 0, 0, 0},   {false, 0, 1, 8},     {false, 0, 8, 8},    {false, 0, 9, 16},
        {false, 0, 17, 24}, {false, 0, 100, 104}, {false, 16, 40, 48}, {true, 0, 7, 8},
        {true, 0, 8, 16},   {true, 0, 16, 24},    {true, 0, 100, 112}, {true, 0, 1024, 1032},
    };
    for (const Case& c : cases) {
        if (c.textRule) {
            TextBuffer buffer;
            EXPECT_TRUE(buffer.SetLength(c.request));
            EXPECT_EQ(buffer.capacity, c.capacity) << "text rule, request " << c.request;
            EXPECT_EQ(buffer.chars[c.request], 0);
        } else {
            // Starts without storage, which is what the {false, 0, 0, 0} case relies on.
            ByteArray bytes(nullptr, 0);
            if (c.from > 0) {
                EXPECT_TRUE(bytes.SetLength(c.from));
            }
            EXPECT_TRUE(bytes.SetLength(c.request));
            EXPECT_EQ(bytes.capacity, c.capacity) << "raw rule, from " << c.from << " request " << c.request;
            // Storage exists exactly when the capacity is nonzero.
            EXPECT_EQ(bytes.chars == nullptr, c.capacity == 0);
        }
    }
}

// Each change of capacity is logged as "length>capacity". After the 8th character the zero no
// longer fits in 8, so the capacity goes to 16. It doubles again at 16 and 32 and never changes
// between those points.
TEST(TextBuffer, AppendingOneByOneReallocatesAtEightSixteenThirtyTwo)
{
    TextBuffer buffer;
    std::string seen;
    int32_t last = buffer.capacity;
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(buffer.Append("x", 1));
        // A changed capacity is the only sign of a reallocation that this test reads.
        if (buffer.capacity != last) {
            seen += std::to_string(buffer.length) + ">" + std::to_string(buffer.capacity) + " ";
            last = buffer.capacity;
        }
    }
    EXPECT_EQ(seen, "8>16 16>32 32>64 ");
}

// Shrinking never reallocates. The zero is written at index 3, so CStr ends there.
TEST(TextBuffer, ShorterLengthKeepsStorageAndMovesTheZero)
{
    TextBuffer buffer("abcdefghijkl");
    int32_t capacity = buffer.capacity;
    EXPECT_TRUE(buffer.SetLength(3));
    EXPECT_EQ(buffer.capacity, capacity);
    EXPECT_STREQ(buffer.CStr(), "abc");
}

// The same table drives all three types. A count at or past the length (12, 13) or a negative
// count leaves the text whole, and strlen(left) gives the expected length in every case.
TEST(TextBuffer, TruncateOnlyShortensAndKeepsTheZero)
{
    struct Case {
        int32_t count;
        const char* left;
    };
    const Case cases[] = {{3, "abc"},          {0, ""}, {11, "abcdefghijk"}, {12, "abcdefghijkl"}, {13, "abcdefghijkl"},
                          {-1, "abcdefghijkl"}};
    for (const Case& c : cases) {
        TextBuffer buffer("abcdefghijkl");
        int32_t capacity = buffer.capacity;
        buffer.Truncate(c.count);
        EXPECT_EQ(buffer.capacity, capacity) << "count " << c.count;
        EXPECT_EQ(buffer.length, static_cast<int32_t>(strlen(c.left))) << "count " << c.count;
        // The zero stands at the new end without CStr rewriting it.
        EXPECT_STREQ(buffer.chars, c.left) << "count " << c.count;

        // ByteArray keeps no terminator, so only the first length bytes are compared.
        ByteArray bytes("abcdefghijkl", 12);
        bytes.Truncate(c.count);
        EXPECT_EQ(bytes.length, static_cast<int32_t>(strlen(c.left))) << "raw, count " << c.count;
        EXPECT_EQ(memcmp(bytes.chars, "abcdefghijkl", static_cast<size_t>(bytes.length)), 0);

        // Twelve ints give the IntArray the same length as the text, so the same expected lengths
        // apply.
        IntArray values;
        for (int32_t value = 0; value < 12; ++value)
            ASSERT_TRUE(values.Append(value));
        values.Truncate(c.count);
        EXPECT_EQ(values.length, static_cast<int32_t>(strlen(c.left))) << "ints, count " << c.count;
    }
    // An empty text without storage stays so.
    ByteArray none;
    // Truncating an array without storage must not allocate any.
    none.Truncate(0);
    EXPECT_EQ(none.chars, nullptr);
}

// Clear sets the count and the block's length to zero. The next Add then writes from the start of
// the block, so Item(0) is the new text.
TEST(TextList, ClearKeepsStorageForTheNextTexts)
{
    TextList list;
    ASSERT_TRUE(list.Add("one"));
    ASSERT_TRUE(list.Add("two"));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.block.length, 0);
    ASSERT_TRUE(list.Add("three"));
    EXPECT_STREQ(list.Item(0), "three");
}

// Counts past the end are clamped to what exists, and Mid from past the end is empty. An empty
// result still has the eight-character storage of an empty TextBuffer.
TEST(TextBuffer, Substrings)
{
    TextBuffer empty;
    TextBuffer abc("abc");
    EXPECT_EQ(text(empty.Right(1)), "");
    EXPECT_EQ(text(abc.Right(5)), "abc");
    EXPECT_EQ(text(abc.Right(1)), "c");
    EXPECT_EQ(text(abc.Mid(5)), "");
    EXPECT_EQ(text(abc.Mid(1, 10)), "bc");
    EXPECT_EQ(text(abc.Mid(1, 1)), "b");
    EXPECT_EQ(text(abc.Left(0)), "");
    EXPECT_EQ(text(abc.Left(2)), "ab");
    EXPECT_GE(abc.Mid(5).capacity, 8);
}

// Delete at the end (6) changes nothing, and Delete(2, 10) is cut back to the end. InsertGap(1, 2)
// moves "d" right by two and returns the two free slots at position 1.
TEST(TextBuffer, DeleteAndInsertGap)
{
    TextBuffer buffer("abcdef");
    buffer.Delete(6, 2);
    EXPECT_EQ(text(buffer), "abcdef");
    buffer.Delete(1, 2);
    EXPECT_EQ(text(buffer), "adef");
    buffer.Delete(2, 10);
    EXPECT_EQ(text(buffer), "ad");
    char* gap = buffer.InsertGap(1, 2);
    gap[0] = 'x';
    gap[1] = 'y';
    EXPECT_EQ(text(buffer), "axyd");
    // The zero follows the new end after the gap is inserted.
    EXPECT_EQ(buffer.chars[buffer.length], 0);
}

TEST(TextBuffer, NegativeCountsAndPositionsChangeNothing)
{
    // Before they were refused, a negative length wrote the terminator in front of the storage.
    TextBuffer buffer("abc");
    ByteArray bytes("abc", 3);
    const uint16_t units[] = {'a', 'b', 'c', 0};
    WideTextBuffer wide(units);
    IntArray values;
    EXPECT_TRUE(values.Append(7));
    EXPECT_FALSE(buffer.SetLength(-1));
    EXPECT_FALSE(buffer.Append("x", -1));
    EXPECT_FALSE(buffer.Append("x", -2));
    EXPECT_EQ(buffer.InsertGap(-1, 1), nullptr);
    // A gap at position 4 of a three-character text is refused the same way as a negative
    // position.
    EXPECT_EQ(buffer.InsertGap(4, 1), nullptr);
    EXPECT_EQ(buffer.InsertGap(1, -1), nullptr);
    buffer.Delete(-1, 1);
    buffer.Delete(1, -1);
    EXPECT_FALSE(bytes.SetLength(-3));
    EXPECT_FALSE(bytes.Append("x", -1));
    EXPECT_FALSE(wide.SetLength(-1));
    EXPECT_FALSE(wide.Append(wide.chars, -1));
    EXPECT_FALSE(values.SetLength(-1));
    EXPECT_EQ(values.InsertGap(0, -1), nullptr);
    // After all the refused calls, each object keeps its length and its terminator.
    EXPECT_EQ(text(buffer), "abc");
    EXPECT_EQ(buffer.chars[3], 0);
    EXPECT_EQ(bytes.length, 3);
    EXPECT_EQ(wide.length, 3);
    EXPECT_EQ(wide.chars[3], 0);
    EXPECT_EQ(values.length, 1);
    // Substrings of a negative size are empty rather than reaching outside the text.
    EXPECT_EQ(text(buffer.Left(-1)), "");
    EXPECT_EQ(text(buffer.Right(-1)), "");
    EXPECT_EQ(text(buffer.Mid(-1)), "");
}

// Compare orders like strcmp: a prefix sorts first, and an empty text equals null. Concat takes a
// buffer or plain text on either side. A null side adds nothing, and TextView("xy", 1) adds only
// "x".
TEST(TextBuffer, CompareAndConcat)
{
    TextBuffer abc("abc");
    EXPECT_EQ(abc.Compare("abc"), 0);
    EXPECT_EQ(TextBuffer().Compare(nullptr), 0);
    EXPECT_LT(TextBuffer("ab").Compare("abc"), 0);
    EXPECT_GT(abc.Compare("ab"), 0);
    EXPECT_EQ(text(Concat(abc, "de")), "abcde");
    EXPECT_EQ(text(Concat("de", abc)), "deabc");
    EXPECT_EQ(text(Concat(abc, nullptr)), "abc");
    EXPECT_EQ(text(Concat(TextView("xy", 1), abc)), "xabc");
}

// Every character of the set is found, and an empty set contains nothing.
TEST(TextBuffer, ContainsChar)
{
    for (char c : std::string("csie"))
        EXPECT_TRUE(ContainsChar("csie", c));
    EXPECT_FALSE(ContainsChar("csie", 'x'));
    EXPECT_FALSE(ContainsChar("", 'c'));
}

// A conversion replaces the old contents ("keep"). A count of 0 empties the target, a count of 2
// copies "hi", and -1 measures the source including its zero, which gives a length of 3.
TEST(TextBuffer, CodePageConversion)
{
    TextBuffer narrow("keep");
    const uint16_t units[] = {'h', 'i', 0};
    assignFromWide(narrow, units, 0);
    EXPECT_EQ(narrow.length, 0);
    assignFromWide(narrow, units, 2);
    EXPECT_EQ(text(narrow), "hi");
    assignFromWide(narrow, units, -1);
    EXPECT_EQ(narrow.length, 3) << "a measured source counts its terminator";

    WideTextBuffer wide;
    // "abc" measured with -1 gives four units, the last one being the zero.
    assignFromNarrow(wide, "abc", -1);
    EXPECT_EQ(wide.length, 4);
    EXPECT_EQ(wide.chars[0], 'a');
    EXPECT_EQ(wide.chars[3], 0);
    // A null source gives an empty text.
    assignFromNarrow(wide, nullptr, -1);
    EXPECT_EQ(wide.length, 0);
}

// block holds each text with its zero, back to back: "a\0" at 0, "\0" at 2 and "bc\0" at 3, six
// characters in all. values holds the start offsets and is null until the first Add.
TEST(TextList, PacksTextsWithOffsets)
{
    TextList list;
    EXPECT_EQ(list.values, nullptr);
    EXPECT_TRUE(list.Add("a"));
    EXPECT_TRUE(list.Add(""));
    EXPECT_TRUE(list.Add("bc"));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.block.length, 6);
    EXPECT_EQ(list.values[0], 0);
    EXPECT_EQ(list.values[1], 2);
    EXPECT_EQ(list.values[2], 3);
    EXPECT_STREQ(list.Item(2), "bc");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_GT(list.block.capacity, 0);
}

// Equality ignoring case also requires equal length. The prefix check compares 6 characters, so a
// text shorter than that ("opt") fails.
TEST(TextCompare, IgnoringCase)
{
    EXPECT_TRUE(equalsIgnoringCase("/TEST", "/test"));
    EXPECT_FALSE(equalsIgnoringCase("/tests", "/test"));
    EXPECT_TRUE(startsWithIgnoringCase("OPTION -x", "option", 6));
    EXPECT_FALSE(startsWithIgnoringCase("opt", "option", 6));
}
