/*
 * Builds packages with the writer or byte by byte, then opens them with PackageFile both lazily
 * and preloaded, to pin the file layout, name lookup, entry keeping and the refusal of damaged
 * files. A package is a 16-byte header whose third word is the entry count, then one 272-byte
 * record per entry (name, second name, size, offset), then the data. The raw packages here show
 * that offsets count from the end of the directory. Lookups ignore case, the last of several
 * records with one name wins, and a failed Open leaves the package empty.
 */
#include "platform/PackageFile.h"

#include "content/pkbtool/PackageWriter.h"
#include "host/Log.h"
#include "host/System.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Copies each character as one byte, so any zero bytes in the string stay in the data.
std::vector<unsigned char> Bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Four entries for the awkward cases: fourteen bytes with zero bytes inside, an empty entry, a
// mixed-case name that lookups must match in any case, and 70000 bytes that differ from each
// neighbour so a wrong offset shows. The order is fixed because the lazy test patches
// env_glow.fx's data at 16 + 4 × 272 + 14 = 1118.
std::vector<PackageEntry> SampleEntries()
{
    std::vector<PackageEntry> entries;
    entries.push_back({"rig_body.dds", "textures/rig_body.dds", Bytes(std::string("DDS \0\1\2\3 body", 14))});
    entries.push_back({"empty.txt", "misc/empty.txt", {}});
    entries.push_back({"Env_Glow.fx", "effects/env_glow.fx", Bytes("technique main { }\n")});
    std::vector<unsigned char> big(70000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = (unsigned char)(i * 7 + 3);
    entries.push_back({"big.bin", "misc/big.bin", big});
    return entries;
}

// A package spelled out word by word, for files our writer would never make.
struct RawEntry {
    std::string name;
    std::string secondName;
    uint32_t size;
    // Counted from the first byte after the directory: with data "1o23", offset 1 and size 1 is
    // "o".
    uint32_t offset;
};
// The count is written as passed, not taken from the entries, so a header can claim more or fewer
// records than follow. Each record starts zeroed, and the data is appended as given.
std::string RawPackage(uint32_t count, const std::vector<RawEntry>& entries, const std::string& data)
{
    std::string out(16, '\0');
    memcpy(&out[0], &PackageFile::SIGNATURE, 4);
    memcpy(&out[8], &count, 4);
    for (const RawEntry& e : entries) {
        std::string entry(272, '\0');
        // A name longer than 128 bytes fills the field with no terminating zero, which is how the
        // 140-character name below reaches the reader.
        memcpy(&entry[0], e.name.data(), std::min<size_t>(e.name.size(), 128));
        memcpy(&entry[128], e.secondName.data(), std::min<size_t>(e.secondName.size(), 128));
        memcpy(&entry[256], &e.size, 4);
        memcpy(&entry[260], &e.offset, 4);
        out += entry;
    }
    return out + data;
}

// Each call writes a new numbered file in one folder made on first use, so paths from earlier
// calls stay valid.
std::string WriteRaw(const std::string& bytes)
{
    static int counter = 0;
    static const std::string folder = MakeTempFolder("raw");
    std::string path = folder + "/pack" + std::to_string(++counter) + ".pkb";
    WriteTextFile(path, bytes);
    return path;
}

std::string Fetch(PackageFile& package, const char* name)
{
    unsigned size = 12345;
    const unsigned char* data = package.GetData(name, &size);
    if (!data) return size == 12345 ? "<none>" : "<size changed>";
    return std::string((const char*)data, size);
}

}  // namespace

