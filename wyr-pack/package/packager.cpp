// Packaging a Java application into a copy of the launcher, and reporting what a package holds.
#include "wyr-pack/package/packager.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "config/certificate_table.h"
#include "config/launch_config.h"
#include "platform/codepage.h"
#include "text/text_buffer.h"
#include "wyr-pack/folder/app_folder.h"
#include "wyr-pack/image/icon_group.h"
#include "wyr-pack/image/launcher_kind.h"
#include "wyr-pack/image/manifest_code_page.h"
#include "wyr-pack/image/resource_tree.h"
#include "wyr-pack/image/stub_signature.h"
#include "wyr-pack/image/stub_strings.h"
#include "wyr-pack/image/version_record.h"
#include "wyr-pack/io/byte_order.h"
#include "wyr-pack/io/console_output.h"
#include "wyr-pack/io/file_io.h"
#include "wyr-pack/io/interruption.h"
#include "wyr-pack/jar/jar_manifest.h"
#include "wyr-pack/jar/jar_merge.h"
#include "wyr-pack/package/bridge_classes.h"
#include "wyr-pack/package/launcher_targets.h"
#include "wyr-pack/zip/zip_archive.h"

namespace {

// The part of a file before its signature, which is where a signed package's archive ends.
class BoundedSource : public ZipSource {
public:
    BoundedSource(ZipSource& whole, uint64_t length) : whole(whole), length(length) {}
    uint64_t size() const override { return length; }
    bool read(uint64_t offset, size_t count, uint8_t* out) override
    {
        return offset <= length && count <= length - offset && whole.read(offset, count, out);
    }

private:
    ZipSource& whole;
    uint64_t length;
};

std::string fromUnits(const std::u16string& units)
{
    if (units.empty())
        return std::string();
    const uint16_t* source = reinterpret_cast<const uint16_t*>(units.data());
    int32_t count = static_cast<int32_t>(units.size());
    int32_t needed = convertWideToAnsi(source, count, nullptr, 0);
    if (needed <= 0)
        return std::string();
    std::string text(static_cast<size_t>(needed), '\0');
    int32_t written = convertWideToAnsi(source, count, &text[0], needed);
    text.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return text;
}

// False when the text does not convert faithfully from the narrow character set to UTF-16.
bool toUnits(const std::string& text, std::u16string& units)
{
    units.clear();
    if (text.empty())
        return true;
    int32_t needed = convertAnsiToWide(text.data(), static_cast<int32_t>(text.size()), nullptr, 0);
    if (needed <= 0)
        return false;
    units.resize(static_cast<size_t>(needed));
    int32_t written = convertAnsiToWide(text.data(), static_cast<int32_t>(text.size()),
                                        reinterpret_cast<uint16_t*>(&units[0]), needed);
    units.resize(written > 0 ? static_cast<size_t>(written) : 0);
    // The converters put a fallback character where they cannot convert; only a text that
    // comes back as the same bytes kept every character.
    return written > 0 && fromUnits(units) == text;
}

// The service texts the command line gives, checked against the room the launcher reserves.
bool prepareServiceTexts(const PackOptions& options, std::u16string (&units)[serviceTextCount], std::string& problem)
{
    for (size_t index = 0; index < serviceTextCount; ++index) {
        if (!options.serviceTextGiven[index])
            continue;
        const std::string& text = options.serviceTexts[index];
        if (!toUnits(text, units[index])) {
            problem = std::string(serviceTextFlags[index]) + " '" + text +
                      "' holds characters that the current character set (the locale's, or the ANSI code page)"
                      " cannot convert to UTF-16 faithfully";
            return false;
        }
        if (index == 0) {
            if (text.empty() || text.find_first_of("/\\") != std::string::npos) {
                problem = "the service name must not be empty or hold '/' or '\\'";
                return false;
            }
            if (text.size() > serviceTextRoom[0]) {
                problem = "the service name is " + std::to_string(text.size()) + " bytes, more than " +
                          std::to_string(serviceTextRoom[0]);
                return false;
            }
        }
        if (units[index].size() > serviceTextRoom[index]) {
            problem = std::string("the ") + serviceTextLabels[index] + " is " + std::to_string(units[index].size()) +
                      " UTF-16 units long, more than its room of " + std::to_string(serviceTextRoom[index]);
            return false;
        }
    }
    return true;
}

bool rewriteServiceTexts(std::vector<uint8_t>& stub, const LauncherImage& image, const PackOptions& options,
                         const std::u16string (&units)[serviceTextCount], std::string& problem)
{
    for (const ServiceBlock& block : image.serviceBlocks) {
        std::vector<std::u16string> texts;
        if (!readStringBlock(stub.data() + block.offset, serviceBlockUnits, texts)) {
            problem =
                "the launcher's service string block (language " + std::to_string(block.language) + ") is damaged";
            return false;
        }
        for (size_t index = 0; index < serviceTextCount; ++index) {
            if (options.serviceTextGiven[index])
                texts[index] = units[index];
        }
        if (!writeStringBlock(stub.data() + block.offset, serviceBlockUnits, texts)) {
            problem = "the service texts do not fit the launcher's string block";
            return false;
        }
    }
    return true;
}

// The application's icon and version record, written as a new resource section of the stub.
bool writeDesktopResources(std::vector<uint8_t>& stub, const LauncherImage& image, const PackOptions& options,
                           std::string& problem)
{
    if (options.iconFile.empty() && options.versionInfo.empty())
        return true;
    if (!image.portableExecutable) {
        problem = "--icon and --version-info need a Windows launcher (wyr.exe)";
        return false;
    }
    std::vector<ResourceItem> items;
    if (!readResources(stub.data(), stub.size(), items, problem)) {
        problem = "the launcher's resources do not read: " + problem;
        return false;
    }
    if (!options.iconFile.empty()) {
        std::vector<uint8_t> icon;
        std::string named = "the icon " + inQuotes(options.iconFile);
        if (!readFileBytes(options.iconFile, icon, problem) || !replaceIconGroup(items, icon, problem)) {
            problem = named + ": " + problem;
            return false;
        }
    }
    if (!options.versionInfo.empty()) {
        ResourceItem* version = nullptr;
        for (ResourceItem& item : items) {
            if (!item.type.named && item.type.id == versionType && version == nullptr)
                version = &item;
        }
        VersionRecord record;
        if (version == nullptr || !readVersionRecord(version->data, record, problem)) {
            problem = "the launcher has no version record to change";
            return false;
        }
        for (const auto& entry : options.versionInfo) {
            std::u16string key(entry.first.begin(), entry.first.end()), value;
            if (!toUnits(entry.second, value)) {
                problem = "--version-info " + entry.first + " '" + entry.second +
                          "' holds characters that the current character set cannot convert to UTF-16 faithfully";
                return false;
            }
            if (entry.first == versionKeys[0])
                parseVersionNumbers(entry.second, record.fileVersion);
            if (entry.first == versionKeys[1])
                parseVersionNumbers(entry.second, record.productVersion);
            setVersionText(record, key, value);
        }
        if (!writeVersionRecord(record, version->data, problem))
            return false;
    }
    if (!appendResourceSection(stub, items, problem)) {
        problem = "cannot add the resources to the launcher: " + problem;
        return false;
    }
    return true;
}

void printDesktopResources(const uint8_t* bytes, size_t size)
{
    std::vector<ResourceItem> items;
    std::string problem;
    if (!readResources(bytes, size, items, problem)) {
        printOutput("resources: unreadable (%s)\n", problem.c_str());
        return;
    }
    std::string icon = describeIconGroup(items);
    printOutput("icon: %s\n", icon.empty() ? "none" : icon.c_str());
    for (const ResourceItem& item : items) {
        VersionRecord record;
        if (item.type.named || item.type.id != versionType || !readVersionRecord(item.data, record, problem))
            continue;
        printOutput("version record:\n");
        const uint16_t* numbers[] = {record.fileVersion, record.productVersion};
        for (size_t index = 0; index < versionNumberKeys; ++index)
            printOutput("  %s (number): %u.%u.%u.%u\n", versionKeys[index], numbers[index][0], numbers[index][1],
                        numbers[index][2], numbers[index][3]);
        for (const auto& text : record.texts)
            printOutput("  %s: %s\n", fromUnits(text.first).c_str(), fromUnits(text.second).c_str());
        return;
    }
    printOutput("version record: none\n");
}

bool holdsBridge(const std::set<std::string>& names)
{
    for (const char* name : bridgeEntryNames) {
        if (names.count(name) == 0)
            return false;
    }
    return true;
}

const char* const endSignature = "PK\x05\x06";

// The launcher stops at a NUL, and takes the last end-record signature as the comment's start.
bool checkSettingsFile(const std::vector<uint8_t>& bytes, const std::string& file, std::string& problem)
{
    std::string text(bytes.begin(), bytes.end());
    std::string named = "the settings file " + inQuotes(file);
    size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        problem = named + " holds a NUL byte (at byte " + std::to_string(nul) + "), where the launcher stops reading";
        return false;
    }
    if (text.find(endSignature) != std::string::npos) {
        problem = named + " holds the ZIP end record signature (PK 05 06), which the launcher would take for the"
                          " start of its settings";
        return false;
    }
    if (text.size() > largestSettingsText) {
        problem = named + " is " + std::to_string(text.size()) + " bytes; the launcher reads at most " +
                  std::to_string(largestSettingsText) + " bytes of embedded settings";
        return false;
    }
    return true;
}

