// The class-data options: which runtimes get the cache and with which options, which user options keep it out or shape it.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "vm/cache_options.h"

namespace {

// Items are joined with single spaces and no separator at the end, so {"a", "b"} gives "a b" and
// an empty list gives "".
std::string joined(const TextList& list)
{
    std::string text;
    for (int32_t index = 0; index < list.Count(); ++index)
        text += std::string(index > 0 ? " " : "") + list.Item(index);
    return text;
}

} // namespace

TEST(CacheOptions, FeatureVersionAndVmVariantDecideTheMechanism)
{
    struct Case {
        const char* text;
        int feature;
        bool cached;
    };
    // Versions 11 to 25 get the class-list archive; 10 and 8 do not, and "1.8.0_412" reads as
    // feature 8; the rows with a JVM_VARIANT or IMPLEMENTOR line keep their feature number but get
    // no cache; JAVA_VERSION_DATE alone, like empty text, gives feature 0.
    const Case cases[] = {
        {"JAVA_VERSION=\"17.0.15\"\n", 17, true},
        {"JAVA_VERSION=\"25.0.3\"\n", 25, true},
        {"JAVA_VERSION=\"13\"\n", 13, true},
        {"JAVA_VERSION=\"12.0.2\"\n", 12, true},
        {"JAVA_VERSION=\"11.0.18\"\n", 11, true},
        {"JAVA_VERSION=\"10.0.2\"\n", 10, false},
        {"JAVA_VERSION=\"1.8.0_412\"\n", 8, false},
        {"JAVA_VERSION=\"21.0.1\"\nJVM_VARIANT=\"Openj9\"\n", 21, false},
        {"IMPLEMENTOR=\"IBM Corporation\"\nJAVA_VERSION=\"17.0.8\"\n", 17, false},
        {"JAVA_VERSION_DATE=\"2025-04-15\"\n", 0, false},
        {"", 0, false},
    };
    for (const Case& c : cases) {
        // Both checks work on the parsed release rather than on the raw text.
        RuntimeRelease release = parseRuntimeRelease(c.text);
        EXPECT_EQ(featureVersion(release), c.feature) << c.text;
        EXPECT_EQ(cacheMechanismFor(release) == CacheMechanism::classListArchive, c.cached) << c.text;
    }
}