TEST(PackageFile, WrittenPackagesReadBackTheSame)
{
    std::string path = MakeTempFolder("pkb") + "/sample.pkb";
    std::vector<PackageEntry> entries = SampleEntries();
    std::string error;
    ASSERT_TRUE(WritePackage(path, entries, &error)) << error;

    // The layout the game depends on: count in the third word, data back to back.
    std::string file = ReadTextFile(path);
    size_t dataSize = 0;
    for (const PackageEntry& e : entries) dataSize += e.data.size();
    // No padding anywhere: 16 + 4 × 272 + (14 + 0 + 19 + 70000) = 71137 bytes.
    ASSERT_EQ(file.size(), 16 + entries.size() * 272 + dataSize);
    uint32_t count;
    memcpy(&count, &file[8], 4);
    EXPECT_EQ(count, entries.size());

    // Every check below must give the same answers for a package read on demand and for one loaded
    // at Open.
    for (bool preload : {false, true}) {
        PackageFile package;
        EXPECT_STREQ(package.GetName(), "none");
        LogCaptureBegin();
        ASSERT_TRUE(package.Open(path.c_str(), preload));
        EXPECT_EQ(LogCaptureEnd(), "");
        EXPECT_EQ(package.IsPreloaded(), preload);
        EXPECT_EQ(package.GetEntryCount(), (int)entries.size());
        for (const PackageEntry& e : entries) {
            std::string expected(e.data.begin(), e.data.end());
            EXPECT_EQ(Fetch(package, e.name.c_str()), expected) << e.name << " preload " << preload;
        }
        struct Lookup {
            const char* name;
            int index;
        };
        // Indexes follow the written order. Matching ignores case but needs the whole name, so a
        // name without its extension, or an empty name, finds nothing.
        for (const Lookup& l : {Lookup{"RIG_BODY.DDS", 0}, Lookup{"env_glow.FX", 2}, Lookup{"rig_body", -1},
                                Lookup{"", -1}, Lookup{"missing.dds", -1}})
            EXPECT_EQ(package.FindEntry(l.name), l.index) << l.name;
        EXPECT_EQ(Fetch(package, "missing.dds"), "<none>");
        // Read in one step into one string whose room serves every entry, growing and shrinking.
        std::string text = "left over from before";
        // The forward pass and then the backward one shrink the string from 70000 bytes to 19 and
        // grow it again, starting from leftover text. Each ReadEntry must leave exactly the
        // entry's bytes.
        for (int pass = 0; pass < 2; ++pass)
            for (size_t k = 0; k < entries.size(); ++k) {
                const PackageEntry& e = entries[pass == 0 ? k : entries.size() - 1 - k];
                EXPECT_TRUE(package.ReadEntry(e.name.c_str(), &text)) << e.name;
                EXPECT_EQ(text, std::string(e.data.begin(), e.data.end())) << e.name << " preload " << preload;
            }
        // A missing entry returns false and empties the string instead of leaving the last entry's
        // bytes in it.
        EXPECT_FALSE(package.ReadEntry("missing.dds", &text));
        EXPECT_EQ(text, "");
    }

    // Writing what was read gives the same file.
    PackageFile package;
    ASSERT_TRUE(package.Open(path.c_str(), true));
    std::vector<PackageEntry> again;
    for (const PackageEntry& e : entries) {
        unsigned size = 0;
        const unsigned char* data = package.GetData(e.name.c_str(), &size);
        again.push_back({e.name, e.secondName, std::vector<unsigned char>(data, data + size)});
    }
    std::string copy = path + ".copy.pkb";
    ASSERT_TRUE(WritePackage(copy, again, &error)) << error;
    // The second names come from the entries that were written, since only data is read back. A
    // byte-for-byte match shows that every entry comes back whole.
    EXPECT_EQ(ReadTextFile(copy), file);
}