bool checkSettingsText(const std::string& text, size_t fileSize, const std::string& file, std::string& problem)
{
    if (text.size() > largestSettingsText) {
        problem = "the embedded settings text is " + std::to_string(text.size()) +
                  " bytes; the launcher reads at most " + std::to_string(largestSettingsText);
        if (!file.empty())
            problem += " (" + std::to_string(fileSize) + " of them from the settings file " + inQuotes(file) + ")";
        return false;
    }
    if (text.find('\0') != std::string::npos) {
        problem = "the embedded settings text holds a NUL byte";
        return false;
    }
    if (text.find(endSignature) != std::string::npos) {
        problem = "the embedded settings text holds the ZIP end record signature";
        return false;
    }
    return true;
}

// The value of the first line of 'key' in a settings text, by the launcher's own line reader and
// key rule. False when there is none.
bool firstKeyValue(const std::string& text, SettingsKey key, std::string& value)
{
    const char* name = settingsKeyName(key);
    LineReader reader(text.c_str());
    TextBuffer line;
    while (reader.nextLine(line)) {
        if (const char* found = keyLineValue(line.CStr(), name, static_cast<int32_t>(strlen(name)))) {
            value = found;
            return true;
        }
    }
    return false;
}

bool holdsKeyLine(const std::string& text, SettingsKey key)
{
    std::string value;
    return firstKeyValue(text, key, value);
}

