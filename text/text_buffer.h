// The text family: views, growable buffers and the packed text list that every subsystem uses.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdint.h>

// A non-owning run of 8-bit characters in the ANSI code page; no terminator is promised.
class TextView {
public:
    TextView() = default;
    TextView(const char* source, int32_t count = -1);
    virtual ~TextView() = default;

    char CharAt(int32_t index, char fallback) const;

    char* chars = nullptr;
    int32_t length = 0;
};

// A non-owning run of UTF-16 units.
class WideTextView {
public:
    WideTextView() = default;
    WideTextView(const uint16_t* source, int32_t count = -1);
    virtual ~WideTextView() = default;

    uint16_t CharAt(int32_t index, uint16_t fallback) const;

    uint16_t* chars = nullptr;
    int32_t length = 0;
};

// Owned bytes with the raw growth rule; storage comes only when the length first exceeds 0.
// SetLength, Append and InsertGap refuse a negative count, and a count whose storage cannot be
// obtained, by reporting false (null) and changing nothing; Delete ignores negative arguments.
// Truncate only shortens, which needs no storage, so it cannot fail: a longer or negative count
// leaves the bytes as they are.
class ByteArray : public TextView {
public:
    ByteArray() = default;
    ByteArray(const char* source, int32_t count);
    ByteArray(const ByteArray&) = delete;
    ByteArray& operator=(const ByteArray&) = delete;
    ~ByteArray() override;

    [[nodiscard]] virtual bool SetLength(int32_t count);
    void Truncate(int32_t count);
    [[nodiscard]] bool Append(const char* source, int32_t count);
    [[nodiscard]] bool Append(const TextView& view);
    [[nodiscard]] char* InsertGap(int32_t position, int32_t count);
    void Delete(int32_t position, int32_t count);

    int32_t capacity = 0;
};

// Owned 8-bit text, always followed by a zero, with storage of at least 8 characters.
class TextBuffer : public ByteArray {
public:
    TextBuffer();
    TextBuffer(const char* source, int32_t count = -1);
    TextBuffer(const TextBuffer& other);
    // Lets results travel out of the functions that build them without a copy.
    TextBuffer(TextBuffer&& other) noexcept;
    TextBuffer& operator=(const TextBuffer&) = delete;
    // Takes the other's storage, as the move constructor does.
    TextBuffer& operator=(TextBuffer&& other) noexcept;

    [[nodiscard]] bool SetLength(int32_t count) override;
    const char* CStr();

    TextBuffer Left(int32_t count) const;
    TextBuffer Mid(int32_t start, int32_t count = -1) const;
    TextBuffer Right(int32_t count) const;
    int Compare(const char* text) const;
};

// The raw 16-bit level beneath WideTextBuffer; never used on its own.
class WideArray : public WideTextView {
public:
    WideArray() = default;
    WideArray(const WideArray&) = delete;
    WideArray& operator=(const WideArray&) = delete;
    ~WideArray() override;

    [[nodiscard]] virtual bool SetLength(int32_t count);
    // Shortens only, as ByteArray::Truncate does.
    void Truncate(int32_t count);
    [[nodiscard]] bool Append(const uint16_t* source, int32_t count);

    int32_t capacity = 0;
};

// Owned UTF-16 text, always followed by a zero unit.
class WideTextBuffer : public WideArray {
public:
    WideTextBuffer(const uint16_t* source = nullptr, int32_t count = -1);

    [[nodiscard]] bool SetLength(int32_t count) override;
};

// The 32-bit root level beneath IntArray.
class IntView {
public:
    virtual ~IntView() = default;

    int32_t* values = nullptr;
    int32_t length = 0;
};

class IntArray : public IntView {
public:
    IntArray() = default;
    IntArray(const int32_t* source, int32_t count);
    IntArray(const IntArray&) = delete;
    IntArray& operator=(const IntArray&) = delete;
    ~IntArray() override;

    [[nodiscard]] virtual bool SetLength(int32_t count);
    // Shortens only, as ByteArray::Truncate does.
    void Truncate(int32_t count);
    [[nodiscard]] bool Append(int32_t value);
    [[nodiscard]] int32_t* InsertGap(int32_t position, int32_t count);
    void ReleaseStorage();

    int32_t capacity = 0;
};

// Texts packed one after another in one block, each with a zero; the inherited array holds
// where each text starts, so a text's place survives the block moving.
class TextList : public IntArray {
public:
    TextList() = default;
    ~TextList() override;

    [[nodiscard]] bool Add(const char* text);
    int32_t Count() const { return length; }
    const char* Item(int32_t index) const { return block.chars + values[index]; }
    void Clear();
    // Gives back all storage, as the VM loader does once the options have been handed over.
    void ReleaseStorage();

    ByteArray block;
};

TextBuffer Concat(const TextBuffer& buffer, const char* text);
TextBuffer Concat(const char* text, const TextBuffer& buffer);
TextBuffer Concat(const TextView& view, const TextBuffer& buffer);
// The empty view that stands for a piece left out: one shared object, so that a call does not
// build an empty view for each piece it leaves out.
extern const TextView emptyView;

// Appends the pieces in turn; false when one of them cannot be stored, so a text built from
// several pieces is checked once. Pieces left out are empty.
[[nodiscard]] bool AppendTexts(ByteArray& target, const TextView& first, const TextView& second = emptyView,
                               const TextView& third = emptyView, const TextView& fourth = emptyView,
                               const TextView& fifth = emptyView, const TextView& sixth = emptyView);

bool ContainsChar(const char* text, char c);

// ASCII letters compared without regard to case, whole texts (null is empty).
bool equalsIgnoringCase(const char* left, const char* right);
// True when 'text' begins with the first 'count' characters of 'prefix', ignoring ASCII case.
bool startsWithIgnoringCase(const char* text, const char* prefix, int32_t count);