TEST(PackageFile, LazyEntriesAreKeptUntilReleased)
{
    std::string path = MakeTempFolder("pkb") + "/lazy.pkb";
    ASSERT_TRUE(WritePackage(path, SampleEntries()));
    // The same file is open twice at once: one handle reads entries on demand, the other loads
    // everything at Open.
    PackageFile lazy, preloaded;
    ASSERT_TRUE(lazy.Open(path.c_str(), false));
    ASSERT_TRUE(preloaded.Open(path.c_str(), true));

    unsigned size1 = 0, size2 = 0;
    const unsigned char* first = lazy.GetData("env_glow.fx", &size1);
    const unsigned char* second = lazy.GetData("ENV_GLOW.FX", &size2);
    ASSERT_NE(first, nullptr);
    // Two lookups in different case return the same pointer, so the lazy package keeps the block
    // from its first read.
    EXPECT_EQ(first, second);
    EXPECT_EQ(size1, size2);

    // Change the entry on disk: a released entry is read again, a kept one is not.
    FILE* file = fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    // The 16-byte header, the four 272-byte records, the 14 bytes of rig_body.dds and the empty
    // entry put env_glow.fx at byte 1118.
    const size_t glowData = 16 + 4 * 272 + 14;
    fseek(file, (long)glowData, SEEK_SET);
    fwrite("TECH", 1, 4, file);
    fclose(file);
    EXPECT_EQ(Fetch(lazy, "env_glow.fx"), "technique main { }\n");
    std::string text;
    EXPECT_TRUE(lazy.ReadEntry("env_glow.fx", &text));
    EXPECT_EQ(text, "technique main { }\n") << "a kept entry reads as it was kept";
    lazy.ReleaseData("env_glow.fx");
    lazy.ReleaseData("not_there.fx");
    EXPECT_TRUE(lazy.ReadEntry("env_glow.fx", &text));
    EXPECT_EQ(text, "TECHnique main { }\n") << "one not kept reads from the file";
    EXPECT_EQ(Fetch(lazy, "env_glow.fx"), "TECHnique main { }\n");

    // A preloaded package keeps its block through ReleaseData: the address stays the same, and it
    // still holds the bytes read before the patch.
    const unsigned char* block = preloaded.GetData("env_glow.fx", &size1);
    preloaded.ReleaseData("env_glow.fx");
    EXPECT_EQ(preloaded.GetData("env_glow.fx", &size2), block);
    EXPECT_EQ(Fetch(preloaded, "env_glow.fx"), "technique main { }\n");

    lazy.Close();
    EXPECT_EQ(lazy.GetEntryCount(), 0);
    EXPECT_EQ(Fetch(lazy, "env_glow.fx"), "<none>");
}

TEST(PackageFile, DuplicatesWarnAndTheLastWins)
{
    // Four records, three of them glow.fx in some case, each one byte at offsets 0 to 3 of "1o23".
    std::string path = WriteRaw(RawPackage(4,
                                           {{"glow.fx", "first/glow.fx", 1, 0},
                                            {"other.fx", "other.fx", 1, 1},
                                            {"GLOW.FX", "second/GLOW.FX", 1, 2},
                                            {"glow.fx", "third/glow.fx", 1, 3}},
                                           "1o23"));
    for (bool preload : {false, true}) {
        PackageFile package;
        ASSERT_TRUE(package.Open(path.c_str(), preload));
        LogCaptureBegin();
        // The warnings appear during the first lookup, not at Open, since capture starts after it.
        // They name every record that shares the name, the first included, with second name then
        // name, and the last record's "3" is returned.
        EXPECT_EQ(Fetch(package, "Glow.fx"), "3");
        EXPECT_EQ(LogCaptureEnd(), "WARNING: Duplicate : \tfirst/glow.fx\tglow.fx\n"
                                   "WARNING: Duplicate : \tsecond/GLOW.FX\tGLOW.FX\n"
                                   "WARNING: Duplicate : \tthird/glow.fx\tglow.fx\n");
        LogCaptureBegin();
        EXPECT_EQ(Fetch(package, "other.fx"), "o");
        EXPECT_EQ(LogCaptureEnd(), "");
    }
}