// The launcher reads only the first line of these keys, and the settings file's lines come
// first: a flag for one of them after a line of the file would never take effect.
bool checkShadowedFlags(const std::vector<uint8_t>& fileBytes, const std::string& file,
                        const std::vector<SettingLine>& settings, std::string& problem)
{
    std::string text(fileBytes.begin(), fileBytes.end());
    for (const SettingLine& line : settings) {
        bool firstOnly = settingsKeyFacts(line.key).lines == KeyLines::first;
        if (firstOnly && holdsKeyLine(text, line.key)) {
            problem = line.flag + " would have no effect: the settings file " + inQuotes(file) + " has a " +
                      settingsKeyName(line.key) + " line already, and the launcher reads only the first";
            return false;
        }
    }
    return true;
}

// Writes the package: the stub, then the archive's local records piece by piece from the jars,
// then its central directory. The PE checksum is summed on the way and put in at the end.
bool writePackage(OutputFile& output, const std::vector<uint8_t>& stub, const LauncherImage& image,
                  const ZipWriter& writer, const std::vector<uint8_t>& tail, const std::vector<std::string>& jars,
                  const std::vector<uint64_t>& sizes, std::string& problem)
{
    PortableExecutableChecksum checksum(image.checksumOffset);
    auto put = [&](const uint8_t* bytes, size_t count) {
        if (image.portableExecutable)
            checksum.add(bytes, count);
        return output.write(bytes, count, problem);
    };
    if (!put(stub.data(), stub.size()))
        return false;
    std::vector<uint8_t> buffer(1 << 20);
    InputFile jar;
    size_t openJar = ZipWriter::storedSource;
    for (const ZipPiece& piece : writer.pieces()) {
        if (piece.source == ZipWriter::storedSource) {
            if (!put(writer.storedRecords().data() + piece.offset, static_cast<size_t>(piece.size)))
                return false;
            continue;
        }
        if (piece.source != openJar) {
            std::string detail;
            if (!jar.open(jars[piece.source], detail) || jar.size() != sizes[piece.source]) {
                problem = "the JAR " + inQuotes(jars[piece.source]) + " changed or went away while it was packaged";
                return false;
            }
            openJar = piece.source;
        }
        for (uint64_t done = 0; done < piece.size;) {
            if (interruption() != 0) {
                problem = "interrupted";
                return false;
            }
            size_t count = static_cast<size_t>(std::min<uint64_t>(buffer.size(), piece.size - done));
            if (!jar.read(piece.offset + done, count, buffer.data())) {
                problem = "cannot read the JAR " + inQuotes(jars[piece.source]) + " at byte " +
                          std::to_string(piece.offset + done);
                return false;
            }
            if (!put(buffer.data(), count))
                return false;
            done += count;
        }
    }
    if (!put(tail.data(), tail.size()))
        return false;
    // Windows checks the sum only for drivers and boot files, but tools that verify images
    // would flag a stale one.
    if (image.portableExecutable) {
        uint8_t field[4];
        write32(field, checksum.value());
        return output.patch(image.checksumOffset, field, sizeof field, problem);
    }
    return true;
}

