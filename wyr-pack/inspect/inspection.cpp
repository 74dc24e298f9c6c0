// wyr-pack --inspect: what a package or an application folder holds, reported line by line.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/inspect/inspection.h"

#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "config/certificate_table.h"
#include "config/settings_keys.h"
#include "wyr-pack/folder/app_folder.h"
#include "wyr-pack/image/icon_group.h"
#include "wyr-pack/image/launcher_kind.h"
#include "wyr-pack/image/manifest_code_page.h"
#include "wyr-pack/image/resource_tree.h"
#include "wyr-pack/image/stub_strings.h"
#include "wyr-pack/image/version_record.h"
#include "wyr-pack/io/console_output.h"
#include "wyr-pack/io/file_io.h"
#include "wyr-pack/io/wide_text.h"
#include "wyr-pack/jar/jar_manifest.h"
#include "wyr-pack/jar/jar_merge.h"
#include "wyr-pack/package/bridge_classes.h"
#include "wyr-pack/package/settings_text.h"
#include "wyr-pack/zip/zip_archive.h"

namespace {

// The part of a file before its signature, which is where a signed package's archive ends.
class BoundedSource : public ZipSource {
public:
    // Holds a reference to 'file', which must outlive this source; 'signatureOffset' is the file
    // size less the certificate table, so an unsigned file (table size 0) is bounded at its full
    // length.
    BoundedSource(ZipSource& file, uint64_t signatureOffset) : whole(file), length(signatureOffset) {}
    uint64_t size() const override { return length; }
    bool read(uint64_t offset, size_t count, uint8_t* out) override
    {
        // The offset is compared first so that length - offset cannot wrap: with length 100,
        // offset 90 and count 20, 20 > 10 refuses the read, while offset 90 and count 10 ends
        // exactly at byte 100 and passes.
        pastSignature = offset > length || count > length - offset;
        return !pastSignature && whole.read(offset, count, out);
    }
    // Names the signature only when the latest read crossed the bound; any other failure is the
    // wrapped file's own reason.
    std::string readProblem() const override
    {
        return pastSignature ? "that byte lies in the signature" : whole.readProblem();
    }

private:
    ZipSource& whole;
    uint64_t length;
    // Set by every read, so it describes only the latest one.
    bool pastSignature = false;
};

// Parses the resource tree of the image bytes, prints the icon group's description, then the
// numbers and texts of the first version resource whose record reads.
void printDesktopResources(const uint8_t* bytes, size_t size)
{
    std::vector<ResourceItem> items;
    std::string problem;
    if (!readResources(bytes, size, items, problem)) {
        printOutput("resources: unreadable (%s)\n", printable(problem).c_str());
        return;
    }
    std::string icon = describeIconGroup(items);
    printOutput("icon: %s\n", icon.empty() ? "none" : icon.c_str());
    for (const ResourceItem& item : items) {
        VersionRecord record;
        // Named types and other ids are skipped, as are version resources whose record does not
        // parse; the 'problem' such a parse leaves is not printed.
        if (item.type.named || item.type.id != versionType || !readVersionRecord(item.data, record, problem))
            continue;
        printOutput("version record:\n");
        // The two arrays follow the order of versionKeys, whose first versionNumberKeys entries
        // name the numbers: index 0 the file version, 1 the product version.
        const uint16_t* numbers[] = {record.fileVersion, record.productVersion};
        for (size_t index = 0; index < versionNumberKeys; ++index)
            printOutput("  %s (number): %u.%u.%u.%u\n", versionKeys[index], numbers[index][0], numbers[index][1],
                        numbers[index][2], numbers[index][3]);
        for (const auto& text : record.texts)
            printOutput("  %s: %s\n", printable(narrowFromUtf16(text.first)).c_str(),
                        printable(narrowFromUtf16(text.second)).c_str());
        // Only the first readable version record is shown; leaving the loop means there was none.
        return;
    }
    printOutput("version record: none\n");
}

// True only when every name in bridgeEntryNames is an entry of the archive; one missing name is
// enough for false.
bool holdsBridge(const std::set<std::string>& names)
{
    for (const char* name : bridgeEntryNames) {
        if (names.count(name) == 0)
            return false;
    }
    return true;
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
        // Manifests are read until one yields attributes, and later ones are passed over, while
        // service files are still gathered to the end of the listing.
        if (!isManifest(entry.name) || !attributes.empty())
            continue;
        // Reads at most largestJarText bytes; a true result means the read failed and its message,
        // naming the manifest, is left in 'problem'.
        if (describeZipProblem(readEntryData(source, entry, largestJarText, bytes, detail), "manifest", detail,
                               problem))
            return false;
        attributes = readMainAttributes(std::string(bytes.begin(), bytes.end()));
    }
    std::string mainClass;
    // A main module in the settings text takes precedence over a main class; the main class is
    // credited to the manifest only when it is non-empty and equal to its Main-Class, otherwise to
    // the mainclass line.
    if (firstKeyValue(settings, SettingsKey::mainModule, mainClass))
        printOutput("main module: %s\n", printable(mainClass).c_str());
    else if (!firstKeyValue(settings, SettingsKey::mainClass, mainClass))
        printOutput("main class: none\n");
    else if (!mainClass.empty() && mainClass == mainClassOf(attributes))
        printOutput("main class: %s (the manifest's Main-Class)\n", printable(mainClass).c_str());
    else
        printOutput("main class: %s (the mainclass line)\n", printable(mainClass).c_str());
    printOutput("multi-release: %s\n", isMultiRelease(attributes) ? "yes" : "no");
    printOutput("service files: %zu\n", services.size());
    for (const ZipEntry* entry : services) {
        if (describeZipProblem(readEntryData(source, *entry, largestJarText, bytes, detail), "service file", detail,
                               problem))
            return false;
        std::string providers;
        // Providers are joined with ", ", so a service file that names none prints an empty list.
        for (const std::string& provider : serviceProviders(std::string(bytes.begin(), bytes.end())))
            providers += (providers.empty() ? "" : ", ") + provider;
        printOutput("  %s: %s\n", printable(entry->name).c_str(), printable(providers).c_str());
    }
    return true;
}

} // namespace

