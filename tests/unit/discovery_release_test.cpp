// A runtime's release file: the version as written and whether the VM is HotSpot.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "discovery/runtime_release.h"

TEST(RuntimeRelease, VersionTextAndVmVariant)
{
    struct Case {
        const char* text;
        const char* version;
        bool hotspot;
    };
    const Case cases[] = {
        {"IMPLEMENTOR=\"Debian\"\nJAVA_VERSION=\"17.0.15\"\n", "17.0.15", true},
        {"JAVA_VERSION=\"25.0.3\"\r\nIMPLEMENTOR=\"Eclipse Adoptium\"\r\n", "25.0.3", true},
        {"JAVA_VERSION=\"1.8.0_412\"\n", "1.8.0_412", true},
        {"JAVA_VERSION=21\nJVM_VARIANT=\"Hotspot\"\n", "21", true},
        {"JAVA_VERSION=\"21.0.1\"\nJVM_VARIANT=\"Openj9\"\n", "21.0.1", false},
        {"IMPLEMENTOR=\"IBM Corporation\"\nJAVA_VERSION=\"17.0.8\"\n", "17.0.8", false},
        {"IMPLEMENTOR=\"Eclipse OpenJ9\"\nJAVA_VERSION=\"11.0.2\"\n", "11.0.2", false},
        // A key that only begins like JAVA_VERSION is another key.
        {"JAVA_VERSION_DATE=\"2025-04-15\"\n", "", true},
        {"", "", true},
    };
    for (const Case& c : cases) {
        RuntimeRelease release = parseRuntimeRelease(c.text);
        EXPECT_STREQ(release.version.CStr(), c.version) << c.text;
        EXPECT_EQ(release.hotspot, c.hotspot) << c.text;
    }
}
