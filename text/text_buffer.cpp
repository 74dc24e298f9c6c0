// The text family's storage rules, string operations and code-page conversions.
// SPDX-License-Identifier: Apache-2.0
#include "text/text_buffer.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Every growable type refuses element counts above this limit, which also keeps the rounding
// step's needed + 11 below the int32_t maximum.
const int32_t largestRequest = 0x7FFFFFF0;

// The growth rule shared by every growable type. 'needed' is the element count that must
// fit: n for the raw rule, n + 1 for the text rule.
template <typename Element>
bool reserveElements(Element*& elements, int32_t& capacity, int32_t needed)
{
    // A count that already fits, shrinking included, returns at once, so the storage is kept and a
    // count of 0 on an empty array allocates nothing.
    if (needed <= capacity)
        return true;
    if (needed > largestRequest)
        return false;
    // Growth starts from at least 8 elements and doubles, capped at largestRequest; from a
    // capacity of 8, a need of 12 gets 16.
    int32_t grown = capacity < 8 ? 8 : capacity;
    if (needed > grown)
        grown = grown <= largestRequest / 2 ? grown * 2 : largestRequest;
    // When doubling still falls short, needed + 11 is rounded down to a multiple of 8, leaving at
    // least 4 spare: from 8, a need of 20 gives 31 rounded down to 24, and a need of 21 gives 32.
    if (needed > grown)
        grown = (needed + 11) - (needed + 11) % 8;
    // Where size_t is 32 bits, a large count of wide elements has no byte size: refuse it.
    if (static_cast<size_t>(grown) > SIZE_MAX / sizeof(Element))
        return false;
    // On failure realloc leaves the old block in place, so the elements and capacity are unchanged
    // and the caller's data survives.
    void* moved = realloc(elements, static_cast<size_t>(grown) * sizeof(Element));
    if (moved == nullptr)
        return false;
    elements = static_cast<Element*>(moved);
    capacity = grown;
    return true;
}

// A null text counts as empty here and in the wide form below.
int32_t measure(const char* text) { return text == nullptr ? 0 : static_cast<int32_t>(strlen(text)); }

int32_t measure(const uint16_t* units)
{
    int32_t count = 0;
    if (units != nullptr)
        while (units[count] != 0)
            ++count;
    return count;
}

// Writable, so CStr can hand it out as its non-owned result when a buffer has no storage.
char emptyText[1] = {0};

} // namespace

const TextView emptyView;

// A negative count measures up to the terminator. The field is non-const because the owning
// subclasses write through it; a view built here only points at the caller's characters.
TextView::TextView(const char* source, int32_t count)
    : chars(const_cast<char*>(source)),
      length(count < 0 ? measure(source) : count)
{
}

// Any index outside 0 to length - 1 gives the fallback, not a read.
char TextView::CharAt(int32_t index, char fallback) const
{
    return index < 0 || index >= length ? fallback : chars[index];
}

WideTextView::WideTextView(const uint16_t* source, int32_t count)
    : chars(const_cast<uint16_t*>(source)),
      length(count < 0 ? measure(source) : count)
{
}

uint16_t WideTextView::CharAt(int32_t index, uint16_t fallback) const
{
    return index < 0 || index >= length ? fallback : chars[index];
}

ByteArray::ByteArray(const char* source, int32_t count)
{
    // A constructor has no result: storage that cannot be had leaves the array empty, which
    // the caller sees in its length.
    if (count > 0)
        static_cast<void>(Append(source, count));
}

ByteArray::~ByteArray() { free(chars); }

// Bytes added by growing are not initialised; the caller fills them.
bool ByteArray::SetLength(int32_t count)
{
    if (count < 0 || !reserveElements(chars, capacity, count))
        return false;
    length = count;
    return true;
}

void ByteArray::Truncate(int32_t count)
{
    // Every level's SetLength keeps the storage it has when the count shrinks, so this one
    // cannot fail and has nothing to report.
    if (count >= 0 && count < length)
        static_cast<void>(SetLength(count));
}

bool ByteArray::Append(const char* source, int32_t count)
{
    int32_t old = length;
    // The headroom test comes before the addition, so old + count cannot overflow. SetLength is
    // virtual, so in a TextBuffer it also writes the terminator.
    if (count < 0 || count > largestRequest - old || !SetLength(old + count))
        return false;
    // The count guard keeps a null source with a zero count away from memcpy.
    if (count > 0)
        memcpy(chars + old, source, static_cast<size_t>(count));
    return true;
}

bool ByteArray::Append(const TextView& view) { return Append(view.chars, view.length); }

// The array grows first and the tail then moves right, leaving an uninitialised gap for the caller
// to fill. With length 5, position 2 and count 3, bytes 2 to 4 move to 5 to 7. A text buffer's
// terminator, already written at the new end, is beyond the moved range.
char* ByteArray::InsertGap(int32_t position, int32_t count)
{
    int32_t old = length;
    if (position < 0 || position > old || count < 0 || count > largestRequest - old || !SetLength(old + count))
        return nullptr;
    memmove(chars + position + count, chars + position, static_cast<size_t>(old - position));
    return chars + position;
}

