// Gathers the settings text from the settings file and the archive comment at start.
// SPDX-License-Identifier: Apache-2.0
#include "config/launch_config.h"

#include <stdio.h>
#include <string.h>

#include "config/certificate_table.h"
#include "config/limits.h"
#include "formats/zip_layout.h"
#include "platform/files.h"
#include "platform/ownership.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/trace.h"

TextBuffer ExeDirectory;
TextBuffer StartDirectory;
LaunchConfig* theLaunchConfig = nullptr;
const char* const settingsFileSuffixes[2] = {".cfg", ".config"};

namespace {

// The end record's fixed bytes plus the longest comment the launcher looks for.
const size_t searchWindow = zipEndRecordSize + largestSettingsText;
static_assert(largestSettingsText <= zipLargestComment, "the settings text is the archive comment");

// A verdict with a size in bytes: "read, 12 bytes".
void traceSize(const char* topic, const char* subject, const char* verdict, int32_t bytes)
{
    if (!traceWanted())
        return;
    char line[64];
    snprintf(line, sizeof line, "%s, %ld bytes", verdict, static_cast<long>(bytes));
    trace(topic, subject, line);
}

} // namespace

LaunchConfig::LaunchConfig()
{
    // A current folder too long for the path limit leaves StartDirectory empty rather than
    // cut short, so relative lookups fall back to the process's own current folder.
    // A folder that cannot be stored is left empty in the same way.
    StartDirectory.Truncate(0);
    if (!StartDirectory.Append(currentDirectory()) ||
        (StartDirectory.length > 0 && StartDirectory.chars[StartDirectory.length - 1] != folderSeparator &&
         !StartDirectory.Append(&folderSeparator, 1)))
        StartDirectory.Truncate(0);

    if (!exePath.Append(executableFilePath()))
        exePath.Truncate(0);
    int32_t end = exePath.length - 1;
    while (end >= 0 && exePath.chars[end] != folderSeparator)
        --end;
    ExeDirectory.Truncate(0);
    if (!ExeDirectory.Append(exePath.chars, end + 1))
        ExeDirectory.Truncate(0);
    if (traceWanted()) {
        if (const char* problem = fileControlProblem(exePath.CStr()))
            trace("settings", exePath.CStr(), "the executable may be changed by another account: ", problem);
    }

    // The first settings file that exists and opens wins; a name that does not fit the path
    // limit is skipped rather than shortened.
    TextBuffer name;
    for (const char* suffix : settingsFileSuffixes) {
        if (!settingsFileName(exePath, suffix, name)) {
            trace("settings", suffix, "passed over: the file's name does not fit the path limit");
            continue;
        }
        const char* problem = nullptr;
        if (!pathExists(name.CStr())) {
            trace("settings", name.CStr(), "not found");
        } else if ((problem = fileControlProblem(name.CStr())) != nullptr) {
            // Whoever could write it could name the runtime library this account loads.
            trace("settings", name.CStr(), "ignored: ", problem);
        } else if (readWholeFile(name.CStr(), *this)) {
            traceSize("settings", name.CStr(), "read", length);
            break;
        } else {
            trace("settings", name.CStr(), "cannot be read");
        }
    }
    // Editors that save UTF-8 (Notepad among them) may open the file with a byte order mark; left
    // in, it would become part of the first line's key.
    if (length >= 3 && memcmp(chars, "\xEF\xBB\xBF", 3) == 0)
        Delete(0, 3);
    // Without the line end between them the embedded first line would join the file's last.
    bool separated = length == 0 || Append("\r\n", 2);
    embeddedStart = length;
    TextBuffer embedded = readEmbeddedSettings();
    if (embedded.length > 0)
        traceSize("settings", "embedded in the executable", "found", embedded.length);
    else
        trace("settings", "embedded in the executable", "none");
    if (embedded.length > 0 && (!separated || !Append(embedded)))
        trace("settings", "embedded in the executable", "passed over: out of memory");
}

LaunchConfig::~LaunchConfig() = default;

TextBuffer readEmbeddedSettings()
{
    TextBuffer path = executableFilePath();
    return readEmbeddedSettingsFrom(path.CStr());
}

TextBuffer readEmbeddedSettingsFrom(const char* path)
{
    MappedFile file;
    if (path == nullptr || path[0] == 0 || !file.open(path))
        return TextBuffer();
    return findEmbeddedSettings(file.bytes(), file.size());
}

bool findEndRecord(const unsigned char* bytes, size_t size, size_t& position, size_t& commentEnd)
{
    // A signed executable carries its certificate table after the archive: the file's own
    // bytes, and so the search, end where that table begins.
    CertificateTable signature;
    size_t textEnd = size;
    if (findTrailingCertificateTable(bytes, size, signature)) {
        size = signature.start;
        textEnd = size;
        // Signing aligns the table to eight bytes with up to seven zero bytes of its own; they
        // are no settings, and counting them would push a comment of the largest size out of reach.
        for (int padding = 0; padding < 7 && textEnd > 0 && bytes[textEnd - 1] == 0; ++padding)
            --textEnd;
    }
    size_t windowStart = textEnd > searchWindow ? textEnd - searchWindow : 0;
    // The record nearest the end wins, so a signature inside the comment cuts it short. A record
    // without a comment may end in zero bytes that looked like padding: it is still the last one.
    size_t at = 0;
    if (!findZipEndRecord(bytes, size, windowStart, ZipEndChoice::last, at))
        return false;
    position = at;
    commentEnd = textEnd > at + zipEndRecordSize ? textEnd : at + zipEndRecordSize;
    return true;
}

TextBuffer findEmbeddedSettings(const unsigned char* bytes, size_t size)
{
    size_t position = 0;
    size_t end = 0;
    if (!findEndRecord(bytes, size, position, end))
        return TextBuffer();
    size_t start = position + zipEndRecordSize;
    return TextBuffer(reinterpret_cast<const char*>(bytes) + start, static_cast<int32_t>(end - start));
}

bool pathExists(const char* path) { return directoryEntryExists(path); }
