// Merges jars into one archive as the class path sees them: order, Class-Path, services, versions.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/jar/jar_merge.h"

#include <string.h>

#include <filesystem>
#include <map>

#include "text/text_buffer.h"
#include "wyr-pack/io/console_output.h"
#include "wyr-pack/io/file_io.h"
#include "wyr-pack/io/interruption.h"
#include "wyr-pack/jar/class_path_entry.h"
#include "wyr-pack/jar/jar_manifest.h"

namespace {

const char* const manifestName = "META-INF/MANIFEST.MF";
const char* const servicePrefix = "META-INF/services/";
const char* const versionPrefix = "META-INF/versions/";
// Duplicates named in the warning; the count covers the rest.
const size_t namedDuplicates = 5;

// Signature files only match their own jar's manifest; with another manifest they would make
// the runtime reject the archive.
bool isSignatureFile(const std::string& name)
{
    if (!startsWithIgnoringCase(name.c_str(), "META-INF/", 9) || name.find('/', 9) != std::string::npos)
        return false;
    size_t dot = name.rfind('.');
    std::string suffix = dot == std::string::npos ? std::string() : name.substr(dot);
    for (const char* signatureSuffix : {".SF", ".RSA", ".DSA", ".EC"}) {
        if (equalsIgnoringCase(suffix.c_str(), signatureSuffix))
            return true;
    }
    return startsWithIgnoringCase(name.c_str() + 9, "SIG-", 4);
}

// The Java version of a versioned entry, META-INF/versions/N/NAME with N of 9 or more, and its
// NAME; 0 for any other entry, which the runtime reads at every version.
int entryVersion(const std::string& name, std::string& logical)
{
    logical = name;
    size_t prefix = strlen(versionPrefix);
    if (name.compare(0, prefix, versionPrefix) != 0)
        return 0;
    size_t slash = name.find('/', prefix);
    if (slash == std::string::npos || slash == prefix || slash - prefix > 4 || slash + 1 == name.size() ||
        name.find_first_not_of("0123456789", prefix) != slash)
        return 0;
    int version = std::stoi(name.substr(prefix, slash - prefix));
    if (version < 9)
        return 0;
    logical = name.substr(slash + 1);
    return version;
}

// One input jar: its listing and what its manifest says.
struct JarInput {
    std::string path;
    uint64_t size = 0;
    ZipListing listing;
    const ZipEntry* manifest = nullptr;
    std::string manifestText;
    std::vector<ManifestAttribute> attributes;
};

class JarMerge {
public:
    JarMerge(MergedJars& result, std::string& failure, bool classPath)
        : merged(result),
          problem(failure),
          followClassPath(classPath)
    {
    }

    // Reads 'given' and, after it, the jars its Class-Path names, depth first as the class path
    // opens them; a jar met before is passed over. The jars still to read wait on a list of their
    // own, not on the call stack: a chain is as long as its jars make it.
    bool add(const std::string& given)
    {
        std::vector<PendingJar> pending{{noJar, given}};
        while (!pending.empty()) {
            if (interruption() != 0)
                return false;
            PendingJar next = std::move(pending.back());
            pending.pop_back();
            std::string path = next.entry;
            ClassPathTarget::Kind kind = ClassPathTarget::Kind::file;
            if (next.namedBy != noJar && !resolve(next.namedBy, next.entry, path, kind))
                return false;
            // Only now, with hosts refused, is the path looked at. Each is warned of once, however
            // often it is named.
            std::error_code error;
            std::filesystem::path key = std::filesystem::weakly_canonical(nativePath(path), error);
            if (error)
                key = std::filesystem::absolute(nativePath(path), error);
            if (!seen.insert(key).second)
                continue;
            if (next.namedBy != noJar && !isJar(next, path, kind))
                continue;
            if (inputs.size() == mostJars) {
                problem = "more than " + std::to_string(mostJars) + " JARs to merge: " +
                          (next.namedBy == noJar ? "the JARs given"
                                                 : "the Class-Path of " + inQuotes(inputs[next.namedBy].path) +
                                                       " names " + inQuotes(path)) +
                          " beyond that";
                return false;
            }
            inputs.emplace_back();
            canonical.push_back(narrowName(key));
            if (!read(path, inputs.back()))
                return false;
            if (next.namedBy != noJar)
                merged.warnings.push_back("packaged from the Class-Path of " + inQuotes(inputs[next.namedBy].path) +
                                          ": " + inQuotes(path));
            const std::string* classPath = findAttribute(inputs.back().attributes, "Class-Path");
            if (!followClassPath || classPath == nullptr)
                continue;
            std::vector<std::string> entries = splitClassPath(*classPath);
            for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
                pending.push_back({inputs.size() - 1, *entry});
        }
        return true;
    }

