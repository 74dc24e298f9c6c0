// Code-page conversion on POSIX: the locale's multibyte charset stands in for the ANSI code page.
// SPDX-License-Identifier: Apache-2.0
#include "platform/codepage.h"

#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <stdlib.h>
#include <string.h>

#include "platform/handle.h"
#include "platform/posix/process_locale.h"

namespace {

struct ConverterTraits {
    using Type = iconv_t;
    static Type empty() { return reinterpret_cast<iconv_t>(-1); }
    static void close(Type converter) { iconv_close(converter); }
};
using Converter = ScopedHandle<ConverterTraits>;

// Set when the environment's locale is not installed but names a charset that iconv converts.
char namedCharset[64];

// The charset of the environment's locale, as initialiseProcessLocale set it up.
const char* localeCharset()
{
    if (namedCharset[0] != 0)
        return namedCharset;
    const char* charset = nl_langinfo(CODESET);
    return charset != nullptr && charset[0] != 0 ? charset : "ANSI_X3.4-1968";
}

// Converts 'inputSize' bytes; with no output, counts what the conversion would write.
// Unconvertible input becomes 'fallback' ('?' in the narrow charset, U+003F in UTF-16).
size_t convertBytes(const char* from, const char* to, const char* input, size_t inputSize, char* output,
                    size_t outputSize, const char* fallback, size_t fallbackSize, size_t inputStep)
{
    Converter converter(iconv_open(to, from));
    if (!converter.valid())
        return 0;
    char scratch[256];
    size_t written = 0;
    char* in = const_cast<char*>(input);
    size_t inLeft = inputSize;
    while (inLeft > 0) {
        char* out = output != nullptr ? output + written : scratch;
        size_t outLeft = output != nullptr ? outputSize - written : sizeof scratch;
        size_t result = iconv(converter.get(), &in, &inLeft, &out, &outLeft);
        size_t produced = static_cast<size_t>(out - (output != nullptr ? output + written : scratch));
        written += produced;
        if (result != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            if (output != nullptr)
                return written;
            continue;
        }
        // An invalid or incomplete sequence: put the fallback in its place and go on.
        if (output != nullptr && outputSize - written < fallbackSize)
            return written;
        if (output != nullptr)
            memcpy(output + written, fallback, fallbackSize);
        written += fallbackSize;
        size_t skipped = inLeft < inputStep ? inLeft : inputStep;
        in += skipped;
        inLeft -= skipped;
    }
    // A charset with shift states (ISO-2022) ends each text back in its initial state, so that
    // the texts around it, converted on their own, read right.
    char* out = output != nullptr ? output + written : scratch;
    size_t outLeft = output != nullptr ? outputSize - written : sizeof scratch;
    if (iconv(converter.get(), nullptr, nullptr, &out, &outLeft) != static_cast<size_t>(-1))
        written += static_cast<size_t>(out - (output != nullptr ? output + written : scratch));
    return written;
}

// Messages, paths and settings are handled as bytes with NUL as their end: only a charset that
// writes each ASCII character as that one byte fits them (not UTF-16 or UTF-32, whose NULs cut
// every text short, nor UTF-7 or EBCDIC).
bool keepsAsciiAsBytes(const char* charset)
{
    uint16_t units[127];
    char expected[127];
    for (int index = 0; index < 127; ++index) {
        units[index] = static_cast<uint16_t>(index + 1);
        expected[index] = static_cast<char>(index + 1);
    }
    char written[sizeof expected + 16];
    size_t count = convertBytes("UTF-16LE", charset, reinterpret_cast<const char*>(units), sizeof units, written,
                                sizeof written, "?", 1, 2);
    return count == sizeof expected && memcmp(written, expected, sizeof expected) == 0;
}

} // namespace

bool useNamedCharset(const char* localeName)
{
    namedCharset[0] = 0;
    const char* dot = strchr(localeName, '.');
    if (dot == nullptr)
        return false;
    // A modifier (@euro) follows the charset and is no part of it.
    size_t length = strcspn(dot + 1, "@");
    char charset[sizeof namedCharset];
    if (length == 0 || length >= sizeof charset)
        return false;
    memcpy(charset, dot + 1, length);
    charset[length] = 0;
    Converter toCharset(iconv_open(charset, "UTF-16LE"));
    Converter fromCharset(iconv_open("UTF-16LE", charset));
    if (!toCharset.valid() || !fromCharset.valid() || !keepsAsciiAsBytes(charset))
        return false;
    memcpy(namedCharset, charset, length + 1);
    return true;
}

int32_t convertWideToAnsi(const uint16_t* units, int32_t count, char* output, int32_t outputSize)
{
    if (count == 0 || units == nullptr)
        return 0;
    size_t unitCount = static_cast<size_t>(count);
    if (count < 0) {
        unitCount = 0;
        while (units[unitCount] != 0)
            ++unitCount;
        ++unitCount;
    }
    size_t written = convertBytes("UTF-16LE", localeCharset(), reinterpret_cast<const char*>(units), unitCount * 2,
                                  output, output != nullptr ? static_cast<size_t>(outputSize) : 0, "?", 1, 2);
    return static_cast<int32_t>(written);
}

int32_t convertAnsiToWide(const char* chars, int32_t count, uint16_t* output, int32_t outputSize)
{
    if (count == 0 || chars == nullptr)
        return 0;
    size_t byteCount = count < 0 ? strlen(chars) + 1 : static_cast<size_t>(count);
    static const char questionMark[2] = {'?', 0};
    size_t written = convertBytes(localeCharset(), "UTF-16LE", chars, byteCount, reinterpret_cast<char*>(output),
                                  output != nullptr ? static_cast<size_t>(outputSize) * 2 : 0, questionMark, 2, 1);
    return static_cast<int32_t>(written / 2);
}
