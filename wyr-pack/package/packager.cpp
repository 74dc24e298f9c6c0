// Packaging a Java application into a copy of the launcher.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/package/packager.h"

#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "config/limits.h"
#include "wyr-pack/image/launcher_kind.h"
#include "wyr-pack/image/manifest_code_page.h"
#include "wyr-pack/image/stub_signature.h"
#include "wyr-pack/image/stub_strings.h"
#include "wyr-pack/io/byte_order.h"
#include "wyr-pack/io/console_output.h"
#include "wyr-pack/io/file_io.h"
#include "wyr-pack/io/interruption.h"
#include "wyr-pack/jar/jar_merge.h"
#include "wyr-pack/package/bridge_classes.h"
#include "wyr-pack/package/desktop_resources.h"
#include "wyr-pack/package/launcher_choice.h"
#include "wyr-pack/package/service_texts.h"
#include "wyr-pack/package/settings_text.h"
#include "wyr-pack/zip/zip_archive.h"

namespace {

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
                          std::to_string(piece.offset + done) + ": " + jar.readProblem();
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

} // namespace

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
    if (!mergeJars(options.jars, !options.noClassPath, writer, names, merged, problem))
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
        printError("wyr-pack: %s\n", printable(warning).c_str());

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
