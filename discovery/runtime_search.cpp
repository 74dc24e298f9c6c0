// Finds the Java runtime library in the order jre_order gives, passing over candidates that cannot work.
// SPDX-License-Identifier: Apache-2.0
#include "discovery/runtime_search.h"

#include <string.h>

#include "config/launch_config.h"
#include "discovery/runtime_release.h"
#include "discovery/version_check.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/ownership.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/runtime_files.h"
#include "platform/trace.h"

const char* theSystemJavaRoot = "";

namespace {

const char knownStrategies[] = "csiep";

// Runtimes of Java 9 and later register under the second and third key only; the classic key
// stays first so that a machine that was found before is found the same way.
const char* const javaSoftKeys[] = {
    "SOFTWARE\\JavaSoft\\Java Runtime Environment",
    "SOFTWARE\\JavaSoft\\JRE",
    "SOFTWARE\\JavaSoft\\JDK",
    nullptr,
};
const char ibmKey[] = "SOFTWARE\\IBM\\Java2 Runtime Environment";

// Where today's installers record their runtimes when they leave the JavaSoft keys alone: below
// each key, one subkey per installed version, and in it (or in the subkey named here) the value
// that holds the runtime's home folder.
struct VendorKey {
    const char* key;
    const char* valueKey;
    const char* valueName;
};
const VendorKey vendorKeys[] = {
    {"SOFTWARE\\Eclipse Adoptium\\JDK", "\\hotspot\\MSI", "Path"},
    {"SOFTWARE\\Eclipse Adoptium\\JRE", "\\hotspot\\MSI", "Path"},
    {"SOFTWARE\\Eclipse Foundation\\JDK", "\\hotspot\\MSI", "Path"},
    {"SOFTWARE\\Eclipse Foundation\\JRE", "\\hotspot\\MSI", "Path"},
    {"SOFTWARE\\AdoptOpenJDK\\JDK", "\\hotspot\\MSI", "Path"},
    {"SOFTWARE\\AdoptOpenJDK\\JRE", "\\hotspot\\MSI", "Path"},
    {"SOFTWARE\\Microsoft\\JDK", "\\hotspot\\MSI", "Path"},
    {"SOFTWARE\\Azul Systems\\Zulu", "", "InstallationPath"},
    {nullptr, nullptr, nullptr},
};

const char* const homeVariables[] = {"JRE_HOME", "JAVA_HOME", nullptr};

// Empty when the whole text cannot be stored; a candidate path cut short would name another file,
// while an empty one is passed over as not found.
TextBuffer appendText(TextBuffer text, const char* more)
{
    if (!text.Append(more, static_cast<int32_t>(strlen(more))))
        return TextBuffer();
    return text;
}

[[nodiscard]] bool appendSeparatorIfMissing(TextBuffer& folder)
{
    return (folder.length > 0 && isFolderSeparator(folder.chars[folder.length - 1])) ||
           folder.Append(&folderSeparator, 1);
}

// The folder that holds 'path', without its closing separator; empty when there is none.
TextBuffer parentFolder(const TextBuffer& path)
{
    int32_t end = path.length;
    while (end > 0 && isFolderSeparator(path.chars[end - 1]))
        --end;
    while (end > 0 && !isFolderSeparator(path.chars[end - 1]))
        --end;
    while (end > 1 && isFolderSeparator(path.chars[end - 1]))
        --end;
    return TextBuffer(path.chars, end);
}

// The last part of 'path'.
const char* lastPart(TextBuffer& path)
{
    int32_t start = path.length;
    while (start > 0 && !isFolderSeparator(path.chars[start - 1]))
        --start;
    return path.CStr() + start;
}

// The JAVA_VERSION of the release file in the runtime's home; false when there is none.
bool releaseVersion(TextBuffer& library, TextBuffer& version)
{
    TextBuffer release;
    return readRuntimeRelease(library.CStr(), release) && releaseValue(release.CStr(), "JAVA_VERSION", version);
}

// Orders two version texts as found in registry key names ("17.0.7.7", "zulu-21") by their
// numbers, one after another; above 0 when 'left' is the higher.
int compareVersionNames(const char* left, const char* right)
{
    for (;;) {
        while (*left != 0 && (*left < '0' || *left > '9'))
            ++left;
        while (*right != 0 && (*right < '0' || *right > '9'))
            ++right;
        if (*left == 0 || *right == 0)
            return (*left != 0) - (*right != 0);
        long long leftNumber = 0;
        long long rightNumber = 0;
        for (; *left >= '0' && *left <= '9'; ++left)
            leftNumber = leftNumber < 100000000 ? leftNumber * 10 + (*left - '0') : leftNumber;
        for (; *right >= '0' && *right <= '9'; ++right)
            rightNumber = rightNumber < 100000000 ? rightNumber * 10 + (*right - '0') : rightNumber;
        if (leftNumber != rightNumber)
            return leftNumber > rightNumber ? 1 : -1;
    }
}

// One search: the verdict on each candidate, the trace that explains them, and the candidate to
// fall back on when none passes.
class RuntimeSearch {
public:
    RuntimeSearch()
    {
        if (theLaunchConfig != nullptr) {
            minimumText = theLaunchConfig->settingValue(SettingsKey::minJre);
        }
        if (minimumText.length > 0)
            minimumVersion = parseVersion(minimumText.CStr());
    }