    std::vector<JarInput> inputs;

private:
    // A Class-Path entry waiting to be read, with the input that names it; a jar given has none.
    struct PendingJar {
        size_t namedBy;
        std::string entry;
    };
    static const size_t noJar = static_cast<size_t>(-1);

    bool read(const std::string& path, JarInput& input)
    {
        std::string detail;
        InputFile file;
        input.path = path;
        if (!file.open(path, detail)) {
            problem = "cannot read the JAR " + inQuotes(path) + ": " + detail;
            return false;
        }
        input.size = file.size();
        ZipProblem read = readZipListing(file, input.listing, detail);
        if (describeZipProblem(read, "the JAR " + inQuotes(path), detail, problem))
            return false;
        for (const ZipEntry& entry : input.listing.entries) {
            if (input.manifest == nullptr && isManifest(entry.name))
                input.manifest = &entry;
        }
        if (input.manifest == nullptr)
            return true;
        std::vector<uint8_t> bytes;
        read = readEntryData(file, *input.manifest, largestJarText, bytes, detail);
        if (describeZipProblem(read, "the JAR " + inQuotes(path), detail, problem))
            return false;
        input.manifestText.assign(bytes.begin(), bytes.end());
        input.attributes = readMainAttributes(input.manifestText);
        return true;
    }

    // The local path a Class-Path entry of the input 'namedBy' leads to, and whether it names a
    // folder; false, with the problem, for one that names a host or another scheme.
    bool resolve(size_t namedBy, const std::string& entry, std::string& path, ClassPathTarget::Kind& kind)
    {
        ClassPathTarget target = resolveClassPathEntry(canonical[namedBy], entry);
        if (target.kind == ClassPathTarget::Kind::refused) {
            problem = "the Class-Path of " + inQuotes(inputs[namedBy].path) + " names " + inQuotes(entry) + ", " +
                      target.path + "; refused (--no-class-path packages no Class-Path JAR)";
            return false;
        }
        path = target.path;
        kind = target.kind;
        return true;
    }

    // True for a Class-Path entry that names a jar here; a warning for one that names a folder or
    // nothing, which the class path passes over.
    bool isJar(const PendingJar& named, const std::string& path, ClassPathTarget::Kind kind)
    {
        std::string naming =
            "the Class-Path of " + inQuotes(inputs[named.namedBy].path) + " names " + inQuotes(named.entry);
        std::error_code error;
        if (kind == ClassPathTarget::Kind::folder)
            merged.warnings.push_back(naming + ", a folder; only jars are packaged");
        else if (!std::filesystem::is_regular_file(nativePath(path), error))
            merged.warnings.push_back(naming + ", but there is no " + inQuotes(path) + "; not packaged");
        else
            return true;
        return false;
    }

