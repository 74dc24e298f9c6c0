// Class-Path entries resolved as the class path resolves them against their jar, and those refused unseen.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <filesystem>

#include "wyr-pack/jar/class_path_entry.h"

namespace {

const char* const jar = "/srv/app/app.jar";

std::string kindName(ClassPathTarget::Kind kind)
{
    return kind == ClassPathTarget::Kind::file ? "file" : kind == ClassPathTarget::Kind::folder ? "folder" : "refused";
}

TEST(ClassPathEntry, LocalEntriesLeadWhereTheRuntimeLooks)
{
    struct Case {
        const char* entry;
        const char* kind;
        const char* path;
    };
    for (const Case& c : {
             Case{"lib/a.jar", "file", "/srv/app/lib/a.jar"},
             Case{"lib/dep%20one.jar", "file", "/srv/app/lib/dep one.jar"},
             Case{"lib%2fa.jar", "file", "/srv/app/lib/a.jar"},
             Case{"lib/100%25.jar", "file", "/srv/app/lib/100%.jar"},
             Case{"lib/%zz.jar", "file", "/srv/app/lib/%zz.jar"},
             Case{"lib/x%4", "file", "/srv/app/lib/x%4"},
             // Written dots are taken off the text; escaped ones climb on disk, where links lead.
             Case{"../secret/s.jar", "file", "/srv/secret/s.jar"},
             Case{"%2e%2e/secret/s.jar", "file", "/srv/app/../secret/s.jar"},
             Case{"lib/./b/../a.jar", "file", "/srv/app/lib/a.jar"},
             Case{"lib/../../../../x.jar", "file", "/x.jar"},
             // Absolute paths, as Debian's jars name their Class-Path jars, are local files.
             Case{"/usr/share/java/dep.jar", "file", "/usr/share/java/dep.jar"},
             Case{"/../usr/a.jar", "file", "/usr/a.jar"},
             Case{"file:/usr/share/java/a.jar", "file", "/usr/share/java/a.jar"},
             Case{"FILE:///usr/a.jar", "file", "/usr/a.jar"},
             Case{"file://localhost/usr/a.jar", "file", "/usr/a.jar"},
             Case{"file:lib/a.jar", "file", "/srv/app/lib/a.jar"},
             Case{"url:lib/a.jar", "file", "/srv/app/lib/a.jar"},
             // A fragment is no part of the file; a query is, as the runtime looks for that name.
             Case{"lib/a.jar#part", "file", "/srv/app/lib/a.jar"},
             Case{"lib/a.jar?q", "file", "/srv/app/lib/a.jar?q"},
             Case{"#part", "file", "/srv/app/app.jar"},
             // No scheme name before the colon: a relative path with a colon in it.
             Case{"1x:y.jar", "file", "/srv/app/1x:y.jar"},
             Case{"lib/a:b.jar", "file", "/srv/app/lib/a:b.jar"},
             Case{"lib/", "folder", "/srv/app/lib"},
             Case{".", "folder", "/srv/app"},
             Case{"lib/..", "folder", "/srv/app"},
         }) {
        ClassPathTarget target = resolveClassPathEntry(jar, c.entry);
        EXPECT_EQ(kindName(target.kind) + " " + target.path, std::string(c.kind) + " " + c.path) << c.entry;
    }
}

TEST(ClassPathEntry, HostsSchemesAndBackslashesAreRefused)
{
    struct Case {
        const char* entry;
        const char* reason;
    };
    for (const Case& c : {
             Case{"//host/share/x.jar", "names the host host"},
             Case{"file://host/x.jar", "names the host host"},
             Case{"file://user@localhost:80/x.jar", "names the host user@localhost:80"},
             Case{"file:////host/x.jar", "network path"},
             Case{"/%2fhost/share/x.jar", "network path"},
             Case{"http://example.com/x.jar", "scheme http:"},
             Case{"jar:file:/usr/a.jar!/", "scheme jar:"},
             Case{"C:/lib/a.jar", "scheme C:"},
             Case{"\\\\host\\share\\x.jar", "backslash"},
             Case{"\\tmp\\x\\secret.jar", "backslash"},
             Case{"lib\\a.jar", "backslash"},
             Case{"lib%5ca.jar", "backslash"},
             Case{"%5c%5chost/x.jar", "backslash"},
             Case{"lib/a%00.jar", "NUL"},
         }) {
        ClassPathTarget target = resolveClassPathEntry(jar, c.entry);
        EXPECT_EQ(kindName(target.kind), "refused") << c.entry;
        EXPECT_NE(target.path.find(c.reason), std::string::npos) << c.entry << ": " << target.path;
    }
}

TEST(ClassPathEntry, DrivePathsAreLocalWherePathsHaveDrives)
{
    ClassPathTarget target = resolveClassPathEntry(jar, "/C:/lib/a.jar");
    EXPECT_EQ(target.kind, ClassPathTarget::Kind::file);
    EXPECT_EQ(target.path, std::filesystem::path("C:/").has_root_name() ? "C:/lib/a.jar" : "/C:/lib/a.jar");
}

} // namespace