    // With WYR_DEBUG set every candidate is explained.
    void note(const char* strategy, const char* subject, const char* verdict) const
    {
        trace(strategy, subject, verdict);
    }

    // True when the runtime library at 'path' may work: it exists as a file, is built for this
    // process and, with minjre set, its release file names no older version.
    bool accepts(const char* strategy, TextBuffer& path)
    {
        const char* name = path.CStr();
        if (!pathExists(name)) {
            note(strategy, name, "not found");
            return false;
        }
        // A FIFO would hold the loader forever, and a folder never loads.
        if (!isRegularFile(name)) {
            note(strategy, name, "not a file");
            return false;
        }
        if (fallback.length == 0 && !fallback.Append(path))
            fallback.Truncate(0);
        if (libraryFit(name) == LibraryFit::otherArchitecture) {
            note(strategy, name, "wrong architecture");
            return false;
        }
        TextBuffer version;
        if (minimumText.length > 0 && releaseVersion(path, version) &&
            versionBelow(parseVersion(version.CStr()), minimumVersion)) {
            TextBuffer verdict = appendText(Concat("too old: ", version), " < ");
            note(strategy, name, verdict.Append(minimumText) ? verdict.CStr() : "too old");
            return false;
        }
        note(strategy, name, "accepted");
        return true;
    }

    // When no candidate passed, the first that exists as a file goes to the loader, so that its
    // messages say what is wrong; a name that is no file is never handed on.
    TextBuffer result(TextBuffer found)
    {
        if (found.length > 0 || fallback.length == 0)
            return found;
        note("search", fallback.CStr(), "taken, as no candidate passed");
        return TextBuffer(fallback);
    }

