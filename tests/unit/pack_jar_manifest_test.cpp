// The packager's readers of jar texts: manifest main sections, their rewrite, Class-Path, granted access, services.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wyr-pack/jar/jar_manifest.h"

TEST(JarManifest, MainSectionJoinsContinuationLinesAndEndsAtTheFirstEmptyLine)
{
    // A 72-byte line limit splits long values; every line-end form occurs in jars in the wild.
    std::string manifest = "Manifest-Version: 1.0\r\nClass-Path: lib/a.jar lib/\r\n b.jar\rMain-Class: app.\n Ma\n"
                           " in\r\nEmpty:\n\nName: app/\nMain-Class: Other\n";
    std::vector<ManifestAttribute> attributes = readMainAttributes(manifest);
    ASSERT_EQ(attributes.size(), 4u);
    EXPECT_EQ(*findAttribute(attributes, "class-path"), "lib/a.jar lib/b.jar");
    EXPECT_EQ(*findAttribute(attributes, "MAIN-CLASS"), "app.Main");
    EXPECT_EQ(*findAttribute(attributes, "Empty"), "");
    EXPECT_EQ(findAttribute(attributes, "Name"), nullptr);
    EXPECT_EQ(findAttribute(attributes, "Main"), nullptr);
    EXPECT_TRUE(readMainAttributes("").empty());
    EXPECT_TRUE(isMultiRelease(readMainAttributes("Multi-Release: TRUE\n")));
    EXPECT_FALSE(isMultiRelease(readMainAttributes("Multi-Release: false\n")));
    EXPECT_FALSE(isMultiRelease(readMainAttributes("\nMulti-Release: true\n")));
}

TEST(JarManifest, ReplacingAnAttributeKeepsEverythingElseAsWritten)
{
    std::string yes = "true";
    // With its continuation line, in the main section only; the entry sections stay.
    EXPECT_EQ(replaceMainAttribute("A: 1\nmulti-release: fa\n lse\nB: 2\n\nName: x\nMulti-Release: false\n",
                                   "Multi-Release", &yes),
              "A: 1\nB: 2\nMulti-Release: true\r\n\nName: x\nMulti-Release: false\n");
    // The last line without a line end, which java does not read, stays last and unread.
    EXPECT_EQ(replaceMainAttribute("Manifest-Version: 1.0", "Multi-Release", &yes),
              "Multi-Release: true\r\nManifest-Version: 1.0");
    EXPECT_EQ(replaceMainAttribute("SplashScreen-Image: a.png\r\nMain-Class: M\r\n", "SplashScreen-Image", nullptr),
              "Main-Class: M\r\n");
}

TEST(JarManifest, RemovingTheMainSectionsLastLineKeepsTheEmptyLineAfterIt)
{
    // A kept line's lone CR must not join the empty line's LF into one line end: the named
    // section after it would become part of the main section.
    struct Case {
        const char* manifest;
        const char* expected;
    };
    for (const Case& c : {
             Case{"A: 1\rSplashScreen-Image: s.png\n\nName: x\nSplashScreen-Image: e.png\n",
                  "A: 1\r\n\nName: x\nSplashScreen-Image: e.png\n"},
             Case{"A: 1\rSplashScreen-Image: s.png\r\rName: x\r", "A: 1\r\rName: x\r"},
             Case{"A: 1\r\nSplashScreen-Image: s.png\r\n\r\nName: x\r\n", "A: 1\r\n\r\nName: x\r\n"},
             Case{"A: 1\nSplashScreen-Image: s.png\n\nName: x\n", "A: 1\n\nName: x\n"},
             Case{"A: 1\rSplashScreen-Image: s.png\n", "A: 1\r"},
         }) {
        std::string written = replaceMainAttribute(c.manifest, "SplashScreen-Image", nullptr);
        EXPECT_EQ(written, c.expected) << c.manifest;
        EXPECT_EQ(findAttribute(readMainAttributes(written), "SplashScreen-Image"), nullptr) << c.manifest;
    }
}

