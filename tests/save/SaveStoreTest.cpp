// The one way to the save file: a file that cannot be used is kept aside before anything can
// replace it, writes never overlap, and an older copy never replaces a newer one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "SaveFixtures.h"
#include "base/Settings.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"
#include "save/SaveStore.h"

namespace rinto {
namespace {

using test::FileExists;
using test::ReadBytes;
using test::WriteBytes;

// The settings override and FileOfVersion share this key, so an image built by hand in a test is
// read back with the key it was made with.
const char* const kKeyHex = "1032547698badcfe0123456789abcdef";

// Gives each test its own folder, a known key and a store reset to its starting state. The store
// and the settings are reached through static calls and outlive a test, so whatever one test sets
// has to be undone before the next.
class SaveStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::Override("save-key", kKeyHex);
        // Without this, a refusal of writes left by one test would make the saves of the next one
        // fail.
        SaveStore::Reset();
    }
    void TearDown() override {
        // Also covers a test that stops early: the hook may hold a pointer to an object on that
        // test's stack.
        SaveFile::SetStepHook(nullptr, nullptr);
        SaveStore::Reset();
        Settings::ResetOverrides();
    }

    std::string Path() const { return dir.File(SaveFile::kFileName); }
    std::string BadPath() const { return dir.File(SaveStore::kBadFileName); }

    // A file the format reads as `version`, whatever else it holds.
    std::vector<u8> FileOfVersion(u8 version) {
        // Only the first byte differs from zero. The image is made with the right key, so the load
        // gets as far as the version and answers RESULT_VERSION, not RESULT_CORRUPT.
        std::vector<u8> plain(1024, 0);
        plain[0] = version;
        SaveFile::Key key;
        EXPECT_TRUE(SaveFile::ParseKey(kKeyHex, key));
        return test::ImageOf(plain, key);
    }

    test::TempDir dir;
};

TEST_F(SaveStoreTest, FileThatCannotBeUsedIsKeptAsideBeforeTheNextSave) {
    SaveData good = test::FilledSaveData();
    ASSERT_EQ(SaveStore::Write(dir.path(), good, SaveStore::TakeTicket()), SaveFile::RESULT_OK);
    std::vector<u8> flipped = ReadBytes(Path());
    // Turns over one bit in the middle and keeps the length, so the size of the file cannot give
    // the damage away.
    flipped[flipped.size() / 2] ^= 0x40;
    struct Case {
        const char* name;
        std::vector<u8> bytes;
        SaveFile::Result result;
    };
    const Case cases[] = {
        {"ten bytes", std::vector<u8>(10, 0x5a), SaveFile::RESULT_CORRUPT},
        {"a flipped byte", flipped, SaveFile::RESULT_CORRUPT},
        {"a newer version", FileOfVersion(2), SaveFile::RESULT_VERSION},
    };
    // The rounds share one folder. From the second round on, a kept file from the round before is
    // already there, which is what tests the replacing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Path(), c.bytes);
        SaveData loaded;
        // A marker that no load put there; finding it again after the failed load shows that the
        // caller's data was left alone.
        loaded.playTime = 77;
        EXPECT_EQ(SaveStore::Load(dir.path(), loaded), c.result);
        EXPECT_EQ(loaded.playTime, 77u) << "the data is not touched";
        EXPECT_FALSE(FileExists(Path()));
        EXPECT_EQ(ReadBytes(BadPath()), c.bytes) << "kept, replacing an earlier one";

        ASSERT_EQ(SaveStore::Write(dir.path(), SaveData(), SaveStore::TakeTicket()), SaveFile::RESULT_OK);
        EXPECT_EQ(ReadBytes(BadPath()), c.bytes) << "the next save leaves it alone";
        // Setting the bad file aside leaves the store usable: the save just written loads again.
        EXPECT_EQ(SaveStore::Load(dir.path(), loaded), SaveFile::RESULT_OK);
    }
}

TEST_F(SaveStoreTest, NoFileLeavesNothingBehind) {
    SaveData loaded;
    EXPECT_EQ(SaveStore::Load(dir.path(), loaded), SaveFile::RESULT_NO_FILE);
    EXPECT_FALSE(FileExists(BadPath()));
    // A missing file has nothing worth keeping, so a first save must stay possible.
    EXPECT_FALSE(SaveStore::AreWritesRefused());
}