    TextBuffer fallback;
    // Set when a candidate was refused in a way that ends the search.
    RuntimeRefusal refusal;

private:
    TextBuffer minimumText;
    VersionPair minimumVersion;
};

bool readRegistryValue(const RuntimeSearch& search, const char* strategy, TextBuffer& keyPath, const char* valueName,
                       TextBuffer& value)
{
    if (readMachineRegistryString(keyPath.CStr(), valueName, value))
        return true;
    TextBuffer subject = Concat("HKLM\\", keyPath);
    search.note(strategy, AppendTexts(subject, "\\", valueName) ? subject.CStr() : valueName, "no value");
    return false;
}

// The library below a registered Java home, bin\server\jvm.dll first.
TextBuffer registeredHomeLibrary(RuntimeSearch& search, const char* strategy, TextBuffer home)
{
    if (!appendSeparatorIfMissing(home))
        return TextBuffer();
    for (int index = 0; registeredHomeLibraries[index] != nullptr; ++index) {
        TextBuffer candidate = Concat(home, registeredHomeLibraries[index]);
        if (search.accepts(strategy, candidate))
            return candidate;
    }
    return TextBuffer();
}

// The library that the current version's subkey of 'keyPath' names. Where the subkey has no
// RuntimeLib and 'fromHome' allows it, the library is looked for below its JavaHome.
TextBuffer probeRegisteredRuntime(RuntimeSearch& search, TextBuffer keyPath, bool fromHome, const char* strategy)
{
    TextBuffer version;
    if (!readRegistryValue(search, strategy, keyPath, "CurrentVersion", version))
        return TextBuffer();
    if (!AppendTexts(keyPath, "\\", version))
        return TextBuffer();
    TextBuffer library;
    if (readRegistryValue(search, strategy, keyPath, "RuntimeLib", library)) {
        // The path stands as stored: a %NAME% in it is not expanded.
        if (search.accepts(strategy, library))
            return library;
        return TextBuffer();
    }
    TextBuffer home;
    if (!fromHome || !readRegistryValue(search, strategy, keyPath, "JavaHome", home) || home.length == 0)
        return TextBuffer();
    return registeredHomeLibrary(search, strategy, home);
}

// Java 9 and later register under the newer keys and record only where the runtime is
// installed, so their subkeys are also searched below JavaHome.
TextBuffer registeredJavaSoftLibrary(RuntimeSearch& search)
{
    for (int index = 0; javaSoftKeys[index] != nullptr; ++index) {
        TextBuffer found = probeRegisteredRuntime(search, TextBuffer(javaSoftKeys[index]), true, "registry s");
        if (found.length > 0)
            return found;
    }
    return TextBuffer();
}

// The runtime library below one Java home: the home itself, then each of the platform's
// relative folders, each time the library and then one level of subfolders.
TextBuffer probeHome(RuntimeSearch& search, const char* strategy, TextBuffer home)
{
    if (!appendSeparatorIfMissing(home))
        return TextBuffer();
    for (int relative = 0; javaHomeFolders[relative] != nullptr; ++relative) {
        TextBuffer folder = Concat(home, javaHomeFolders[relative]);
        TextBuffer candidate = Concat(folder, runtimeLibraryName);
        if (search.accepts(strategy, candidate))
            return candidate;
        // One level down, in the order the platform lists the entries; never deeper.
        FolderListing listing;
        if (!listing.open(folder.CStr()))
            continue;
        TextBuffer name;
        bool isFolder = false;
        while (listing.next(name, isFolder)) {
            if (!isFolder || name.Compare(".") == 0 || name.Compare("..") == 0)
                continue;
            TextBuffer nested = Concat(folder, name.CStr());
            if (!nested.Append(&folderSeparator, 1) || !AppendTexts(nested, runtimeLibraryName))
                continue;
            if (search.accepts(strategy, nested))
                return nested;
        }
    }
    return TextBuffer();
}

// The runtimes the vendors' installers register under keys of their own, the highest version
// first, whichever vendor it comes from. Their keys name a Java home, and a development kit of
// Java 8 keeps its runtime below jre, so each home is searched as a home folder is.
TextBuffer registeredVendorLibrary(RuntimeSearch& search)
{
    TextList versions;
    TextList homes;
    for (const VendorKey* vendor = vendorKeys; vendor->key != nullptr; ++vendor) {
        TextList subkeys;
        if (!listMachineRegistrySubkeys(vendor->key, subkeys)) {
            search.note("registry s", appendText(TextBuffer("HKLM\\"), vendor->key).CStr(), "no key");
            continue;
        }
        for (int32_t index = 0; index < subkeys.Count(); ++index) {
            TextBuffer keyPath;
            if (!AppendTexts(keyPath, vendor->key, "\\", subkeys.Item(index), vendor->valueKey))
                continue;
            TextBuffer home;
            // The two lists stay in step: a home whose version cannot be kept is not kept either.
            if (readRegistryValue(search, "registry s", keyPath, vendor->valueName, home) && home.length > 0 &&
                versions.Add(subkeys.Item(index)) && !homes.Add(home.CStr()))
                versions.Truncate(versions.Count() - 1);
        }
    }
    ByteArray tried;
    if (!tried.SetLength(homes.Count()))
        return TextBuffer();
    for (int32_t index = 0; index < homes.Count(); ++index)
        tried.chars[index] = 0;
    for (int32_t round = 0; round < homes.Count(); ++round) {
        int32_t best = -1;
        for (int32_t index = 0; index < homes.Count(); ++index) {
            if (tried.chars[index] == 0 &&
                (best < 0 || compareVersionNames(versions.Item(index), versions.Item(best)) > 0))
                best = index;
        }
        tried.chars[best] = 1;
        TextBuffer found = probeHome(search, "registry s", TextBuffer(homes.Item(best)));
        if (found.length > 0)
            return found;
    }
    return TextBuffer();
}

// A java program's runtime: the folder above its own, bin.
TextBuffer programHome(const TextBuffer& program) { return parentFolder(parentFolder(program)); }

// The names the system gives its default Java, their links followed.
TextBuffer systemDefaultLibrary(RuntimeSearch& search)
{
    for (int index = 0; systemJavaNames[index] != nullptr; ++index) {
        TextBuffer name = appendText(TextBuffer(theSystemJavaRoot), systemJavaNames[index]);
        if (!pathExists(name.CStr())) {
            search.note("system", name.CStr(), "not found");
            continue;
        }
        TextBuffer target = resolveLinks(name.CStr());
        search.note("system", name.CStr(), appendText(TextBuffer("leads to "), target.CStr()).CStr());
        TextBuffer home = isRegularFile(target.CStr()) ? programHome(target) : TextBuffer(target);
        TextBuffer found = probeHome(search, "system", home);
        if (found.length > 0)
            return found;
    }
    return TextBuffer();
}

TextBuffer systemLibrary(RuntimeSearch& search)
{
    TextBuffer found = registeredJavaSoftLibrary(search);
    if (found.length > 0)
        return found;
    TextBuffer vendors = registeredVendorLibrary(search);
    if (vendors.length > 0)
        return vendors;
    return systemDefaultLibrary(search);
}

// The java programs on the PATH, their links followed, and the runtimes they belong to: the
// one the shell would run first, then those behind it.
TextBuffer searchPathLibrary(RuntimeSearch& search)
{
    TextList programs;
    findOnSearchPath(javaProgramName, programs);
    if (programs.Count() == 0)
        search.note("path", javaProgramName, "not on PATH");
    for (int32_t index = 0; index < programs.Count(); ++index) {
        TextBuffer target = resolveLinks(programs.Item(index));
        search.note("path", programs.Item(index), appendText(TextBuffer("leads to "), target.CStr()).CStr());
        // A PATH entry may be any folder, the current one included: the runtime of a program that
        // another account could have put there is not loaded.
        TextBuffer checked;
        const char* problem = chainControlProblem(programs.Item(index), checked);
        if (problem == nullptr)
            problem = chainControlProblem(target.CStr(), checked);
        if (problem != nullptr) {
            search.note("path", programs.Item(index), appendText(TextBuffer("passed over: "), problem).CStr());
            continue;
        }
        // Oracle's installers put copies of their programs in a javapath folder of their own (those
        // of Java 8 links there to a javapath_target_N folder of copies); the runtime those run is
        // the one they register.
        TextBuffer listed = parentFolder(TextBuffer(programs.Item(index)));
        TextBuffer folder = parentFolder(target);
        bool javapath =
            equalsIgnoringCase(lastPart(listed), "javapath") || equalsIgnoringCase(lastPart(folder), "javapath");
        if (javapath)
            search.note("path", listed.CStr(), "Oracle's javapath: the runtime the JavaSoft keys register");
        TextBuffer found =
            javapath ? registeredJavaSoftLibrary(search) : probeHome(search, "path", programHome(target));
        if (found.length > 0)
            return found;
    }
    return TextBuffer();
}

// The jvmdll setting, expanded; empty when it has none.
TextBuffer configuredValue()
{
    TextBuffer value;
    if (theLaunchConfig != nullptr) {
        TextBuffer setting = theLaunchConfig->settingValue(SettingsKey::jvmDll);
        TextBuffer expanded = expandVariables(setting);
        if (!value.Append(expanded))
            value.Truncate(0);
    }
    return value;
}

// Whether 'resolved', found for the jvmdll value 'value', may be loaded; 'refusal' says why not.
// The application's own runtime, beside it: the account that runs it (root, a service's) loads what
// whoever may change that folder put there. One from the start folder was held to its whole chain
// of folders already.
bool configuredLibraryTrusted(TextBuffer& value, TextBuffer& resolved, RuntimeRefusal& refusal)
{
    bool besideExecutable = !isAbsolutePath(value.CStr()) && resolved.length > ExeDirectory.length &&
                            memcmp(resolved.chars, ExeDirectory.chars, static_cast<size_t>(ExeDirectory.length)) == 0;
    if (!besideExecutable || treeControlled(ExeDirectory.CStr(), resolved.CStr(), refusal.entry, refusal.detail)) {
        refusal = RuntimeRefusal();
        return true;
    }
    refusal.library = TextBuffer(resolved);
    return false;
}

TextBuffer configuredLibrary(RuntimeSearch& search)
{
    TextBuffer value = configuredValue();
    if (value.length == 0) {
        search.note("configured", settingsKeyName(SettingsKey::jvmDll), "not set");
        return TextBuffer();
    }
    TextBuffer resolved = resolvePath(value);
    if (!search.accepts("configured", resolved))
        return TextBuffer();
    RuntimeRefusal& refusal = search.refusal;
    if (!configuredLibraryTrusted(value, resolved, refusal)) {
        TextBuffer verdict = Concat("refused: another account may change ", refusal.entry);
        search.note("configured", resolved.CStr(),
                    AppendTexts(verdict, " (", refusal.detail, ")") ? verdict.CStr() : "refused");
        return TextBuffer();
    }
    return resolved;
}

TextBuffer homesLibrary(RuntimeSearch& search)
{
    for (int variable = 0; homeVariables[variable] != nullptr; ++variable) {
        TextBuffer home;
        if (!readEnvironment(homeVariables[variable], home) || home.length == 0) {
            search.note("environment", homeVariables[variable], "not set");
            continue;
        }
        // Taken as written: no %NAME% expansion, no relative-path resolution.
        TextBuffer found = probeHome(search, "environment", home);
        if (found.length > 0)
            return found;
    }
    return TextBuffer();
}

// Lowercase, and the platform's default order when not one character names a strategy; the
// trace tells which order runs and where it came from.
TextBuffer searchOrder()
{
    TextBuffer order;
    if (theLaunchConfig != nullptr) {
        TextBuffer setting = theLaunchConfig->settingValue(SettingsKey::jreOrder);
        if (!order.Append(setting))
            order.Truncate(0);
    }
    bool namesStrategy = false;
    for (int32_t index = 0; index < order.length; ++index) {
        char& c = order.chars[index];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (ContainsChar(knownStrategies, c))
            namesStrategy = true;
    }
    if (!namesStrategy) {
        order.Truncate(0);
        if (!order.Append(defaultSearchOrder, static_cast<int32_t>(strlen(defaultSearchOrder))))
            order.Truncate(0);
    }
    trace("search", "order", appendText(TextBuffer(order), namesStrategy ? " (jre_order)" : " (the default)").CStr());
    return order;
}

TextBuffer runStrategy(RuntimeSearch& search, char letter)
{
    switch (letter) {
    case 'c': return configuredLibrary(search);
    case 's': return systemLibrary(search);
    case 'i': return probeRegisteredRuntime(search, TextBuffer(ibmKey), false, "registry i");
    case 'e': return homesLibrary(search);
    case 'p': return searchPathLibrary(search);
    default: return TextBuffer();
    }
}

} // namespace

TextBuffer findJvmLibrary(RuntimeRefusal* refusal)
{
    RuntimeSearch search;
    TextBuffer order = searchOrder();
    for (int32_t index = 0; index < order.length; ++index) {
        TextBuffer found = runStrategy(search, order.chars[index]);
        if (found.length > 0)
            return found;
        // Another runtime in its place would hide what is wrong with the application's own.
        if (search.refusal.library.length > 0) {
            if (refusal != nullptr)
                *refusal = static_cast<RuntimeRefusal&&>(search.refusal);
            return TextBuffer();
        }
    }
    return search.result(TextBuffer());
}

TextBuffer probeRegistry(TextBuffer keyPath)
{
    RuntimeSearch search;
    return search.result(probeRegisteredRuntime(search, keyPath, false, "registry i"));
}

TextBuffer probeJavaHomes()
{
    RuntimeSearch search;
    return search.result(homesLibrary(search));
}

RuntimeRefusal configuredRuntimeRefusal()
{
    RuntimeRefusal refusal;
    TextBuffer value = configuredValue();
    TextBuffer resolved = resolvePath(value);
    if (value.length > 0 && pathExists(resolved.CStr()))
        configuredLibraryTrusted(value, resolved, refusal);
    return refusal;
}