// Ends the archive; when the end record's own counts, size or offset happen to spell its
// signature, empty folder entries are added until they no longer do.
bool finishArchive(ZipWriter& writer, std::set<std::string>& names, const std::string& settings,
                   std::vector<uint8_t>& tail, std::string& problem)
{
    for (int padding = 0; padding < 8; ++padding) {
        if (!writer.finish(settings, tail, problem))
            return false;
        if (endRecordStandsAlone(tail, settings.size()))
            return true;
        std::string name;
        for (int suffix = padding + 1; name.empty() || names.count(name) != 0; ++suffix)
            name = "META-INF/wyr-padding-" + std::to_string(suffix) + "/";
        names.insert(name);
        writer.addStored(name, nullptr, 0);
    }
    problem = "the archive's end record still holds its own signature in its counts or sizes after padding; add or"
              " remove an entry";
    return false;
}

// What the merge made of the jars: where the main class comes from, whether the archive is
// multi-release, and the providers of each service file.
bool printMergedJars(ZipSource& source, const ZipListing& listing, const std::string& settings, std::string& problem)
{
    std::vector<ManifestAttribute> attributes;
    std::vector<const ZipEntry*> services;
    std::vector<uint8_t> bytes;
    std::string detail;
    for (const ZipEntry& entry : listing.entries) {
        if (isServiceFile(entry.name))
            services.push_back(&entry);
        if (!isManifest(entry.name) || !attributes.empty())
            continue;
        if (describeZipProblem(readEntryData(source, entry, largestJarText, bytes, detail), "manifest", detail,
                               problem))
            return false;
        attributes = readMainAttributes(std::string(bytes.begin(), bytes.end()));
    }
    std::string mainClass;
    if (firstKeyValue(settings, SettingsKey::mainModule, mainClass))
        printOutput("main module: %s\n", mainClass.c_str());
    else if (!firstKeyValue(settings, SettingsKey::mainClass, mainClass))
        printOutput("main class: none\n");
    else if (!mainClass.empty() && mainClass == mainClassOf(attributes))
        printOutput("main class: %s (the manifest's Main-Class)\n", mainClass.c_str());
    else
        printOutput("main class: %s (the mainclass line)\n", mainClass.c_str());
    printOutput("multi-release: %s\n", isMultiRelease(attributes) ? "yes" : "no");
    printOutput("service files: %zu\n", services.size());
    for (const ZipEntry* entry : services) {
        if (describeZipProblem(readEntryData(source, *entry, largestJarText, bytes, detail), "service file", detail,
                               problem))
            return false;
        std::string providers;
        for (const std::string& provider : serviceProviders(std::string(bytes.begin(), bytes.end())))
            providers += (providers.empty() ? "" : ", ") + provider;
        printOutput("  %s: %s\n", entry->name.c_str(), providers.c_str());
    }
    return true;
}

} // namespace

