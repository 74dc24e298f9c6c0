// The process's own file, start folder, environment and locale on POSIX.
// SPDX-License-Identifier: Apache-2.0
#include "platform/process.h"

#include <limits.h>
#include <locale.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/posix/process_locale.h"

extern char** environ;

const int32_t pathBufferSize = PATH_MAX;

const int endRequestSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM};
const int endRequestSignalCount = static_cast<int>(sizeof endRequestSignals / sizeof endRequestSignals[0]);

namespace {

// The locale variable that decides, in the order the C library consults them.
const char* localeVariable(const char* category)
{
    const char* names[] = {"LC_ALL", category, "LANG"};
    for (const char* name : names) {
        const char* value = getenv(name);
        if (value != nullptr && value[0] != 0)
            return value;
    }
    return "";
}

bool namesUtf8(const char* locale)
{
    const char* charset = strchr(locale, '.');
    return charset != nullptr &&
           (startsWithIgnoringCase(charset + 1, "UTF-8", 5) || startsWithIgnoringCase(charset + 1, "utf8", 4));
}

} // namespace

void initialiseProcessLocale()
{
    // Each call starts over from the environment, as the process once did from the C locale.
    useNamedCharset("");
    if (setlocale(LC_ALL, "") != nullptr)
        return;
    setlocale(LC_ALL, "C");
    // A locale that is named but not installed still tells its charset; keep that much.
    const char* name = localeVariable("LC_CTYPE");
    if (namesUtf8(name) && setlocale(LC_CTYPE, "C.UTF-8") != nullptr)
        return;
    useNamedCharset(name);
}

TextBuffer executableFilePath()
{
    char buffer[pathBufferSize];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof buffer))
        return TextBuffer();
    return TextBuffer(buffer, static_cast<int32_t>(length));
}

TextBuffer currentDirectory()
{
    char buffer[pathBufferSize];
    if (getcwd(buffer, sizeof buffer) == nullptr)
        return TextBuffer();
    return TextBuffer(buffer);
}

bool changeCurrentDirectory(const char* path) { return chdir(path) == 0; }

bool readEnvironment(const char* name, TextBuffer& value)
{
    value.Truncate(0);
    // A name holding '=' would match the start of another variable's entry: never defined.
    if (name == nullptr || name[0] == 0 || strchr(name, '=') != nullptr)
        return false;
    const char* found = getenv(name);
    if (found == nullptr) {
        // Windows settings name variables in any case; honour that where the exact name is absent.
        // Only ASCII letters fold: the locale's own rules would not match I and i under Turkish.
        size_t nameLength = strlen(name);
        for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
            if (startsWithIgnoringCase(*entry, name, static_cast<int32_t>(nameLength)) && (*entry)[nameLength] == '=') {
                found = *entry + nameLength + 1;
                break;
            }
        }
    }
    if (found == nullptr)
        return false;
    return value.Append(found, static_cast<int32_t>(strlen(found)));
}

int userLanguageIsChinese()
{
    const char* locale = localeVariable("LC_MESSAGES");
    return strncmp(locale, "zh_CN", 5) == 0 || strncmp(locale, "zh_SG", 5) == 0 ? 1 : 0;
}

bool setEnvironment(const char* name, const char* value) { return setenv(name, value, 1) == 0; }

void removeEnvironment(const char* name) { unsetenv(name); }

uint32_t currentProcessNumber() { return static_cast<uint32_t>(getpid()); }
