// Entries of the appended archive found through its central directory, and the manifest's main attributes.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "config/archive_entries.h"

namespace {

// Writes the value low byte first, as ZIP records store numbers: 0x1234 becomes the bytes 0x34
// then 0x12. Bits above the lower 16 are dropped.
void put16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// Two 16-bit halves, low half first, so the whole 32-bit value lands little-endian.
void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// 'method' goes into both records unchanged. The cases use 0, which the lookup reports as stored,
// and 8, which it reports as compressed.
struct Entry {
    std::string name;
    std::string data;
    uint16_t method;
};

// The fields that a local header and a central record share: flags, method, time, date, CRC,
// sizes and the name's length. The CRCs are left 0: nothing here checks them.
void putEntryFields(std::string& out, const Entry& entry)
{
    put16(out, 0);
    put16(out, entry.method);
    put32(out, 0);
    put32(out, 0);
    put32(out, static_cast<uint32_t>(entry.data.size()));
    // Compressed and uncompressed sizes are both the data's length, because the bytes are written
    // as given even under method 8.
    put32(out, static_cast<uint32_t>(entry.data.size()));
    put16(out, static_cast<uint32_t>(entry.name.size()));
}

// A launcher's bytes, then an archive whose offsets count from its own first byte, as wyr-pack
// writes it, then the settings comment.
std::string packaged(const std::vector<Entry>& entries, const std::string& launcher = std::string(300, '\x90'))
{
    std::string local;
    std::string central;
    for (const Entry& entry : entries) {
        // Counted from the first local header, not from the file's start. The launcher is only put
        // in front at the end.
        uint32_t offset = static_cast<uint32_t>(local.size());
        local += "PK\x03\x04";
        put16(local, 20);
        putEntryFields(local, entry);
        // An extra field of three bytes, which the data follows.
        put16(local, 3);
        // The data starts after the name and the three extra-field bytes. The central record below
        // declares no extra field, so the lookup must take the skip from the local header.
        local += entry.name + "xyz" + entry.data;
        central += "PK\x01\x02";
        // Version made by, then version needed to extract.
        put16(central, 20);
        put16(central, 20);
        putEntryFields(central, entry);
        // No extra field or comment; disk, attributes.
        put32(central, 0);
        put32(central, 0);
        put32(central, 0);
        put32(central, offset);
        central += entry.name;
    }
    // End record: two 16-bit disk numbers of 0 (the one put32), entries on this disk, total
    // entries, directory size, directory offset, comment length.
    std::string end = "PK\x05\x06";
    put32(end, 0);
    put16(end, static_cast<uint32_t>(entries.size()));
    put16(end, static_cast<uint32_t>(entries.size()));
    put32(end, static_cast<uint32_t>(central.size()));
    // The directory offset is local.size(), so it also counts from the archive's first byte. With
    // the default 300-byte launcher, the directory really sits 300 bytes later in the file.
    put32(end, static_cast<uint32_t>(local.size()));
    std::string comment = "mainclass app.Main\r\n";
    put16(end, static_cast<uint32_t>(comment.size()));
    // Launcher bytes are 0x90 only, so they hold no "PK" signature and cannot be mistaken for a
    // record.
    return launcher + local + central + end + comment;
}

ArchiveEntry find(const std::string& bytes, const char* name)
{
    return findArchiveEntry(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), name);
}

// A null pointer shows as "(none)", so a failed lookup prints readably in an expectation.
std::string dataOf(const ArchiveEntry& entry)
{
    return entry.data == nullptr ? std::string("(none)")
                                 : std::string(reinterpret_cast<const char*>(entry.data), entry.size);
}