// The launcher to copy: --launcher's or the target's; with --gui the windowless launcher beside
// that one, unless it is windowless itself. False, with the reason, when the target's launcher is
// nowhere or --gui finds no Windows launcher to start from.
bool chooseLauncher(const PackOptions& options, std::string& launcher, std::string& problem)
{
    launcher = options.launcher;
    if (launcher.empty()) {
        const LauncherTarget* target =
            options.target.empty() ? &ownLauncherTarget() : findLauncherTarget(options.target);
        if (!findTargetLauncher(*target, launcher, problem))
            return false;
    }
    if (!options.gui)
        return true;
    std::vector<uint8_t> bytes;
    if (!readFileBytes(launcher, bytes, problem)) {
        problem = "cannot read the launcher " + inQuotes(launcher) + ": " + problem;
        return false;
    }
    LauncherFacts facts = readLauncherFacts(bytes.data(), bytes.size());
    if (facts.kind == LauncherKind::windowless)
        return true;
    if (facts.kind != LauncherKind::console) {
        problem = "--gui makes a windowless Windows program, but " + inQuotes(launcher) + " is a " +
                  describeLauncher(facts) + "; name a Windows launcher with --launcher";
        return false;
    }
    std::filesystem::path usual = nativePath(launcher);
    std::filesystem::path windowless = usual.parent_path() / "wyrw";
    windowless += usual.extension();
    std::error_code error;
    if (!std::filesystem::exists(windowless, error)) {
        problem = "--gui takes the windowless launcher beside " + inQuotes(launcher) + ", but there is no " +
                  inQuotes(narrowName(windowless)) + "; name one with --launcher";
        return false;
    }
    launcher = narrowName(windowless);
    return true;
}

std::string buildSettingsText(const std::vector<uint8_t>& fileBytes, const std::vector<SettingLine>& settings)
{
    std::string text(fileBytes.begin(), fileBytes.end());
    // The file's last line needs a break only when a flag's line follows it.
    if (!settings.empty() && !text.empty() && text.back() != '\n' && text.back() != '\r')
        text += "\r\n";
    for (const SettingLine& line : settings)
        text += settingsKeyName(line.key) + (" " + line.value) + "\r\n";
    return text;
}