    MergedJars& merged;
    std::string& problem;
    bool followClassPath;
    std::set<std::filesystem::path> seen;
    // Each input's path with links resolved, as the runtime takes a jar's to resolve its Class-Path.
    std::vector<std::string> canonical;
};

bool readText(const JarInput& input, const ZipEntry& entry, std::string& text, std::string& problem,
              size_t limit = largestJarText)
{
    InputFile file;
    std::string detail;
    std::vector<uint8_t> bytes;
    if (!file.open(input.path, detail) || file.size() != input.size) {
        problem = "the JAR " + inQuotes(input.path) + " changed or went away while it was packaged";
        return false;
    }
    ZipProblem read = readEntryData(file, entry, limit, bytes, detail);
    if (describeZipProblem(read, "the JAR " + inQuotes(input.path), detail, problem))
        return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// The manifest of the first jar that has one, as the class path finds it; rewritten when the
// archive is multi-release and it does not say so, or when it is not the first jar's and
// carries the splash screen that only the first jar's may name. A manifest that names a splash
// screen is stored uncompressed, as the launcher, which has no inflater, reads it.
bool planManifest(const std::vector<JarInput>& inputs, bool multiRelease, ZipWriter& writer,
                  std::set<std::string>& names, size_t& signedJar)
{
    signedJar = inputs.size();
    for (size_t index = 0; index < inputs.size(); ++index) {
        const JarInput& input = inputs[index];
        if (input.manifest == nullptr)
            continue;
        std::string text = input.manifestText;
        if (multiRelease && !isMultiRelease(input.attributes)) {
            std::string yes = "true";
            text = replaceMainAttribute(text, "Multi-Release", &yes);
        }
        // Also when only the launcher would read it: on a last line without a line end.
        if (index != 0)
            text = replaceMainAttribute(text, "SplashScreen-Image", nullptr);
        names.insert(input.manifest->name);
        bool splash = index == 0 && findAttribute(input.attributes, "SplashScreen-Image") != nullptr;
        // Unchanged, stored or not, it still matches its jar's signature files.
        if (text == input.manifestText)
            signedJar = index;
        if (text == input.manifestText && !splash)
            writer.addCopied(index, input.listing.directory.data(), *input.manifest);
        else
            writer.addStored(manifestName, reinterpret_cast<const uint8_t*>(text.data()), text.size());
        return true;
    }
    return true;
}

// Each service file that one jar alone has is copied; those of one name in several jars are
// joined, one file at a time, and compressed. What they unpack to in all is checked before any
// is read, so that a few megabytes of jars cannot make gigabytes of work, memory or output.
bool planServiceFiles(const std::vector<JarInput>& inputs, const std::vector<std::string>& order,
                      const std::map<std::string, std::vector<std::pair<size_t, const ZipEntry*>>>& services,
                      ZipWriter& writer, std::string& problem)
{
    uint64_t unpacked = 0;
    const ZipEntry* largest = nullptr;
    size_t largestJar = 0;
    for (const auto& found : services) {
        if (found.second.size() < 2)
            continue;
        for (const auto& place : found.second) {
            unpacked += place.second->uncompressedSize;
            if (largest == nullptr || place.second->uncompressedSize > largest->uncompressedSize) {
                largest = place.second;
                largestJar = place.first;
            }
        }
    }
    if (unpacked > largestJoinedServiceText) {
        problem = "the service files that stand in more than one JAR unpack to " + std::to_string(unpacked) +
                  " bytes, more than the " + std::to_string(largestJoinedServiceText) +
                  " bytes that are joined; the largest is " + largest->name + " of " +
                  inQuotes(inputs[largestJar].path) + " (" + std::to_string(largest->uncompressedSize) + " bytes)";
        return false;
    }
    for (const std::string& name : order) {
        const auto& found = services.at(name);
        if (found.size() == 1) {
            writer.addCopied(found[0].first, inputs[found[0].first].listing.directory.data(), *found[0].second);
            continue;
        }
        ServiceFileJoiner joiner;
        for (const auto& place : found) {
            std::string text;
            if (interruption() != 0 || !readText(inputs[place.first], *place.second, text, problem))
                return false;
            joiner.add(text);
            if (joiner.joined().size() > largestJarText) {
                problem = "the service file " + name + " joined from " + std::to_string(found.size()) +
                          " JARs comes to more than " + std::to_string(largestJarText) +
                          " bytes, the most a service file may hold";
                return false;
            }
        }
        const std::string& joined = joiner.joined();
        writer.addDeflated(name, reinterpret_cast<const uint8_t*>(joined.data()), joined.size());
    }
    return true;
}

} // namespace

bool describeZipProblem(ZipProblem problem, const std::string& what, const std::string& detail, std::string& message)
{
    switch (problem) {
    case ZipProblem::none: return false;
    case ZipProblem::notZip: message = what + " is not a ZIP archive (" + detail + ")"; break;
    case ZipProblem::truncated: message = what + " is truncated: " + detail; break;
    case ZipProblem::inconsistent: message = what + " has a central directory that does not add up: " + detail; break;
    case ZipProblem::unsupported: message = what + ": " + detail; break;
    }
    return true;
}

bool isManifest(const std::string& name) { return equalsIgnoringCase(name.c_str(), manifestName); }

bool isServiceFile(const std::string& name)
{
    size_t prefix = strlen(servicePrefix);
    return name.size() > prefix && name.compare(0, prefix, servicePrefix) == 0 &&
           name.find('/', prefix) == std::string::npos;
}

bool mergeJars(const std::vector<std::string>& given, bool followClassPath, ZipWriter& writer,
               std::set<std::string>& names, MergedJars& merged, std::string& problem)
{
    merged = MergedJars();
    JarMerge reader(merged, problem, followClassPath);
    for (const std::string& jar : given) {
        if (interruption() != 0 || !reader.add(jar))
            return false;
    }
    const std::vector<JarInput>& inputs = reader.inputs;
    // A modular program may keep all of its classes on the module path.
    if (inputs.empty())
        return true;
    bool multiRelease = false;
    for (const JarInput& input : inputs) {
        merged.jars.push_back(input.path);
        merged.sizes.push_back(input.size);
        multiRelease = multiRelease || isMultiRelease(input.attributes);
    }

    const std::vector<ManifestAttribute>& main = inputs[0].attributes;
    merged.mainClass = mainClassOf(main);
    std::vector<std::string> skipped;
    if (!manifestVmOptions(main, merged.vmOptions, skipped, problem)) {
        problem = "the manifest of " + inQuotes(inputs[0].path) + " says " + problem;
        return false;
    }
    for (const std::string& entry : skipped)
        merged.warnings.push_back("the manifest of " + inQuotes(inputs[0].path) + " has " + entry +
                                  ", which is not MODULE/PACKAGE; left out, as java -jar leaves it out");

    size_t signedJar = inputs.size();
    planManifest(inputs, multiRelease, writer, names, signedJar);
    // The launcher hands the splash screen image to the runtime's splash library straight from
    // the executable's bytes, so it is stored uncompressed (an image is compressed already).
    const std::string* splashImage = findAttribute(main, "SplashScreen-Image");

    // For each name, the lowest version at which an earlier jar has it: a later jar's entry
    // shows only below that version, as the class path reaches that jar only there.
    std::map<std::string, int> earlier;
    std::map<std::string, std::vector<std::pair<size_t, const ZipEntry*>>> services;
    std::vector<std::string> serviceOrder;
    std::vector<std::string> duplicates;
    for (size_t index = 0; index < inputs.size(); ++index) {
        const JarInput& input = inputs[index];
        bool versioned = isMultiRelease(input.attributes);
        std::map<std::string, int> own;
        for (const ZipEntry& entry : input.listing.entries) {
            if (isManifest(entry.name) || (index != signedJar && isSignatureFile(entry.name)))
                continue;
            if (isServiceFile(entry.name)) {
                auto& found = services[entry.name];
                if (found.empty())
                    serviceOrder.push_back(entry.name);
                if (found.empty() || found.back().first != index)
                    found.push_back({index, &entry});
                continue;
            }
            std::string logical;
            int version = multiRelease ? entryVersion(entry.name, logical) : 0;
            // In a jar that is not multi-release these are plain resources, which the merged
            // archive would take for versions of classes.
            if (version != 0 && !versioned)
                continue;
            if (version == 0)
                logical = entry.name;
            auto before = earlier.find(logical);
            bool shadowed = before != earlier.end() && version >= before->second;
            if (shadowed || names.count(entry.name) != 0) {
                // Folders and the module descriptor, which the class path ignores, are no conflicts.
                if (shadowed && !entry.name.empty() && entry.name.back() != '/' && logical != "module-info.class")
                    duplicates.push_back(entry.name);
                continue;
            }
            auto mine = own.find(logical);
            if (mine == own.end() || version < mine->second)
                own[logical] = version;
            names.insert(entry.name);
            if (index == 0 && splashImage != nullptr && entry.name == *splashImage && entry.method != 0) {
                std::string image;
                if (!readText(input, entry, image, problem, largestSplashImage))
                    return false;
                writer.addStored(entry.name, reinterpret_cast<const uint8_t*>(image.data()), image.size());
            } else {
                writer.addCopied(index, input.listing.directory.data(), entry);
            }
        }
        for (const auto& lowest : own) {
            auto before = earlier.find(lowest.first);
            if (before == earlier.end() || lowest.second < before->second)
                earlier[lowest.first] = lowest.second;
        }
    }
    if (!duplicates.empty()) {
        std::string list;
        for (size_t index = 0; index < duplicates.size() && index < namedDuplicates; ++index)
            list += (index == 0 ? "" : ", ") + duplicates[index];
        if (duplicates.size() > namedDuplicates)
            list += ", ...";
        merged.warnings.push_back(std::to_string(duplicates.size()) +
                                  (duplicates.size() == 1 ? " entry stands" : " entries stand") +
                                  " in more than one JAR; the first JAR's are kept, as on the class path: " + list);
    }

    for (const std::string& name : serviceOrder)
        names.insert(name);
    return planServiceFiles(inputs, serviceOrder, services, writer, problem) && interruption() == 0;
}