TEST_F(SaveStoreTest, WhenTheFileCannotBeKeptAsideNoSaveReplacesIt) {
    const std::vector<u8> damaged(10, 0x11);
    WriteBytes(Path(), damaged);
    // A folder in the way of the rename, with something in it.
    ASSERT_EQ(::mkdir(BadPath().c_str(), 0755), 0);
    // A file cannot be renamed onto a folder, and a folder that is not empty cannot simply be
    // removed to make room either.
    WriteBytes(BadPath() + "/keep", {1});
    SaveData loaded;
    EXPECT_EQ(SaveStore::Load(dir.path(), loaded), SaveFile::RESULT_CORRUPT);
    EXPECT_TRUE(SaveStore::AreWritesRefused());
    // The refusal reaches the caller as a write error, and the damaged bytes, the only copy left,
    // stay where they are.
    EXPECT_EQ(SaveStore::Write(dir.path(), SaveData(), SaveStore::TakeTicket()),
              SaveFile::RESULT_WRITE_ERROR);
    EXPECT_EQ(ReadBytes(Path()), damaged);
    ::unlink((BadPath() + "/keep").c_str());
    ::rmdir(BadPath().c_str());
}

TEST_F(SaveStoreTest, OlderCopyNeverReplacesANewerOne) {
    SaveData older;
    older.playTime = 100;
    // The order of the tickets says which state is newer, not the order of the writes. Here the
    // older state takes its ticket first but is written last.
    const uint64_t olderTicket = SaveStore::TakeTicket();
    SaveData newer;
    newer.playTime = 200;
    const uint64_t newerTicket = SaveStore::TakeTicket();
    ASSERT_EQ(SaveStore::Write(dir.path(), newer, newerTicket), SaveFile::RESULT_OK);
    // The late write is dropped yet reports success, so a caller must not take RESULT_OK as proof
    // that its own bytes are in the file.
    EXPECT_EQ(SaveStore::Write(dir.path(), older, olderTicket), SaveFile::RESULT_OK)
        << "the file already holds a later state";
    SaveData loaded;
    ASSERT_EQ(SaveStore::Load(dir.path(), loaded), SaveFile::RESULT_OK);
    EXPECT_EQ(loaded.playTime, 200u);
}

// Saves from many threads at once: at no moment are two inside the file steps.
TEST_F(SaveStoreTest, WritesNeverOverlap) {
    // Counts the saves between their open step and their directory sync, and keeps the highest
    // count seen.
    struct Probe {
        std::atomic<int> inside{0};
        std::atomic<int> most{0};
    } probe;
    SaveFile::SetStepHook(
        [](SaveFile::Step step, void* user) {
            auto* p = static_cast<Probe*>(user);
            if (step == SaveFile::STEP_OPEN) {
                // fetch_add returns the count before the addition, so one more is the count with
                // this thread in it.
                const int now = p->inside.fetch_add(1) + 1;
                int most = p->most.load();
                // Raises the maximum without a lock. A failed exchange loads the current value
                // into `most`, so the loop ends once another thread has recorded as much or more.
                while (now > most && !p->most.compare_exchange_weak(most, now)) {
                }
                // Gives other threads a chance to run while this one is inside, so that a missing
                // lock would show.
                std::this_thread::yield();
            } else if (step == SaveFile::STEP_SYNC_DIRECTORY) {
                p->inside.fetch_sub(1);
            }
            return true;
        },
        &probe);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            SaveData data;
            data.playTime = static_cast<u32>(t);
            for (int i = 0; i < 5; ++i) {
                // Another thread may write a later ticket between these two calls. This save is
                // then skipped with RESULT_OK, so it does not count as a failure.
                if (SaveStore::Write(dir.path(), data, SaveStore::TakeTicket()) != SaveFile::RESULT_OK)
                    ++failures;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // The threads are joined before the hook goes, and the hook goes before the probe does.
    SaveFile::SetStepHook(nullptr, nullptr);
    EXPECT_EQ(failures.load(), 0);
    // Exactly one: two would be an overlap, and zero would mean that the hook never saw an open.
    EXPECT_EQ(probe.most.load(), 1);
    SaveData loaded;
    EXPECT_EQ(SaveStore::Load(dir.path(), loaded), SaveFile::RESULT_OK);
    EXPECT_FALSE(FileExists(Path() + SaveFile::kTempSuffix));
}

}  // namespace
}  // namespace rinto
