/*
 * Path lookup and directory walking are tested on an archive index, first in an archive built on
 * disk and then in a tiny index laid out by hand. The disk archive covers path syntax and the
 * errors reported when a file is opened. The hand-made index lets a single field be broken, after
 * which lookups and walks must stay inside the index, end, and still find entries that do not
 * depend on the damaged field. Files are told apart by their distinct sizes or offsets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "storage/Archive.h"
#include "storage/RomFormat.h"
#include "storage/StorageFixture.h"

namespace rinto {
namespace {

using test::Pattern;

class ArchiveTest : public test::StorageFixture {
protected:
    void SetUp() override {
        StorageFixture::SetUp();
        // "ソ" is 83 5C in Shift-JIS: its trail byte looks like a backslash.
        Build("base", {{"/a.txt", Pattern(10, 1)},
                       {"/Sub/B.TXT", Pattern(20, 2)},
                       {"/sub/deep/c.bin", Pattern(30, 3)},
                       {"/日本語/ソース.txt", Pattern(40, 4)},
                       {"/z.txt", Pattern(50, 5)}});
        archive_ = File::Archive::Open(Dir() + "base.rom");
        // A fatal check, because tests of this fixture use the archive without looking at the
        // pointer again.
        ASSERT_NE(archive_, nullptr);
    }

    std::unique_ptr<File::Archive> archive_;
};

TEST_F(ArchiveTest, LooksUpPaths) {
    // Sizes differ from file to file, so a lookup that lands on a neighbour fails as well. The
    // pairs c.bi and c.binx guard against matching a mere prefix in either direction. The prefix
    // "ソ" ends in the byte 5C and must not be taken for a directory followed by a separator. "/.."
    // stays a directory, so it is not found as a file.
    struct Case {
        const char* path;
        int expectedSize;  // -1: not found
    } cases[] = {
        {"/a.txt", 10},
        {"/A.TXT", 10},        // ASCII folds
        {"\\sub\\b.txt", 20},  // either separator
        {"/SUB/b.Txt", 20},
        {"/sub//deep///c.bin", 30},  // separators after a directory are skipped
        {"//a.txt", 10},             // a leading doubled separator restarts at the root
        {"/日本語/ソース.txt", 40},
        {"/sub/./b.txt", 20},
        {"/sub/deep/../b.txt", 20},
        {"/sub/../a.txt", 10},
        {"/z.txt", 50},
        {"a.txt", -1},  // relative
        {"sub/b.txt", -1},
        {"/sub", -1},   // a directory
        {"/sub/", -1},  // trailing separator
        {"/a.txt/", -1},
        {"/a.txt/x", -1},  // a file is no directory
        {"/", -1},
        {"", -1},
        {"/b.txt", -1},
        {"/sub/deep/c.bi", -1},
        {"/sub/deep/c.binx", -1},
        {"/..", -1},
        {"/日本語/ソ", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        File::Archive::Entry entry;
        const bool found = archive_->Lookup(c.path, entry);
        EXPECT_EQ(found, c.expectedSize >= 0);
        if (found) {
            EXPECT_EQ(int(entry.sizeBytes), c.expectedSize);
        }
    }
}

TEST_F(ArchiveTest, RejectsWhatIsNotAnArchive) {
    const std::vector<u8> good = test::ReadDiskFile(Dir() + "base.rom");
    // The index size is stored at byte 8. One case leaves the file a single byte short of header
    // plus index. Another stores 0xFFFFFFF0, which would wrap to a small number if the header
    // length were added in 32 bits and would then pass the check.
    struct Case {
        const char* name;
        std::function<void(std::vector<u8>&)> damage;
        const char* why;
    } cases[] = {
        {"empty", [](std::vector<u8>& b) { b.clear(); }, "shorter than an archive header"},
        {"header cut", [](std::vector<u8>& b) { b.resize(31); }, "shorter than an archive header"},
        {"magic", [](std::vector<u8>& b) { b[3] = '1'; }, "not a ROM2 archive"},
        {"index cut", [](std::vector<u8>& b) { b.resize(rom::kHeaderBytes + rom::ReadU32LE(&b[8]) - 1); },
         "its index runs past the end of the file"},
        {"index size beyond the file", [](std::vector<u8>& b) { rom::WriteU32LE(&b[8], 0xFFFFFFF0u); },
         "its index runs past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Damage is applied to a fresh copy, so the cases do not add up.
        std::vector<u8> bytes = good;
        c.damage(bytes);
        test::WriteDiskFile(Dir() + "bad.rom", bytes);
        std::string why;
        EXPECT_EQ(File::Archive::Open(Dir() + "bad.rom", &why), nullptr);
        EXPECT_EQ(why, c.why);
    }
    std::string why;
    EXPECT_EQ(File::Archive::Open(Dir() + "missing.rom", &why), nullptr);
    EXPECT_EQ(why, "no such file");
    // A directory exists under its name but cannot be read as a file, which must give a different
    // reason from a path that does not exist.
    std::filesystem::create_directories(Dir() + "folder.rom");
    EXPECT_EQ(File::Archive::Open(Dir() + "folder.rom", &why), nullptr);
    EXPECT_EQ(why, "cannot be read");
}

// Builds the index of { a.txt, sub/ { b.txt } } by hand so each field can be broken.
struct SmallIndex {
    static constexpr u32 kRoot = 0;
    static constexpr u32 kSub = 80;
    std::vector<u8> bytes = std::vector<u8>(160, 0);

    SmallIndex() {
        Block(kRoot, kRoot, {{"a.txt", false, 7}, {"sub", true, kSub / 16}});
        Block(kSub, kRoot, {{"b.txt", false, 9}});
    }
    struct Named {
        const char* name;
        bool directory;
        u32 word1;
    };
    // Writes one directory at byte offset `at`. The count includes "." and "..", which take
    // entries 0 and 1, so named entries start at index 2. Their sizes are 100, 101 and so on.
    void Block(u32 at, u32 parent, std::vector<Named> named) {
        const u32 count = u32(named.size() + 2);
        u8* block = &bytes[at];
        rom::WriteU32LE(block, count);
        // Name offsets count from the start of the block, and the first name follows the last
        // entry: 4 + 12 * 4 = 52 for the root.
        u32 nameOffset = 4 + 12 * count;
        auto put = [&](u32 index, const char* name, bool directory, u32 word1, u32 word2) {
            // The first word shares its bits between the name offset and the directory flag, so
            // rewriting it with a plain offset also clears the flag.
            rom::WriteU32LE(block + 4 + 12 * index, (directory ? rom::kDirectoryFlag : 0) | nameOffset);
            rom::WriteU32LE(block + 8 + 12 * index, word1);
            rom::WriteU32LE(block + 12 + 12 * index, word2);
            std::memcpy(block + nameOffset, name, std::strlen(name) + 1);
            nameOffset += u32(std::strlen(name) + 1);
        };
        put(0, ".", true, at / 16, 0);
        put(1, "..", true, parent / 16, 0);
        for (u32 i = 0; i < named.size(); ++i)
            put(i + 2, named[i].name, named[i].directory, named[i].word1, 100 + i);
    }
    // Points at an entry's first word, and adding 4 reaches its block or data offset. In the root,
    // entry 2 is a.txt and entry 3 is sub.
    u8* Entry(u32 block, u32 index) { return &bytes[block + 4 + 12 * index]; }
};

TEST(ArchiveIndexTest, MalformedIndexFailsLookupsInsideTheIndex) {
    // A broken entry should cost its own path and no other, so a.txt survives damage to sub and
    // the reverse. A broken root count takes both.
    struct Case {
        const char* name;
        std::function<void(SmallIndex&)> damage;
        bool aFound;  // "/a.txt"
        bool bFound;  // "/sub/b.txt"
    } cases[] = {
        {"intact", [](SmallIndex&) {}, true, true},
        {"root count past the index", [](SmallIndex& x) { rom::WriteU32LE(&x.bytes[0], 0xFFFFFFFFu); }, false,
         false},
        {"child count past the index",
         [](SmallIndex& x) { rom::WriteU32LE(&x.bytes[SmallIndex::kSub], 1000); }, true, false},
        {"child count without named entries",
         [](SmallIndex& x) { rom::WriteU32LE(&x.bytes[SmallIndex::kSub], 2); }, true, false},
        {"name offset past the index", [](SmallIndex& x) { rom::WriteU32LE(x.Entry(0, 2), 0x00FFFFFFu); },
         false, true},
        {"child offset past the index",
         [](SmallIndex& x) { rom::WriteU32LE(x.Entry(0, 3) + 4, 0x10000000u); }, true, false},
        {"child offset at the last bytes",
         [](SmallIndex& x) { rom::WriteU32LE(x.Entry(0, 3) + 4, 159 / 16); }, true, false},
        {"child is its own ancestor", [](SmallIndex& x) { rom::WriteU32LE(x.Entry(0, 3) + 4, 0); }, true,
         false},
        {"unterminated last name",
         [](SmallIndex& x) {
             // The sum comes to 128 bytes: the count, three entries, the two dot names with their
             // NULs and three letters. Comparing with "b.txt" must stop at the end of the buffer.
             x.bytes.resize(SmallIndex::kSub + 4 + 12 * 3 + 1 + 1 + 2 + 1 + 3);  // "b.t"
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallIndex index;
        c.damage(index);
        auto archive = File::Archive::FromIndex(index.bytes, 16);
        File::Archive::Entry entry;
        EXPECT_EQ(archive->Lookup("/a.txt", entry), c.aFound);
        if (c.aFound) {
            // The stored word 7 is scaled by the unit of 16, giving 112.
            EXPECT_EQ(entry.offsetBytes, 7u * 16);
        }
        EXPECT_EQ(archive->Lookup("/sub/b.txt", entry), c.bFound);
        // The broken sub-directory must not lead back to the root's files either.
        EXPECT_FALSE(archive->Lookup("/sub/a.txt", entry));
        EXPECT_FALSE(archive->Lookup("/sub/sub/b.txt", entry));
        int visited = 0;
        archive->Walk([&](const File::Archive::WalkItem&) { ++visited; });
        // The intact index has three items to visit. A higher count would mean that a block was
        // entered twice.
        EXPECT_LE(visited, 3);
    }
}

TEST(ArchiveIndexTest, WalkVisitsEachBlockOnceAndReportsDamage) {
    SmallIndex index;
    std::vector<std::string> paths;
    auto archive = File::Archive::FromIndex(index.bytes, 1);
    EXPECT_TRUE(archive->Walk([&](const File::Archive::WalkItem& item) { paths.push_back(item.path); }));
    // A directory is reported before what it contains, and the "." and ".." entries are left out.
    EXPECT_EQ(paths, (std::vector<std::string>{"/a.txt", "/sub", "/sub/b.txt"}));

    rom::WriteU32LE(index.Entry(0, 3) + 4, 0);  // sub -> root
    paths.clear();
    // The archive is built again so that the changed bytes are the ones walked. The looped
    // directory itself goes unreported, and the false result tells the caller that the listing is
    // incomplete.
    archive = File::Archive::FromIndex(index.bytes, 1);
    EXPECT_FALSE(archive->Walk([&](const File::Archive::WalkItem& item) { paths.push_back(item.path); }));
    EXPECT_EQ(paths, (std::vector<std::string>{"/a.txt"}));
}

TEST_F(ArchiveTest, OffsetsAreWordTimesUnitInSixtyFourBits) {
    // Word 1 = 0x20000000 with a unit of 16 lies past 4 GiB.
    SmallIndex index;
    rom::WriteU32LE(index.Entry(0, 2) + 4, 0x20000000u);
    auto archive = File::Archive::FromIndex(index.bytes, 16);
    File::Archive::Entry entry;
    ASSERT_TRUE(archive->Lookup("/a.txt", entry));
    // The product is 2^29 * 16 = 2^33. Multiplied in 32 bits it would be 0, and the file would
    // seem to start at the beginning of the archive.
    EXPECT_EQ(entry.offsetBytes, 0x200000000ull);
}

}  // namespace
}  // namespace rinto