// A folder is turned into its executable and inspected as that file; a file is bounded before its
// signature, its archive listed, its launcher image read and checked, and each part printed in
// turn.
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
    // Only the first 64 KiB, or the whole file when smaller, are read here; the certificate search
    // also gets the full file size.
    if (!file.read(0, head.size(), head.data()))
        return failure("cannot read " + inQuotes(path) + ": " + file.readProblem());
    CertificateTable signature;
    // A file without a certificate table keeps an empty table, whose size 0 lets the bounded
    // source cover the whole file.
    if (!findTrailingCertificateTable(head.data(), head.size(), static_cast<size_t>(file.size()), signature))
        signature = CertificateTable();
    // The listing is read through the bound, so the archive's end is sought before the signature
    // rather than inside it.
    BoundedSource unsignedPart(file, file.size() - signature.size);
    ZipListing listing;
    ZipProblem read = readZipListing(unsignedPart, listing, detail);
    // Only the launcher's image is read whole: it ends where the archive starts, and without a
    // readable archive it lies within the first bytes, as no launcher comes near their size.
    const uint64_t largestImage = 64 << 20;
    // With a readable archive the image is everything before archiveStart; otherwise it is the
    // whole unsigned part, capped at 64 MiB, so an unsigned 200 MiB file with no archive reads its
    // first 64 MiB.
    uint64_t imageBytes = read == ZipProblem::none ? listing.archiveStart : std::min(unsignedPart.size(), largestImage);
    std::vector<uint8_t> bytes(static_cast<size_t>(imageBytes));
    if (!file.read(0, bytes.size(), bytes.data()))
        return failure("cannot read " + inQuotes(path) + ": " + file.readProblem());
    LauncherImage image;
    if (!findServiceBlocks(bytes.data(), bytes.size(), image, problem, true))
        return failure(inQuotes(path) + " is not a wyr launcher: " + problem);
    // Bytes after the image that hold no archive are one that lost its end.
    if (read == ZipProblem::notZip && unsignedPart.size() > image.imageSize)
        return failure("the archive of " + inQuotes(path) +
                       " is damaged: " + std::to_string(unsignedPart.size() - image.imageSize) +
                       " bytes follow the launcher image, but " + detail);
    // Any listing problem other than notZip fails the run with the message describeZipProblem
    // builds.
    if (read != ZipProblem::notZip && describeZipProblem(read, "the archive of " + inQuotes(path), detail, problem))
        return failure(problem);

    printOutput("file: %s\n", printable(path).c_str());
    printOutput("launcher: %s\n", describeLauncher(readLauncherFacts(bytes.data(), bytes.size())).c_str());
    if (read == ZipProblem::notZip) {
        printOutput("archive: none\n");
    } else {
        // The comment is read from the file at commentOffset, with the size the listing gave; an
        // empty comment skips the read.
        std::string comment(listing.commentSize, '\0');
        if (!comment.empty() &&
            !file.read(listing.commentOffset, comment.size(), reinterpret_cast<uint8_t*>(&comment[0])))
            return failure("cannot read " + inQuotes(path) + ": " + file.readProblem());
        printOutput("settings text: %zu bytes\n", comment.size());
        size_t start = 0;
        // Splits the comment into lines on CR or LF; an empty comment prints no lines, and a final
        // line break adds no empty line after it.
        while (start < comment.size()) {
            size_t end = comment.find_first_of("\r\n", start);
            if (end == std::string::npos)
                end = comment.size();
            printOutput("  %s\n", printable(comment.substr(start, end - start)).c_str());
            // CR LF and LF CR end one line; any other CR or LF ends one by itself.
            if (end + 1 < comment.size() && comment[end] != comment[end + 1] &&
                (comment[end + 1] == '\r' || comment[end + 1] == '\n'))
                ++end;
            // For "a\r\nb", the search stops at 1, the pair check moves end to 2, and the next
            // line starts at 3 with "b"; "a\n\nb" keeps its empty middle line because the two LFs
            // are alike.
            start = end + 1;
        }
        // The names go into a set so that holdsBridge looks each one up directly.
        std::set<std::string> names;
        for (const ZipEntry& entry : listing.entries)
            names.insert(entry.name);
        printOutput("archive entries: %zu\n", listing.entries.size());
        printOutput("bridge classes: %s\n", holdsBridge(names) ? "present" : "absent");
        // The merged jars are read through the bound too, and a failure's message follows the
        // archive's quoted name.
        if (!printMergedJars(unsignedPart, listing, comment, problem))
            return failure("the archive of " + inQuotes(path) + " " + problem);
    }
    // Code page and signature are reported only for a portable executable image; a certificate
    // table found on any other image is not printed.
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
    // theBridgeClassCount concerns this wyr-pack's own build, not the inspected file.
    if (theBridgeClassCount == 0)
        printOutput("note: this wyr-pack was built without the bridge classes\n");
    for (const ServiceBlock& block : image.serviceBlocks) {
        std::vector<std::u16string> texts;
        // Each block is read as serviceBlockUnits units from its offset within the image bytes; a
        // block that does not read ends the run with its language in the message.
        if (!readStringBlock(bytes.data() + block.offset, serviceBlockUnits, texts))
            return failure("the service string block (language " + std::to_string(block.language) + ") is damaged");
        printOutput("service texts, language %u:\n", static_cast<unsigned>(block.language));
        for (size_t index = 0; index < serviceTextCount; ++index)
            printOutput("  %s: %s\n", serviceTextLabels[index], printable(narrowFromUtf16(texts[index])).c_str());
    }
    // Resources are parsed from the image bytes already in memory, after the service texts.
    if (image.portableExecutable)
        printDesktopResources(bytes.data(), bytes.size());
    // By this point a folder has been replaced by its executable's path.
    printBundledRuntime(path);
    return 0;
}