int runPack(const PackOptions& options)
{
    std::string launcher, problem;
    if (!chooseLauncher(options, launcher, problem))
        return failure(problem);
    if (sameFile(options.output, launcher))
        return failure(inQuotes(options.output) + " is also the launcher; give another output file");
    if (!options.settingsFile.empty() && sameFile(options.output, options.settingsFile))
        return failure(inQuotes(options.output) + " is also the settings file; give another output file");
    for (const std::string& jar : options.jars) {
        if (sameFile(options.output, jar))
            return failure(inQuotes(options.output) + " is also the JAR " + inQuotes(jar) +
                           "; give another output file");
    }

    if (!mayReplace(options.output, problem))
        return failure(inQuotes(options.output) + " " + problem);
    std::vector<uint8_t> stub;
    if (!readFileBytes(launcher, stub, problem))
        return failure("cannot read the launcher " + inQuotes(launcher) + ": " + problem);
    dropSignature(stub);
    LauncherImage image;
    if (!findServiceBlocks(stub.data(), stub.size(), image, problem))
        return failure(inQuotes(launcher) + " is not a wyr launcher: " + problem);
    LauncherFacts facts = readLauncherFacts(stub.data(), stub.size());
    if (options.gui && facts.kind != LauncherKind::windowless)
        return failure("--gui needs a windowless launcher, but " + inQuotes(launcher) + " is a " +
                       describeLauncher(facts));
    if (options.ansiCodePage) {
        if (!image.portableExecutable)
            return failure("--ansi-code-page is for Windows launchers; " + inQuotes(launcher) + " is not one");
        useAnsiCodePage(stub, image);
    }
    ZipListing existing;
    std::string detail;
    if (readZipListing(stub.data(), stub.size(), existing, detail) == ZipProblem::none)
        return failure("the launcher " + inQuotes(launcher) + " already carries an application archive");

    std::vector<uint8_t> settingsBytes;
    if (!options.settingsFile.empty()) {
        if (!readFileBytes(options.settingsFile, settingsBytes, problem))
            return failure("cannot read the settings file " + inQuotes(options.settingsFile) + ": " + problem);
        // An editor's UTF-8 byte order mark would become part of the first line's key.
        static const uint8_t byteOrderMark[] = {0xEF, 0xBB, 0xBF};
        if (settingsBytes.size() >= 3 && std::equal(byteOrderMark, byteOrderMark + 3, settingsBytes.begin()))
            settingsBytes.erase(settingsBytes.begin(), settingsBytes.begin() + 3);
        if (!checkSettingsFile(settingsBytes, options.settingsFile, problem) ||
            !checkShadowedFlags(settingsBytes, options.settingsFile, options.settings, problem))
            return failure(problem);
    }
    // The jars are read before the settings are written: the first jar's manifest may give
    // the main class and VM options.
    ZipWriter writer;
    std::set<std::string> names;
    MergedJars merged;
    if (!mergeJars(options.jars, writer, names, merged, problem))
        return interruption() != 0 ? 1 : failure(problem);
    std::vector<SettingLine> lines;
    for (const std::string& option : merged.vmOptions)
        lines.push_back({SettingsKey::option, option, "the manifest of " + inQuotes(options.jars[0])});
    lines.insert(lines.end(), options.settings.begin(), options.settings.end());
    const std::string fileText(settingsBytes.begin(), settingsBytes.end());
    bool mainClassGiven = holdsKeyLine(fileText, SettingsKey::mainClass);
    bool mainModuleGiven = holdsKeyLine(fileText, SettingsKey::mainModule);
    for (const SettingLine& line : options.settings) {
        mainClassGiven = mainClassGiven || line.key == SettingsKey::mainClass;
        mainModuleGiven = mainModuleGiven || line.key == SettingsKey::mainModule;
    }
    // The launcher runs the main module and never looks at a main class beside it.
    if (mainClassGiven && mainModuleGiven)
        return failure("both a main class and a main module are given; a modular program takes --main-module"
                       " NAME/CLASS");
    if (!mainClassGiven && !mainModuleGiven) {
        if (merged.mainClass.empty())
            return failure("no main class: give --mainclass CLASS, or a Main-Class attribute in the manifest of the"
                           " first JAR " +
                           inQuotes(options.jars[0]));
        lines.push_back({SettingsKey::mainClass, merged.mainClass, "the Main-Class of " + inQuotes(options.jars[0])});
    }
    std::string settings = buildSettingsText(settingsBytes, lines);
    // The start-up cache is on unless asked otherwise; a settings file that sets it decides alone.
    // The default line goes in only where it fits: settings that fill the text themselves were
    // taken before the cache existed, and still are, without it.
    if (!options.noStartupCache && !holdsKeyLine(fileText, SettingsKey::startupCache)) {
        lines.push_back({SettingsKey::startupCache, "auto", "--no-startup-cache"});
        std::string withCache = buildSettingsText(settingsBytes, lines);
        if (withCache.size() <= largestSettingsText)
            settings = withCache;
    }
    if (!checkSettingsText(settings, settingsBytes.size(), options.settingsFile, problem))
        return failure(problem);

    std::u16string serviceUnits[serviceTextCount];
    if (!prepareServiceTexts(options, serviceUnits, problem) ||
        !rewriteServiceTexts(stub, image, options, serviceUnits, problem) ||
        !writeDesktopResources(stub, image, options, problem))
        return failure(problem);

    if (!options.noBridge) {
        for (size_t index = 0; index < theBridgeClassCount; ++index) {
            const EmbeddedClass& added = theBridgeClasses[index];
            if (names.insert(added.entryName).second)
                writer.addStored(added.entryName, added.bytes, added.size);
        }
    }
    std::vector<uint8_t> tail;
    if (!finishArchive(writer, names, settings, tail, problem))
        return failure(problem);
    for (const std::string& warning : merged.warnings)
        printError("wyr-pack: %s\n", warning.c_str());

    OutputFile output;
    std::error_code error;
    std::filesystem::perms permissions = std::filesystem::status(nativePath(launcher), error).permissions();
    if (error || permissions == std::filesystem::perms::unknown)
        permissions = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    permissions |=
        std::filesystem::perms::owner_exec | std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    // A signal before the rename leaves nothing: the output file's destructor removes the
    // temporary file, and the caller ends the process by the signal.
    if (interruption() != 0)
        return 1;
    if (!output.create(options.output, problem) ||
        !writePackage(output, stub, image, writer, tail, merged.jars, merged.sizes, problem) || interruption() != 0 ||
        !output.commit(permissions, problem))
        return interruption() != 0 ? 1 : failure("cannot write " + inQuotes(options.output) + ": " + problem);
    return 0;
}