TEST(PackageFile, OddButSoundPackagesOpen)
{
    // Names filling all 128 bytes are cut to 127 characters; entries stored out of order
    // still read right when preloaded.
    std::string longName(140, 'n');
    // In "LONGTWO" the long name owns bytes 0 to 3 and second.txt bytes 4 to 6. zero.txt is empty
    // at offset 7, exactly at the end of the data, and still counts as in range.
    std::string outOfOrder = WriteRaw(RawPackage(3,
                                                 {{"second.txt", "s", 3, 4},
                                                  {longName, longName, 4, 0},
                                                  {"zero.txt", "z", 0, 7}},
                                                 "LONGTWO"));
    std::string empty = WriteRaw(RawPackage(0, {}, ""));
    // A package without the signature is named in the log and still read.
    std::string unsigned_ = RawPackage(1, {{"a.txt", "a", 3, 0}}, "abc");
    // Only the first signature byte is broken; everything else stays valid.
    unsigned_[0] = 'X';
    std::string unsignedPath = WriteRaw(unsigned_);
    for (bool preload : {false, true}) {
        PackageFile package;
        LogCaptureBegin();
        EXPECT_TRUE(package.Open(unsignedPath.c_str(), preload));
        EXPECT_EQ(LogCaptureEnd(), "WARNING PackageFile " + unsignedPath + " : no package signature\n");
        EXPECT_EQ(Fetch(package, "a.txt"), "abc");
    }
    for (bool preload : {false, true}) {
        PackageFile package;
        LogCaptureBegin();
        ASSERT_TRUE(package.Open(outOfOrder.c_str(), preload));
        EXPECT_EQ(Fetch(package, "second.txt"), "TWO");
        // The long name is kept as 127 characters, and an upper-case lookup still finds it.
        EXPECT_EQ(Fetch(package, std::string(127, 'N').c_str()), "LONG");
        EXPECT_EQ(Fetch(package, "zero.txt"), "");
        // Opening another file on an open package replaces its directory: the empty package opens
        // silently and second.txt is gone.
        EXPECT_TRUE(package.Open(empty.c_str(), preload));
        EXPECT_EQ(LogCaptureEnd(), "");
        EXPECT_EQ(package.GetEntryCount(), 0);
        EXPECT_EQ(Fetch(package, "second.txt"), "<none>");
    }
}

TEST(PackageFile, BrokenPackagesOpenEmpty)
{
    std::string good = MakeTempFolder("pkb") + "/good.pkb";
    ASSERT_TRUE(WritePackage(good, SampleEntries()));
    const std::string whole = ReadTextFile(good);

    struct Case {
        const char* what;
        std::string bytes;
    };
    // Bad headers and records: 0xffffffff as a count; 0x7fffffff records, needing far more bytes
    // than the file holds; two records promised but one present; data past the end; and 0xfffffff8
    // + 0x10, which passes 2^32. Below, cuts of a real package go byte by byte up to 1200, past
    // the 1104-byte header and directory, then in steps of 997 through the data.
    std::vector<Case> cases = {
        {"empty file", ""},
        {"short header", std::string(10, '\0')},
        {"negative count", RawPackage(0xffffffffu, {}, "")},
        {"count far beyond the file", RawPackage(0x7fffffffu, {{"a", "a", 1, 0}}, "x")},
        {"directory cut short", RawPackage(2, {{"a", "a", 1, 0}}, "x")},
        {"entry past the end", RawPackage(1, {{"a", "a", 5, 0}}, "abc")},
        {"offset past the end", RawPackage(1, {{"a", "a", 1, 9}}, "abc")},
        {"offset and size wrap around", RawPackage(1, {{"a", "a", 0x10, 0xfffffff8u}}, "abc")},
        {"huge entry", RawPackage(1, {{"a", "a", 0xffffffffu, 0}}, "abc")},
    };
    // Every cut of a real package.
    for (size_t length = 0; length < whole.size(); length += (length < 1200 ? 1 : 997))
        cases.push_back({"truncated package", whole.substr(0, length)});

    // Every case must make Open return false, log a line that starts with "ERROR " and names the
    // path, and leave no entries, in both open modes.
    for (const Case& c : cases) {
        std::string path = WriteRaw(c.bytes);
        for (bool preload : {false, true}) {
            PackageFile package;
            LogCaptureBegin();
            EXPECT_FALSE(package.Open(path.c_str(), preload)) << c.what << " " << c.bytes.size();
            std::string log = LogCaptureEnd();
            // rfind starting at 0 can only match at the very start, so this checks the prefix.
            EXPECT_EQ(log.rfind("ERROR ", 0), 0u) << c.what;
            EXPECT_NE(log.find(path), std::string::npos) << c.what << ": " << log;
            EXPECT_EQ(package.GetEntryCount(), 0) << c.what;
            EXPECT_EQ(Fetch(package, "a"), "<none>") << c.what;
            EXPECT_EQ(Fetch(package, "big.bin"), "<none>") << c.what;
        }
    }

    PackageFile missing;
    LogCaptureBegin();
    EXPECT_FALSE(missing.Open((good + ".missing").c_str(), false));
    EXPECT_NE(LogCaptureEnd().find("ERROR"), std::string::npos);
    EXPECT_EQ(Fetch(missing, "a"), "<none>");
    // Opening a good package again after a failure works.
    EXPECT_TRUE(missing.Open(good.c_str(), false));
    EXPECT_EQ(Fetch(missing, "empty.txt"), "");
}

