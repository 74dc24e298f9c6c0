// Builds the class path from the executable, the classpath settings and the environment, and the module path.
// SPDX-License-Identifier: Apache-2.0
#include "vm/class_path.h"

#include <string.h>

#include "config/launch_config.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

// Calls 'take' with each non-empty piece of 'text' between ";" marks.
template <typename Take>
void forEachPiece(const TextView& text, Take take)
{
    int32_t start = 0;
    while (start <= text.length) {
        int32_t end = start;
        while (end < text.length && text.chars[end] != ';')
            ++end;
        if (end > start)
            take(text.chars + start, end - start);
        start = end + 1;
    }
}

} // namespace

void collectClassPathEntries(void* context, const char* value)
{
    ClassPathEntries& entries = *static_cast<ClassPathEntries*>(context);
    forEachPiece(TextView(value), [&entries](const char* chars, int32_t length) {
        TextBuffer piece(chars, length);
        if (piece.length != length) {
            entries.complete = false;
            return;
        }
        // A variable's ";" parts the entries as a written one does, on every system alike.
        TextBuffer expanded = expandVariables(piece);
        forEachPiece(TextView(expanded.CStr()), [&entries](const char* part, int32_t partLength) {
            TextBuffer resolved = resolvePath(TextBuffer(part, partLength));
            bool stored = resolved.length > 0 && entries.text.Append(&classPathSeparator, 1) &&
                          entries.text.Append(resolved.chars, static_cast<int32_t>(strlen(resolved.CStr())));
            if (!stored)
                entries.complete = false;
        });
    });
}

namespace {

// False only when the variable is set and its value could not be stored. An empty value adds
// nothing: an empty entry is the current folder to Java.
bool appendEnvironmentValue(TextBuffer& classPath, const char* name)
{
    TextBuffer value;
    if (!readEnvironment(name, value) || value.length == 0)
        return true;
    return classPath.Append(&classPathSeparator, 1) && classPath.Append(value);
}

} // namespace

TextBuffer buildClassPath(bool& complete)
{
    ClassPathEntries entries;
    if (theLaunchConfig != nullptr)
        theLaunchConfig->settingValues(SettingsKey::classPath, collectClassPathEntries, &entries);
    TextBuffer classPath = executableFilePath();
    // Each part is appended whatever became of the ones before it.
    complete = classPath.Append(entries.text) && entries.complete;
    complete = appendEnvironmentValue(classPath, "CLASSPATH") && complete;
    complete = appendEnvironmentValue(classPath, "CLASS_PATH") && complete;
    return classPath;
}

TextBuffer buildModulePath(bool& complete)
{
    ClassPathEntries entries;
    if (theLaunchConfig != nullptr)
        theLaunchConfig->settingValues(SettingsKey::modulePath, collectClassPathEntries, &entries);
    complete = entries.complete;
    // Each entry came behind a separator; the path starts with the first entry.
    entries.text.Delete(0, 1);
    return entries.text;
}