// A start at or beyond the end does nothing, and a count reaching past the end cuts the bytes
// there. With length 10, position 3 and count 4, bytes 7 to 9 move to 3 to 5 and the length
// becomes 6.
void ByteArray::Delete(int32_t position, int32_t count)
{
    if (position < 0 || count < 0 || position >= length)
        return;
    if (count >= length - position) {
        Truncate(position);
        return;
    }
    memmove(chars + position, chars + position + count, static_cast<size_t>(length - position - count));
    Truncate(length - count);
}

// Without storage the buffer still reads as empty (CStr stands in a static empty text), and a
// copy that cannot be stored leaves it empty, which the caller sees in its length.
TextBuffer::TextBuffer() { static_cast<void>(SetLength(0)); }

TextBuffer::TextBuffer(const char* source, int32_t count)
{
    // Runs before Append, so the buffer holds a terminated empty text even when the copy cannot be
    // stored.
    static_cast<void>(SetLength(0));
    static_cast<void>(Append(source, count < 0 ? measure(source) : count));
}

TextBuffer::TextBuffer(const TextBuffer& other) : TextBuffer(other.chars, other.length) {}

// The members start null and zero, so the move assignment's free has nothing to release.
TextBuffer::TextBuffer(TextBuffer&& other) noexcept { *this = static_cast<TextBuffer&&>(other); }

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept
{
    // Without this guard a self-move would free the storage it goes on to keep.
    if (this != &other) {
        free(chars);
        chars = other.chars;
        length = other.length;
        capacity = other.capacity;
        other.chars = nullptr;
        other.length = 0;
        other.capacity = 0;
    }
    return *this;
}

// One more element is reserved for the zero. The count limit is one lower, so count + 1 stays
// within largestRequest. Shrinking also writes the zero at the new end.
bool TextBuffer::SetLength(int32_t count)
{
    if (count < 0 || count > largestRequest - 1 || !reserveElements(chars, capacity, count + 1))
        return false;
    chars[count] = 0;
    length = count;
    return true;
}

const char* TextBuffer::CStr()
{
    if (chars == nullptr)
        return emptyText;
    // Storage, once there, always has room for the terminator, so this rewrite cannot fail.
    static_cast<void>(SetLength(length));
    return chars;
}

TextBuffer TextBuffer::Left(int32_t count) const
{
    // The count is clamped to 0 to length: on a five-character buffer Left(9) copies 5 and
    // Left(-1) copies nothing.
    return TextBuffer(chars, count < 0 ? 0 : (count < length ? count : length));
}

TextBuffer TextBuffer::Mid(int32_t start, int32_t count) const
{
    // A start outside the text gives an empty buffer, and a negative or overlong count takes the
    // rest: on "abcdef", Mid(2) is "cdef" and Mid(2, 2) is "cd".
    if (start < 0 || start >= length)
        return TextBuffer();
    int32_t rest = length - start;
    return TextBuffer(chars + start, count < 0 || count > rest ? rest : count);
}

TextBuffer TextBuffer::Right(int32_t count) const
{
    int32_t taken = count < 0 ? 0 : (count < length ? count : length);
    // Copies the last 'taken' characters, clamped as Left does.
    return TextBuffer(chars + length - taken, taken);
}

int TextBuffer::Compare(const char* text) const
{
    int32_t otherLength = measure(text);
    int32_t common = length < otherLength ? length : otherLength;
    int32_t index = 0;
    while (index < common && chars[index] == text[index])
        ++index;
    // Past the common part the shorter side reads as 0, so "ab" against "abc" gives 0 - 'c', a
    // negative result. Bytes compare as signed chars, so those above 0x7F sort before ASCII.
    signed char mine = index < length ? static_cast<signed char>(chars[index]) : 0;
    signed char theirs = index < otherLength ? static_cast<signed char>(text[index]) : 0;
    return mine - theirs;
}

WideArray::~WideArray() { free(chars); }

bool WideArray::SetLength(int32_t count)
{
    if (count < 0 || !reserveElements(chars, capacity, count))
        return false;
    length = count;
    return true;
}

void WideArray::Truncate(int32_t count)
{
    if (count >= 0 && count < length)
        static_cast<void>(SetLength(count));
}

bool WideArray::Append(const uint16_t* source, int32_t count)
{
    int32_t old = length;
    if (count < 0 || count > largestRequest - old || !SetLength(old + count))
        return false;
    if (count > 0)
        memcpy(chars + old, source, static_cast<size_t>(count) * sizeof(uint16_t));
    return true;
}

WideTextBuffer::WideTextBuffer(const uint16_t* source, int32_t count)
{
    // As TextBuffer's constructor: the caller sees a copy that could not be stored as empty.
    static_cast<void>(SetLength(0));
    static_cast<void>(Append(source, count < 0 ? measure(source) : count));
}