static_assert(PACKAGE_MAGIC == PackageFile::SIGNATURE, "the writer signs what the reader checks");

TEST(PackageWriter, InputsAreKeyedByFileName)
{
    std::string root = MakeTempFolder("inputs");
    CreateFolder((root + "/textures").c_str());
    CreateFolder((root + "/textures/rock").c_str());
    CreateFolder((root + "/other").c_str());
    WriteTextFile(root + "/textures/b.dds", "B");
    WriteTextFile(root + "/textures/rock/a.dds", "A");
    WriteTextFile(root + "/textures/.hidden", "H");
    WriteTextFile(root + "/loose.fx", "L");
    WriteTextFile(root + "/other/B.DDS", "b");

    std::vector<PackageEntry> entries;
    std::string error;
    // A folder input is searched into its subfolders. Each entry's name is the bare file name and
    // its second name is the path from the folder's parent. The dot-named file is left out, and a
    // single file keeps its own name as the second name.
    ASSERT_TRUE(CollectPackageInputs({root + "/textures/", root + "/loose.fx"}, entries, &error)) << error;
    ASSERT_EQ(entries.size(), 3u);
    std::vector<std::string> seen;
    for (const PackageEntry& e : entries) seen.push_back(e.name + "=" + e.secondName);
    EXPECT_EQ(seen, (std::vector<std::string>{"b.dds=textures/b.dds", "a.dds=textures/rock/a.dds", "loose.fx=loose.fx"}));

    struct Case {
        std::vector<std::string> inputs;
        const char* message;
    };
    // Names clash regardless of case, so B.DDS beside b.dds fails just as the same file given
    // twice does.
    const Case failures[] = {
        {{root + "/textures", root + "/other"}, "two inputs are called B.DDS"},
        {{root + "/loose.fx", root + "/loose.fx"}, "two inputs are called loose.fx"},
        {{root + "/nothing"}, "input not found"},
    };
    for (const Case& c : failures) {
        EXPECT_FALSE(CollectPackageInputs(c.inputs, entries, &error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // The writer refuses a 128-character name (the reader keeps at most 127), names equal but for
    // case, and a path into a folder that does not exist.
    EXPECT_FALSE(WritePackage(root + "/x.pkb", {{std::string(128, 'x'), "", {}}}, &error));
    EXPECT_FALSE(WritePackage(root + "/x.pkb", {{"a.fx", "1", {}}, {"A.FX", "2", {}}}, &error));
    EXPECT_FALSE(WritePackage(root + "/no/such/folder/x.pkb", {}, &error));
}

TEST(PackageFile, TheSelfTestFetchesTheGlowEffectOfAPackage)
{
    const std::string folder = MakeTempFolder("pkbtest");
    ASSERT_TRUE(WritePackage(folder + "/with.pkb", SampleEntries()));
    ASSERT_TRUE(WritePackage(folder + "/without.pkb", {{"other.fx", "", Bytes("x")}}));
    // 19 bytes is the length of "technique main { }\n" in SampleEntries. A missing file is
    // reported as lacking the effect, the same as a package without it.
    struct Case {
        std::string path;
        bool found;
        const char* said;
    } cases[] = {
        {folder + "/with.pkb", true, "holds env_glow.fx (19 bytes)"},
        {folder + "/without.pkb", false, "has no env_glow.fx"},
        {folder + "/missing.pkb", false, "has no env_glow.fx"},
    };
    for (const Case& c : cases) {
        LogCaptureBegin();
        EXPECT_EQ(PackageFile::Test(c.path.c_str()), c.found) << c.path;
        const std::string log = LogCaptureEnd();
        EXPECT_NE(log.find(c.said), std::string::npos) << log;
    }
}
