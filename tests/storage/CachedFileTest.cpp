/*
 * Checks a cache that shares one loaded copy of a file among counted references, keyed by a hash
 * of the folded path. Tests mount an archive, start the cache, open EntryRefs and poll them until
 * loading ends, then compare the counts, sizes and use stamps that GetStats reports. An entry
 * stays cached at count zero until Flush or a compaction drops it. Compaction starts once the
 * total passes the high-water mark and works towards the low one, without touching referenced
 * entries. References may outlive the cache, so Finalize has to leave them harmless.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/CRC.h"
#include "storage/CachedFile.h"
#include "storage/StorageFixture.h"

namespace rinto {
namespace {

using test::Pattern;

class CachedFileTest : public test::StorageFixture {
protected:
    // The cache is shut down before the base fixture takes down what lies beneath it.
    void TearDown() override {
        CachedFile::Finalize();
        StorageFixture::TearDown();
    }

    // Returns the last status seen, so a load that exceeds the time limit shows up as
    // STATUS_LOADING in the caller's comparison.
    static int WaitLoaded(CachedFile::EntryRef& ref) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status;
        while ((status = ref.GetStatus()) == CachedFile::STATUS_LOADING &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return status;
    }

    // Gives a zeroed entry when the path is not cached. A count of 0 can therefore mean either
    // absent or cached without references; a test that must tell them apart looks at the hash or
    // the number of entries.
    static CachedFile::EntryInfo Info(const char* path) {
        for (const auto& entry : CachedFile::GetStats().entries) {
            if (entry.hash == CachedFile::CreateHash(path)) return entry;
        }
        return {};
    }
};

// Folding covers case, the direction of slashes and runs of slashes, but a trailing slash still
// counts as a difference. Letters outside ASCII must pass through unharmed while the ASCII ones
// around them are folded.
TEST(CachedFileHashTest, SpellingsOfOnePathShareAHash) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"/adv.txa", "/ADV.TXA", true},    {"/bg/a.pic", "\\bg\\a.pic", true},
        {"/bg/a.pic", "/bg//a.pic", true}, {"/bg/a.pic", "//bg/\\a.pic", true},
        {"/bg/a.pic", "/bga.pic", false},  {"/bg/a.pic", "/bg/a.pic/", false},
        {"/日本/a", "/日本/A", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CachedFile::CreateHash(c.a) == CachedFile::CreateHash(c.b), c.same);
    }
    // Pins the hash to the CRC of the folded text: "/a//B" becomes the four bytes "/a/b", with a
    // starting value of 0.
    EXPECT_EQ(CachedFile::CreateHash("/a//B"), CalcCRC("/a/b", 4, 0));
    // At 601 characters the path must still be folded and hashed to its end, not cut at some
    // shorter length.
    const std::string longPath = "/" + std::string(600, 'X');
    const std::string folded = "/" + std::string(600, 'x');
    EXPECT_EQ(CachedFile::CreateHash(longPath.c_str()), CalcCRC(folded.data(), u32(folded.size()), 0));
}

TEST_F(CachedFileTest, SpellingsOfOnePathLoadOnce) {
    const std::vector<u8> data = Pattern(3000, 1);
    Build("a", {{"/bg/adv.txa", data}});
    Mount({{"a", 0}});
    CachedFile::Initialize();
    test::SliceRecorder recorder;
    CachedFile::EntryRef first("/bg/adv.txa");
    CachedFile::EntryRef second("\\BG\\ADV.txa");
    CachedFile::EntryRef third("//bg//adv.txa");
    ASSERT_EQ(WaitLoaded(first), CachedFile::STATUS_READY);
    u32 size = 0;
    const u8* bytes = third.GetBuffer(size);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(size, data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), bytes));
    const auto stats = CachedFile::GetStats();
    ASSERT_EQ(stats.entries.size(), 1u);
    EXPECT_EQ(stats.entries[0].count, 3);
    // Capacity is the file size rounded up to a multiple of 256: 3000 bytes need 12 blocks, which
    // makes 3072. The total counts capacities, not file sizes.
    EXPECT_EQ(stats.entries[0].capacityBytes, 3072u);
    EXPECT_EQ(stats.totalBytes, 3072u);
    EXPECT_EQ(recorder.Slices().size(), 1u);
}

TEST_F(CachedFileTest, ReferencesCountThroughCopiesMovesAndReopen) {
    Build("a", {{"/x", Pattern(10, 1)}, {"/y", Pattern(10, 2)}});
    Mount({{"a", 0}});
    CachedFile::Initialize();
    CachedFile::EntryRef x("/x");
    {
        CachedFile::EntryRef copy = x;
        CachedFile::EntryRef assigned;
        assigned = copy;
        // One each for x, copy and assigned. The move below hands over a reference without adding
        // one, so the count stays at 3.
        EXPECT_EQ(Info("/x").count, 3);
        CachedFile::EntryRef moved = std::move(assigned);
        EXPECT_FALSE(assigned.IsOpen());
        EXPECT_EQ(Info("/x").count, 3);
        EXPECT_TRUE(moved.Open("/X"));  // the same entry: opened before released
        EXPECT_EQ(Info("/x").count, 3);
        // Opening another path lets go of the old entry, which leaves x and copy on "/x".
        EXPECT_TRUE(moved.Open("/y"));
        EXPECT_EQ(Info("/x").count, 2);
    }
    EXPECT_EQ(Info("/x").count, 1);
    EXPECT_EQ(Info("/y").count, 0);  // cached without references
    EXPECT_EQ(CachedFile::GetStats().entries.size(), 2u);
    // Flush removes "/y", which has no references, and must leave "/x" alone. Its 10 bytes occupy
    // one 256-byte block.
    CachedFile::Flush();
    const auto stats = CachedFile::GetStats();
    ASSERT_EQ(stats.entries.size(), 1u);
    EXPECT_EQ(stats.entries[0].hash, CachedFile::CreateHash("/x"));
    EXPECT_EQ(stats.totalBytes, 256u);
}

TEST_F(CachedFileTest, EntriesThatCanNeverBeReady) {
    const std::vector<u8> cut = Pattern(5000, 3);
    Build("a", {{"/empty", {}}, {"/cut", cut}}, 1);
    Mount({{"a", 0}});
    File::ExistInfo info;
    ASSERT_TRUE(File::Exist("/cut", info));
    std::filesystem::resize_file(info.path, info.offsetBytes + 100);
    CachedFile::Initialize();

    CachedFile::EntryRef missing("/missing");
    // A path that is not found leaves the reference closed, with no entry behind it. GetBuffer
    // still writes the size, so the 99 from before must become 0.
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.GetStatus(), CachedFile::STATUS_FAILED);
    u32 size = 99;
    EXPECT_EQ(missing.GetBuffer(size), nullptr);
    EXPECT_EQ(size, 0u);

    CachedFile::EntryRef truncated("/cut");
    // Only 100 of the 5000 bytes can be read, so the load fails. The size still reports the full
    // length from the archive, so a caller must test the pointer, not the size.
    EXPECT_EQ(WaitLoaded(truncated), CachedFile::STATUS_FAILED);
    EXPECT_EQ(truncated.GetBuffer(size), nullptr);
    EXPECT_EQ(size, cut.size());

    CachedFile::EntryRef empty("/empty");
    // An empty file is a success: the pointer is not null although there are no bytes to read
    // through it.
    EXPECT_EQ(WaitLoaded(empty), CachedFile::STATUS_READY);
    EXPECT_NE(empty.GetBuffer(size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(CachedFileTest, ReferencesOutlivingTheCacheDoNothing) {
    Build("a", {{"/x", Pattern(10, 1)}});
    Mount({{"a", 0}});
    CachedFile::Initialize();
    CachedFile::EntryRef stale("/x");
    ASSERT_EQ(WaitLoaded(stale), CachedFile::STATUS_READY);
    // The reference is deliberately still open here. From now on it must answer as failed without
    // reaching for its old entry.
    CachedFile::Finalize();
    u32 size = 1;
    EXPECT_EQ(stale.GetBuffer(size), nullptr);
    EXPECT_EQ(stale.GetStatus(), CachedFile::STATUS_FAILED);
    CachedFile::Initialize();
    CachedFile::EntryRef fresh("/x");
    {
        // Copying a stale reference gives a closed one, so it cannot add to the count of the new
        // entry for the same path.
        CachedFile::EntryRef copyOfStale = stale;
        EXPECT_FALSE(copyOfStale.IsOpen());
    }
    // The new cache holds "/x" again under the same hash. Closing the old reference must not take
    // away the count that belongs to fresh.
    stale.Close();
    EXPECT_EQ(Info("/x").count, 1);
    EXPECT_FALSE(CachedFile::EntryRef("/x").GetStatus() == CachedFile::STATUS_FAILED);
}

// The whole scenario at 1/1024 scale: 80 KiB cached, the oldest 20 KiB unreferenced, marks at 64
// and 72 KiB.
TEST_F(CachedFileTest, CompactionDropsTheOldestUnreferencedDownToTheLowWaterMark) {
    constexpr u32 kSmall = 2048;
    std::map<std::string, std::vector<u8>> files;
    std::vector<std::string> unreferenced, referenced;
    for (int i = 0; i < 10; ++i) unreferenced.push_back("/old" + std::to_string(i));
    for (int i = 0; i < 20; ++i) referenced.push_back("/new" + std::to_string(i));
    for (const auto& path : unreferenced) files[path] = Pattern(kSmall, 1);
    for (const auto& path : referenced) files[path] = Pattern(kSmall, 2);
    files["/big"] = Pattern(20 * 1024, 3);
    Build("a", files);
    Mount({{"a", 0}});
    CachedFile::Initialize(64 * 1024, 72 * 1024);
    test::LogCapture log;

    // Each temporary reference dies at the end of its statement, which leaves the entry cached at
    // count zero. Opening these first also makes them the oldest by use.
    for (const auto& path : unreferenced) CachedFile::EntryRef(path.c_str());
    std::vector<CachedFile::EntryRef> held;
    for (const auto& path : referenced) held.emplace_back(path.c_str());
    EXPECT_EQ(CachedFile::GetStats().compactions, 0u);
    // Thirty files of 2 KiB, still below both marks, so no compaction may have run yet.
    EXPECT_EQ(CachedFile::GetStats().totalBytes, 60u * 1024);
    held.emplace_back("/big");  // 80 KiB: above the high-water mark

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Compaction does not happen inside the open that triggers it, so its counter is polled.
    while (CachedFile::GetStats().compactions == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const CachedFile::Stats stats = CachedFile::GetStats();
    ASSERT_EQ(stats.compactions, 1u);
    // 80 KiB down to the first total below 64 KiB: nine of the ten old files go, oldest first.
    EXPECT_EQ(stats.totalBytes, 62u * 1024);
    // 31 files were opened and nine dropped. Eight would not do: 80 - 16 = 64 KiB is equal to the
    // low mark, not below it.
    EXPECT_EQ(stats.entries.size(), 22u);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Info(unreferenced[i].c_str()).hash, 0u) << unreferenced[i];
    // The survivors keep their order with the stamps 1..n.
    EXPECT_EQ(Info("/old9").lastUse, 1u);
    // "/old9" took stamp 1, so the twenty held files follow with 2 to 21 and "/big" with 22. The
    // counter then stands at 23, the next stamp to give out.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Info(referenced[i].c_str()).lastUse, u32(i + 2)) << referenced[i];
    EXPECT_EQ(Info("/big").lastUse, 22u);
    EXPECT_EQ(stats.useCounter, 23u);
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    // Both lines show the total in bytes against the high-water mark: 80 KiB is 81920 and 72 KiB
    // is 73728.
    EXPECT_EQ(lines[0], "begin compact : 81920/73728");
    EXPECT_EQ(lines[1], "end compact : 63488/73728");
}

TEST_F(CachedFileTest, CompactionThatCannotReachTheMarkStopsWhenNothingIsLeft) {
    Build("a", {{"/free", Pattern(1024, 1)}, {"/held", Pattern(80 * 1024, 2)}, {"/more", Pattern(256, 3)}});
    Mount({{"a", 0}});
    CachedFile::Initialize(64 * 1024, 72 * 1024);
    // Left without a reference, this is the one entry that compaction can drop. With "/held" the
    // total is 81 KiB, and dropping it leaves 80, still above both marks.
    CachedFile::EntryRef("/free");
    CachedFile::EntryRef held("/held");
    auto waitFor = [](u32 compactions) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (CachedFile::GetStats().compactions < compactions &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return CachedFile::GetStats();
    };
    CachedFile::Stats stats = waitFor(1);
    EXPECT_EQ(stats.compactions, 1u);
    EXPECT_EQ(stats.entries.size(), 1u);
    EXPECT_EQ(stats.totalBytes, 80u * 1024);
    // Still above the mark, but it runs again only when a file is opened, not in a loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(CachedFile::GetStats().compactions, 1u);
    // Opening this file brings on the second compaction. Both remaining entries are referenced, so
    // it ends without dropping anything.
    CachedFile::EntryRef more("/more");
    stats = waitFor(2);
    EXPECT_EQ(stats.compactions, 2u);
    EXPECT_EQ(stats.entries.size(), 2u);
}

}  // namespace
}  // namespace rinto