int runInspect(const std::string& path)
{
    std::string problem, detail;
    std::error_code error;
    if (std::filesystem::is_directory(nativePath(path), error)) {
        std::string executable = folderExecutable(path, problem);
        if (executable.empty())
            return failure("the folder " + inQuotes(path) + " " + problem);
        return runInspect(executable);
    }
    InputFile file;
    if (!file.open(path, problem))
        return failure("cannot read " + inQuotes(path) + ": " + problem);
    // A signature ends the file: the launcher and its archive are what comes before it.
    std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(file.size(), 64 << 10)));
    if (!file.read(0, head.size(), head.data()))
        return failure("cannot read " + inQuotes(path) + ": read error");
    CertificateTable signature;
    if (!findTrailingCertificateTable(head.data(), head.size(), static_cast<size_t>(file.size()), signature))
        signature = CertificateTable();
    BoundedSource unsignedPart(file, file.size() - signature.size);
    ZipListing listing;
    ZipProblem read = readZipListing(unsignedPart, listing, detail);
    // Only the launcher's image is read whole: it ends where the archive starts, and without a
    // readable archive it lies within the first bytes, as no launcher comes near their size.
    const uint64_t largestImage = 64 << 20;
    uint64_t imageBytes = read == ZipProblem::none ? listing.archiveStart : std::min(unsignedPart.size(), largestImage);
    std::vector<uint8_t> bytes(static_cast<size_t>(imageBytes));
    if (!file.read(0, bytes.size(), bytes.data()))
        return failure("cannot read " + inQuotes(path) + ": read error");
    LauncherImage image;
    if (!findServiceBlocks(bytes.data(), bytes.size(), image, problem, true))
        return failure(inQuotes(path) + " is not a wyr launcher: " + problem);
    // Bytes after the image that hold no archive are one that lost its end.
    if (read == ZipProblem::notZip && unsignedPart.size() > image.imageSize)
        return failure("the archive of " + inQuotes(path) +
                       " is damaged: " + std::to_string(unsignedPart.size() - image.imageSize) +
                       " bytes follow the launcher image, but " + detail);
    if (read != ZipProblem::notZip && describeZipProblem(read, "the archive of " + inQuotes(path), detail, problem))
        return failure(problem);

    printOutput("file: %s\n", path.c_str());
    printOutput("launcher: %s\n", describeLauncher(readLauncherFacts(bytes.data(), bytes.size())).c_str());
    if (read == ZipProblem::notZip) {
        printOutput("archive: none\n");
    } else {
        std::string comment(listing.commentSize, '\0');
        if (!comment.empty() &&
            !file.read(listing.commentOffset, comment.size(), reinterpret_cast<uint8_t*>(&comment[0])))
            return failure("cannot read " + inQuotes(path) + ": read error");
        printOutput("settings text: %zu bytes\n", comment.size());
        size_t start = 0;
        while (start < comment.size()) {
            size_t end = comment.find_first_of("\r\n", start);
            if (end == std::string::npos)
                end = comment.size();
            printOutput("  %s\n", comment.substr(start, end - start).c_str());
            // CR LF and LF CR end one line; any other CR or LF ends one by itself.
            if (end + 1 < comment.size() && comment[end] != comment[end + 1] &&
                (comment[end + 1] == '\r' || comment[end + 1] == '\n'))
                ++end;
            start = end + 1;
        }
        std::set<std::string> names;
        for (const ZipEntry& entry : listing.entries)
            names.insert(entry.name);
        printOutput("archive entries: %zu\n", listing.entries.size());
        printOutput("bridge classes: %s\n", holdsBridge(names) ? "present" : "absent");
        if (!printMergedJars(unsignedPart, listing, comment, problem))
            return failure("the archive of " + inQuotes(path) + " " + problem);
    }
    if (image.portableExecutable) {
        ManifestCodePage codePage = manifestCodePage(bytes.data(), image);
        printOutput("code page: %s\n", codePage == ManifestCodePage::utf8 ? "UTF-8 (the manifest's activeCodePage)"
                                       : codePage == ManifestCodePage::ansi
                                           ? "the system's ANSI code page"
                                           : "the system's ANSI code page (no manifest)");
        if (signature.size != 0)
            printOutput("signature: %zu bytes (certificate table at byte %zu)\n", signature.size, signature.start);
        else
            printOutput("signature: none\n");
    }
    if (theBridgeClassCount == 0)
        printOutput("note: this wyr-pack was built without the bridge classes\n");
    for (const ServiceBlock& block : image.serviceBlocks) {
        std::vector<std::u16string> texts;
        if (!readStringBlock(bytes.data() + block.offset, serviceBlockUnits, texts))
            return failure("the service string block (language " + std::to_string(block.language) + ") is damaged");
        printOutput("service texts, language %u:\n", static_cast<unsigned>(block.language));
        for (size_t index = 0; index < serviceTextCount; ++index)
            printOutput("  %s: %s\n", serviceTextLabels[index], fromUnits(texts[index]).c_str());
    }
    if (image.portableExecutable)
        printDesktopResources(bytes.data(), bytes.size());
    printBundledRuntime(path);
    return 0;
}