bool WideTextBuffer::SetLength(int32_t count)
{
    if (count < 0 || count > largestRequest - 1 || !reserveElements(chars, capacity, count + 1))
        return false;
    chars[count] = 0;
    length = count;
    return true;
}

IntArray::IntArray(const int32_t* source, int32_t count)
{
    // Values are copied only when the storage was obtained; otherwise the array stays empty.
    if (count > 0 && SetLength(count))
        memcpy(values, source, static_cast<size_t>(count) * sizeof(int32_t));
}

IntArray::~IntArray() { free(values); }

bool IntArray::SetLength(int32_t count)
{
    if (count < 0 || !reserveElements(values, capacity, count))
        return false;
    length = count;
    return true;
}

void IntArray::Truncate(int32_t count)
{
    if (count >= 0 && count < length)
        static_cast<void>(SetLength(count));
}

bool IntArray::Append(int32_t value)
{
    // Checking the length first keeps length + 1 from overflowing. The value goes at length - 1,
    // the slot SetLength just added.
    if (length >= largestRequest || !SetLength(length + 1))
        return false;
    values[length - 1] = value;
    return true;
}

int32_t* IntArray::InsertGap(int32_t position, int32_t count)
{
    int32_t old = length;
    if (position < 0 || position > old || count < 0 || count > largestRequest - old || !SetLength(old + count))
        return nullptr;
    memmove(values + position + count, values + position, static_cast<size_t>(old - position) * sizeof(int32_t));
    return values + position;
}

// Unlike Truncate, gives the storage back, so the next growth allocates anew.
void IntArray::ReleaseStorage()
{
    free(values);
    values = nullptr;
    length = 0;
    capacity = 0;
}

TextList::~TextList()
{
    // The block goes first, as a member it would go after the offsets.
    free(block.chars);
    // Nulled so that the block's own destructor, which still runs, frees nothing a second time.
    block.chars = nullptr;
    block.length = block.capacity = 0;
}

bool TextList::Add(const char* text)
{
    // Offsets rather than pointers are kept because the block moves as it grows: adding "ab" then
    // "c" gives the block "ab\0c\0" and the offsets 0 and 3.
    int32_t offset = block.length;
    int32_t size = measure(text);
    // Appending one byte of "" stores its terminator. On any failure the block goes back to its
    // old length, so texts and offsets stay paired.
    if (!block.Append(text, size) || !block.Append("", 1)) {
        block.Truncate(offset);
        return false;
    }
    if (!Append(offset)) {
        block.Truncate(offset);
        return false;
    }
    return true;
}

void TextList::Clear()
{
    // Both levels keep their storage for reuse.
    Truncate(0);
    block.Truncate(0);
}

void TextList::ReleaseStorage()
{
    IntArray::ReleaseStorage();
    free(block.chars);
    block.chars = nullptr;
    block.length = block.capacity = 0;
}

// The Concat forms have no failure value: a tail that cannot be stored is left off, as before.
TextBuffer Concat(const TextBuffer& buffer, const char* text)
{
    TextBuffer result(buffer.chars, buffer.length);
    static_cast<void>(result.Append(text, measure(text)));
    return result;
}

TextBuffer Concat(const char* text, const TextBuffer& buffer)
{
    TextBuffer result(text, measure(text));
    static_cast<void>(result.Append(buffer));
    return result;
}

TextBuffer Concat(const TextView& view, const TextBuffer& buffer)
{
    TextBuffer result(view.chars, view.length);
    static_cast<void>(result.Append(buffer));
    return result;
}

bool AppendTexts(ByteArray& target, const TextView& first, const TextView& second, const TextView& third,
                 const TextView& fourth, const TextView& fifth, const TextView& sixth)
{
    // The chain stops at the first failure, and the pieces already appended stay in the target.
    return target.Append(first) && target.Append(second) && target.Append(third) && target.Append(fourth) &&
           target.Append(fifth) && target.Append(sixth);
}

bool ContainsChar(const char* text, char c)
{
    if (text == nullptr)
        return false;
    // The loop stops at the terminator, so a zero 'c' is never found.
    for (; *text != 0; ++text)
        if (*text == c)
            return true;
    return false;
}

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

bool equalsIgnoringCase(const char* left, const char* right)
{
    if (left == nullptr)
        left = "";
    if (right == nullptr)
        right = "";
    for (; *left != 0 && *right != 0; ++left, ++right)
        if (lowerAscii(*left) != lowerAscii(*right))
            return false;
    // Equal only when both texts ended together.
    return *left == *right;
}

bool startsWithIgnoringCase(const char* text, const char* prefix, int32_t count)
{
    // 'prefix' must hold at least 'count' characters; a count of 0 or less matches any text.
    for (int32_t index = 0; index < count; ++index) {
        // A text shorter than the prefix mismatches at its terminator.
        if (text[index] == 0 || lowerAscii(text[index]) != lowerAscii(prefix[index]))
            return false;
    }
    return true;
}