TEST(CacheOptions, UserClassDataOptionsAreRecognised)
{
    struct Case {
        const char* option;
        bool classData;
    };
    // Matching goes by option name and not by substring: -Dshare=SharedArchiveFile does not count,
    // the minus form of UseCompressedClassPointers counts but the plus form does not, and -Xlog
    // counts bare or for cds, aot, class+path or all, but not for gc or class+load.
    const Case cases[] = {
        {"-Xshare:off", true},
        {"-Xshare:dump", true},
        {"-XX:SharedArchiveFile=/tmp/a.jsa", true},
        {"-XX:ArchiveClassesAtExit=a.jsa", true},
        {"-XX:+AutoCreateSharedArchive", true},
        {"-XX:-AutoCreateSharedArchive", true},
        {"-XX:AOTCache=app.aot", true},
        {"-XX:AOTMode=record", true},
        {"-XX:+RecordDynamicDumpInfo", true},
        {"-XX:-UseSharedSpaces", true},
        {"-javaagent:agent.jar=x", true},
        {"-agentpath:/lib/libagent.so", true},
        {"--limit-modules=java.base", true},
        {"-XX:-UseCompressedClassPointers", true},
        {"-XX:+UseCompressedClassPointers", false},
        {"-XX:VMOptionsFile=options.txt", true},
        {"-agentlib:jdwp=transport=dt_socket", true},
        {"-Xrunjdwp:transport=dt_socket", true},
        {"-Xmx64m", false},
        {"-XX:+UseSerialGC", false},
        {"-Dshare=SharedArchiveFile", false},
        {"-Xlog:gc", false},
        {"-Xlog:class+load=info", false},
        {"-Xlog:cds", true},
        {"-Xlog:aot=info", true},
        {"-Xlog:class+path=info", true},
        {"-Xlog:all=warning:stderr", true},
        {"-Xlog", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isClassDataOption(c.option), c.classData) << c.option;
    EXPECT_TRUE(mentionsClassDataOption("-Xmx1g -XX:SharedArchiveFile=x"));
    // The lower-case -xshare:off is still found when the whole line is scanned.
    EXPECT_TRUE(mentionsClassDataOption("-xshare:off"));
    EXPECT_TRUE(mentionsClassDataOption("-Xmx1g -javaagent:agent.jar"));
    EXPECT_TRUE(mentionsClassDataOption("-Xmx1g -agentlib:jdwp=transport=dt_socket"));
    EXPECT_FALSE(mentionsClassDataOption("-Xmx1g -Dfile.encoding=UTF-8"));
    // -Xlog:gc alone keeps a line out, as the last check shows; here the following -Xlog:cds=info
    // brings it in.
    EXPECT_TRUE(mentionsClassDataOption("-Xmx1g -Xlog:gc -Xlog:cds=info"));
    EXPECT_FALSE(mentionsClassDataOption("-Xlog:gc -Dinstall.dir=/opt"));
}

// What each feature version gets today, in the run and in the helper's runtime; a version that
// loses or gains an option fails here.
TEST(CacheOptions, EachFeatureVersionGetsItsOptions)
{
    struct Case {
        int feature;
        const char* quietLog; // null: no cache
        const char* dumpExtra;
    };
    const Case cases[] = {
        {0, nullptr, ""},
        {8, nullptr, ""},
        {10, nullptr, ""},
        // No cds+dynamic tag before 13: naming it stops the VM from starting.
        {11, "-Xlog:cds=off", ""},
        {12, "-Xlog:cds=off", ""},
        {13, "-Xlog:cds=off,cds+dynamic=off", ""},
        {17, "-Xlog:cds=off,cds+dynamic=off", ""},
        {24, "-Xlog:cds=off,cds+dynamic=off", ""},
        {25, "-Xlog:cds=off,cds+dynamic=off,aot=off", "-XX:+AOTClassLinking "},
        {26, "-Xlog:cds=off,cds+dynamic=off,aot=off", "-XX:+AOTClassLinking "},
    };
    // mapping gets the archive path with the third argument true, and listing gets the class-list
    // path with it false.
    TextBuffer archive("/c/a.jsa"), classList("/c/a.jsa.7.classes");
    for (const Case& c : cases) {
        TextList mapping, listing, dump;
        // The result says whether options were added, and it must match whether the row has a
        // quiet-log text.
        EXPECT_EQ(addRunCacheOptions(mapping, c.feature, true, archive), c.quietLog != nullptr) << c.feature;
        EXPECT_EQ(addRunCacheOptions(listing, c.feature, false, classList), c.quietLog != nullptr) << c.feature;
        // addDumpOptions must succeed even for features 0, 8 and 10, and its list is dumpExtra
        // followed by the same fixed tail; for 25 it begins "-XX:+AOTClassLinking
        // -Djava.class.path=app.jar".
        ASSERT_TRUE(addDumpOptions(dump, c.feature, TextBuffer("app.jar"), TextBuffer("/c/a.jsa.9.list"),
                                   TextBuffer("/c/a.jsa.9.tmp")));
        EXPECT_EQ(joined(dump), std::string(c.dumpExtra) +
                                    "-Djava.class.path=app.jar -Xshare:dump -XX:SharedClassListFile=/c/a.jsa.9.list "
                                    "-XX:SharedArchiveFile=/c/a.jsa.9.tmp -Xlog:disable -Xlog:all=off")
            << c.feature;
        // Without a cache both run lists must be empty, and the text checks below are skipped.
        if (c.quietLog == nullptr) {
            EXPECT_EQ(mapping.Count(), 0) << c.feature;
            EXPECT_EQ(listing.Count(), 0) << c.feature;
            continue;
        }
        // Mapping names the archive through SharedArchiveFile, while listing names the class-list
        // file through DumpLoadedClassList; both then carry -Xshare:auto and the version's
        // quiet-log option.
        EXPECT_EQ(joined(mapping), "-XX:SharedArchiveFile=/c/a.jsa -Xshare:auto " + std::string(c.quietLog));
        EXPECT_EQ(joined(listing),
                  "-XX:DumpLoadedClassList=/c/a.jsa.7.classes -Xshare:auto " + std::string(c.quietLog));
    }
}

TEST(CacheOptions, ShapingOptionsAreTheHeapTheCollectorAndTheModuleGraph)
{
    struct Case {
        const char* option;
        bool shapes;
    };
    // Collector choices count whether switched on or off, and so do heap sizes, object alignment,
    // compressed oops, compact headers, module options and -Djdk.module.main; thread stack size,
    // encoding and -ea do not.
    const Case cases[] = {
        {"-Xmx64m", true},
        {"-Xms1g", true},
        {"-XX:MaxHeapSize=1g", true},
        {"-XX:ObjectAlignmentInBytes=16", true},
        {"-XX:+UseCompressedOops", true},
        {"-XX:+UseZGC", true},
        {"-XX:-UseG1GC", true},
        {"-XX:+UseShenandoahGC", true},
        {"-XX:+UseCompactObjectHeaders", true},
        {"--add-opens=java.base/java.lang=ALL-UNNAMED", true},
        {"--module-path=mods", true},
        {"--enable-preview", true},
        {"-Djdk.module.main=app", true},
        // Too short to name a collector; a Use option of another kind.
        {"-XX:+UseGC", false},
        {"-XX:+UseStringDeduplication", false},
        {"-Xss1m", false},
        {"-Dfile.encoding=UTF-8", false},
        {"-ea", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shapesArchive(c.option), c.shapes) << c.option;
}