TEST(JarManifest, ALastLineWithoutALineEndStaysUnread)
{
    // java.util.jar leaves out a last line without a line end, and the attribute it continues;
    // given a line end by a rewrite, it would come to be read.
    struct Case {
        const char* manifest;
        const char* attributes;
        const char* rewritten;
    };
    std::string yes = "true";
    for (const Case& c : {
             Case{"A: 1\nEvil: yes", "A=1;", "A: 1\nMulti-Release: true\r\nEvil: yes"},
             Case{"A: 1\rEvil: y\r es", "A=1;", "A: 1\rMulti-Release: true\r\nEvil: y\r es"},
             Case{"A: 1\r\nB: 2\r\n C", "A=1;", "A: 1\r\nMulti-Release: true\r\nB: 2\r\n C"},
             Case{"A: 1\nSplashScreen-Image: s.png\nEvil", "A=1;SplashScreen-Image=s.png;",
                  "A: 1\nMulti-Release: true\r\nEvil"},
             Case{"Evil: yes", "", "Multi-Release: true\r\nEvil: yes"},
             Case{"A: 1\n\nName: x\nB: 2", "A=1;", "A: 1\nMulti-Release: true\r\n\nName: x\nB: 2"},
             Case{"A: 1\nMulti-Release: false", "A=1;", "A: 1\nMulti-Release: true\r\n"},
             // A space at its start would make that line continue the added one.
             Case{"A\n  B: 2", "", "A\nMulti-Release: true\r\n"},
         }) {
        std::string seen;
        for (const ManifestAttribute& attribute : readMainAttributes(c.manifest))
            seen += attribute.name + "=" + attribute.value + ";";
        EXPECT_EQ(seen, c.attributes) << c.manifest;
        // Nothing to remove leaves every byte, so that the jar's signature still matches.
        EXPECT_EQ(replaceMainAttribute(c.manifest, "Absent", nullptr), c.manifest);
        std::string written = replaceMainAttribute(replaceMainAttribute(c.manifest, "SplashScreen-Image", nullptr),
                                                   "Multi-Release", &yes);
        EXPECT_EQ(written, c.rewritten) << c.manifest;
    }
    // A splash screen on that line, which the launcher reads, is removed all the same.
    EXPECT_EQ(replaceMainAttribute("A: 1\nSplashScreen-Image: evil.png", "SplashScreen-Image", nullptr), "A: 1\n");
}

TEST(JarManifest, ClassPathEntriesAreSplitOnSpacesAndKeptAsWritten)
{
    EXPECT_EQ(splitClassPath("  lib/a%20b.jar\tc.jar  %zz.jar 100%25.jar x%4"),
              (std::vector<std::string>{"lib/a%20b.jar", "c.jar", "%zz.jar", "100%25.jar", "x%4"}));
    EXPECT_TRUE(splitClassPath(" ").empty());
}

TEST(JarManifest, GrantedAccessBecomesTheOptionsJavaJarGives)
{
    std::vector<std::string> options, skipped;
    std::string problem;
    ASSERT_TRUE(manifestVmOptions(readMainAttributes("Add-Opens: java.base/java.lang  java.base/ /x a/b/c a=b/c m/p\n"
                                                     "Add-Exports: jdk.internal/sun.misc\n"
                                                     "Enable-Native-Access:  ALL-UNNAMED \n"),
                                  options, skipped, problem));
    EXPECT_EQ(options, (std::vector<std::string>{"--add-exports=jdk.internal/sun.misc=ALL-UNNAMED",
                                                 "--add-opens=java.base/java.lang=ALL-UNNAMED",
                                                 "--add-opens=m/p=ALL-UNNAMED", "--enable-native-access=ALL-UNNAMED"}));
    EXPECT_EQ(skipped, (std::vector<std::string>{"Add-Opens: java.base/", "Add-Opens: /x", "Add-Opens: a/b/c",
                                                 "Add-Opens: a=b/c"}));
    EXPECT_FALSE(manifestVmOptions(readMainAttributes("Enable-Native-Access: java.base\n"), options, skipped, problem));
    EXPECT_EQ(problem, "Enable-Native-Access: java.base; only ALL-UNNAMED is allowed");
}

TEST(JarManifest, ServiceFilesJoinEachProviderOnceInClassPathOrder)
{
    EXPECT_EQ(joinServiceFiles({"# header\r\na.First  # note\r\n\r\n\tb.Second\t\n", "c.Third\rb.Second\na.First",
                                "#only a comment", "d.Fourth#x"}),
              "a.First\nb.Second\nc.Third\nd.Fourth\n");
    EXPECT_EQ(joinServiceFiles({}), "");
}

TEST(JarManifest, LongTextsAreReadInOnePass)
{
    // Lines without a colon, 16 MiB of them: a reader that looks past a line's end for its colon
    // runs for many minutes here (the program's cases have a one-minute guard); one pass takes
    // a fraction of a second.
    std::string lines;
    for (size_t count = 0; count < (size_t(8) << 20); ++count)
        lines += "x\n";
    std::string manifest = lines + "Main-Class: app.Main\n\nName: x\n";
    EXPECT_EQ(mainClassOf(readMainAttributes(manifest)), "app.Main");
    std::string written = replaceMainAttribute(manifest, "Main-Class", nullptr);
    EXPECT_EQ(written, lines + "\nName: x\n");
    EXPECT_EQ(joinServiceFiles({lines, lines + "y\n"}), "x\ny\n");
}
