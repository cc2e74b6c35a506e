// Progress saves: nothing before the data in memory is the player's, the latest copy wins, and a
// write that takes too long is left to finish without holding up the quit.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "SaveFixtures.h"
#include "base/Settings.h"
#include "save/ProgressSave.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"
#include "save/SaveStore.h"

namespace rinto {
namespace {

using test::FileExists;

class ProgressSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::Override("save-key", "1032547698badcfe0123456789abcdef");
        SaveStore::Reset();
        ProgressSave::SetReady(true);
    }
    void TearDown() override {
        EXPECT_TRUE(ProgressSave::Finish(std::chrono::seconds(60)));
        SaveFile::SetStepHook(nullptr, nullptr);
        ProgressSave::SetReady(false);
        SaveStore::Reset();
        Settings::ResetOverrides();
    }

    u32 SavedPlayTime() {
        SaveData loaded;
        EXPECT_EQ(SaveStore::Load(dir.path(), loaded), SaveFile::RESULT_OK);
        return loaded.playTime;
    }

    test::TempDir dir;
};

TEST_F(ProgressSaveTest, NothingIsWrittenBeforeTheDataIsThePlayers) {
    ProgressSave::SetReady(false);
    SaveData data;
    data.playTime = 5;
    ProgressSave::Begin(dir.path(), data);
    EXPECT_TRUE(ProgressSave::Finish(std::chrono::seconds(60)));
    EXPECT_FALSE(FileExists(dir.File(SaveFile::kFileName)));

    ProgressSave::SetReady(true);
    ProgressSave::Begin(dir.path(), data);
    EXPECT_TRUE(ProgressSave::Finish(std::chrono::seconds(60)));
    EXPECT_EQ(SavedPlayTime(), 5u);
    EXPECT_EQ(ProgressSave::GetLastResult(), SaveFile::RESULT_OK);
}

// The first write is held at its open until the test lets it go; the copies begun meanwhile wait
// behind it, and only the latest of them is written after it.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int opens = 0;
};

bool HoldFirstOpen(SaveFile::Step step, void* user) {
    if (step != SaveFile::STEP_OPEN) return true;
    auto* gate = static_cast<Gate*>(user);
    std::unique_lock<std::mutex> lock(gate->mutex);
    ++gate->opens;
    gate->changed.notify_all();
    gate->changed.wait(lock, [&] { return gate->open; });
    return true;
}

TEST_F(ProgressSaveTest, SlowWriteIsLeftToFinishAndTheLatestCopyFollows) {
    Gate gate;
    SaveFile::SetStepHook(HoldFirstOpen, &gate);
    const uint64_t before = ProgressSave::GetWriteCount();
    SaveData data;
    data.playTime = 1;
    ProgressSave::Begin(dir.path(), data);
    {
        std::unique_lock<std::mutex> lock(gate.mutex);
        gate.changed.wait(lock, [&] { return gate.opens == 1; });
    }
    for (u32 time : {2u, 3u, 4u}) {
        data.playTime = time;
        ProgressSave::Begin(dir.path(), data);
    }
    EXPECT_TRUE(ProgressSave::IsBusy());
    EXPECT_FALSE(ProgressSave::Finish(std::chrono::milliseconds(1))) << "the quit does not wait for ever";
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.open = true;
    }
    gate.changed.notify_all();
    EXPECT_TRUE(ProgressSave::Finish(std::chrono::seconds(60)));
    EXPECT_EQ(ProgressSave::GetWriteCount() - before, 2u) << "the held write and the latest copy";
    EXPECT_EQ(SavedPlayTime(), 4u);
}

}  // namespace
}  // namespace rinto