TEST(ArchiveEntries, FindsEntriesByTheirExactNameWhereverTheArchiveBegins)
{
    // The method-8 bytes are not real DEFLATE data; only the reported state is checked, never the
    // content.
    std::vector<Entry> entries = {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n", 0},
                                  {"images/splash.png", std::string("\x89PNG\0body", 9), 0},
                                  {"app/Main.class", "deflated bytes", 8}};
    // An empty launcher puts the archive at offset 0. A 4096-byte one moves every record well away
    // from the offsets the records state.
    for (const std::string& launcher : {std::string(), std::string(4096, '\x90')}) {
        std::string bytes = packaged(entries, launcher);
        ArchiveEntry image = find(bytes, "images/splash.png");
        EXPECT_EQ(image.state, ArchiveEntry::stored);
        EXPECT_EQ(dataOf(image), std::string("\x89PNG\0body", 9));
        EXPECT_EQ(dataOf(find(bytes, manifestEntryName)), "Manifest-Version: 1.0\r\n");
        ArchiveEntry packed = find(bytes, "app/Main.class");
        EXPECT_EQ(packed.state, ArchiveEntry::compressed);
        // Each name differs from a real one by case, a missing last letter, a missing folder, a
        // leading slash, or being empty. So only the whole exact name matches.
        for (const char* absent : {"images/SPLASH.png", "images/splash.pn", "splash.png", "/images/splash.png", ""})
            EXPECT_EQ(find(bytes, absent).state, ArchiveEntry::missing) << absent;
    }
}

TEST(ArchiveEntries, RecordsThatPointOutsideTheFileFindNothing)
{
    std::string bytes = packaged({{"a.png", "0123456789", 0}});
    size_t central = bytes.find("PK\x01\x02");
    size_t local = bytes.find("PK\x03\x04");
    // label, position, new byte
    struct Damage {
        const char* label;
        size_t at;
        char value;
    };
    // Central offsets: 23 is the top byte of the compressed size, 29 of the name length, 45 of the
    // local header offset. Local offset 29 is the top byte of the extra length, giving 0x7F03
    // bytes. Offset 0 breaks the local signature.
    for (const Damage& damage :
         {Damage{"data size past the end", central + 23, '\x7F'},
          Damage{"local offset past the end", central + 45, '\x7F'}, Damage{"no local header there", local, 'X'},
          Damage{"name length past the directory", central + 29, '\x7F'},
          Damage{"local extra field past the end", local + 29, '\x7F'}}) {
        std::string damaged = bytes;
        damaged[damage.at] = damage.value;
        EXPECT_EQ(find(damaged, "a.png").state, ArchiveEntry::missing) << damage.label;
    }
    EXPECT_EQ(find(std::string(100, 'x'), "a.png").state, ArchiveEntry::missing);
    // Half the file keeps the local data but loses the directory and the end record.
    EXPECT_EQ(find(bytes.substr(0, bytes.size() / 2), "a.png").state, ArchiveEntry::missing);
}

TEST(ManifestAttributes, TakesTheMainSectionsAttributeAsTheClassPathReadsIt)
{
    // label | manifest | the value, or (none)
    struct Case {
        const char* label;
        const char* manifest;
        const char* value;
    };
    const Case cases[] = {
        {"CR LF", "Manifest-Version: 1.0\r\nSplashScreen-Image: a/b.png\r\nMain-Class: M\r\n", "a/b.png"},
        {"LF, last line without a break", "Main-Class: M\nSplashScreen-Image: b.png", "b.png"},
        {"CR", "Main-Class: M\rSplashScreen-Image: c.png\r", "c.png"},
        {"any letter case", "splashscreen-image: d.png\r\n", "d.png"},
        {"continuation lines joined",
         "SplashScreen-Image: images/a-very-long-folder-name/and-a-longer-file-name-t\r\n hat-goes-on.png\r\nX: y\r\n",
         "images/a-very-long-folder-name/and-a-longer-file-name-that-goes-on.png"},
        {"a continuation of another attribute", "Class-Path: a.jar\r\n SplashScreen-Image: no.png\r\n", "(none)"},
        {"only in an entry's section", "Main-Class: M\r\n\r\nName: x\r\nSplashScreen-Image: no.png\r\n", "(none)"},
        {"a longer name", "SplashScreen-Images: no.png\r\n", "(none)"},
        {"no colon", "SplashScreen-Image no.png\r\n", "(none)"},
        {"empty value", "SplashScreen-Image:\r\nMain-Class: M\r\n", ""},
    };
    for (const Case& c : cases) {
        // Seeded with "(none)": when nothing is found, the value must stay as it was for the
        // comparison to pass.
        TextBuffer value("(none)");
        bool found = findManifestAttribute(c.manifest, strlen(c.manifest), "SplashScreen-Image", value);
        EXPECT_EQ(std::string(value.CStr()), c.value) << c.label;
        // Found is true exactly when a value is expected, including the empty one.
        EXPECT_EQ(found, strcmp(c.value, "(none)") != 0) << c.label;
    }
}

} // namespace
