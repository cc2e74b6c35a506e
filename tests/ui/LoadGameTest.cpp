// The load task: the file's data, defaults without a file, and for a file that cannot be used its
// alert, the file kept aside, then defaults; the data in memory becomes the player's only then.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SaveTaskFixture.h"
#include "base/Settings.h"
#include "save/ProgressSave.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"
#include "ui/LoadGame.h"
#include "ui/SaveAlert.h"

namespace rinto::test {
namespace {

// Runs a LoadGame task to its end against real files and checks what reaches its callback, which
// alerts are shown and what is left on disk. MakeLoad builds the task with a callback that counts
// its calls and copies the data into an Outcome, so a test can tell data delivered once from data
// never delivered or delivered twice. ProgressSave has to be not ready when a load starts, because
// the callback checks for that and the finished task leaves it ready. The table test at the end
// calls the static error and message mappings directly, without running a task.
struct Outcome {
    int calls = 0;
    SaveData data;
};

// The callback holds a reference to `outcome`, so the Outcome must outlive the task; the tests
// declare it first for that reason.
std::unique_ptr<LoadGame> MakeLoad(Outcome& outcome, const std::string& dir) {
    return std::make_unique<LoadGame>(
        [&outcome](const SaveData& data) {
            ++outcome.calls;
            outcome.data = data;
            EXPECT_FALSE(ProgressSave::IsReady()) << "ready only after the data is handed over";
        },
        dir);
}

class LoadGameTest : public SaveTaskTest {};

TEST_F(LoadGameTest, WithoutAFileTheDefaultsComeWithoutAnAlert) {
    Outcome outcome;
    std::unique_ptr<LoadGame> task = MakeLoad(outcome, Dir());
    RunToEnd(*task);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.data.names[0], SaveData().names[0]);
    EXPECT_EQ(outcome.data.playTime, 0u);
    EXPECT_TRUE(Alerts().empty());
    EXPECT_TRUE(ProgressSave::IsReady());
    // Loading defaults must not write a file of its own.
    EXPECT_FALSE(std::filesystem::exists(Path()));
}

TEST_F(LoadGameTest, FileIsHandedOver) {
    SaveData saved;
    saved.playTime = 1234;
    saved.names[1] = "あおい";
    ASSERT_EQ(SaveFile::Save(Dir(), saved), SaveFile::RESULT_OK);
    Outcome outcome;
    std::unique_ptr<LoadGame> task = MakeLoad(outcome, Dir());
    RunToEnd(*task);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.data.playTime, 1234u);
    EXPECT_EQ(outcome.data.names[1], "あおい");
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(LoadGameTest, FileThatCannotBeUsedIsToldKeptAsideAndReplacedByDefaults) {
    SaveData good;
    good.playTime = 99;
    ASSERT_EQ(SaveFile::Save(Dir(), good), SaveFile::RESULT_OK);
    const std::vector<uint8_t> valid = ReadBytes(Path());
    std::vector<uint8_t> flipped = valid;
    // Changes one bit and keeps the length, so only a check of the content can notice it.
    flipped[20] ^= 1;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;  // empty: the valid file
        const char* key;
        int error;
        const char* alert;
        bool keptAside;
    };
    const Case cases[] = {
        {"ten bytes", std::vector<uint8_t>(10, 7), kKeyHex, LoadGame::ERROR_CORRUPT, "破損しています", true},
        {"a flipped byte", flipped, kKeyHex, LoadGame::ERROR_CORRUPT, "破損しています", true},
        // Read with another key, a valid file is indistinguishable from a damaged one.
        {"another build's key",
         {},
         "00112233445566778899aabbccddeeff",
         LoadGame::ERROR_CORRUPT,
         "破損しています",
         true},
        // The file is not at fault: it stays where it is, and no save can replace it either.
        {"a key setting that is not a key", {}, "xyz", LoadGame::ERROR_CORRUPT, "破損しています", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what an earlier case set aside, so that the file compared below can only come
        // from this case. Removing a missing file is not an error.
        std::filesystem::remove(BadPath());
        const std::vector<uint8_t>& bytes = c.bytes.empty() ? valid : c.bytes;
        WriteBytes(Path(), bytes);
        Settings::Override("save-key", c.key);
        // The previous case ended with the flag set, which would fail the check inside the
        // callback.
        ProgressSave::SetReady(false);
        // Alerts pile up over the cases, so each one is measured from the count before it: exactly
        // one more is expected.
        const size_t alertsBefore = Alerts().size();
        Outcome outcome;
        std::unique_ptr<LoadGame> task = MakeLoad(outcome, Dir());
        RunToEnd(*task);
        // Put back before the checks, since a failing ASSERT leaves the test at once and would
        // skip it.
        Settings::Override("save-key", kKeyHex);
        EXPECT_EQ(task->GetError(), c.error);
        const std::vector<std::string> alerts = Alerts();
        ASSERT_EQ(alerts.size(), alertsBefore + 1);
        EXPECT_NE(alerts.back().find(c.alert), std::string::npos) << alerts.back();
        EXPECT_EQ(outcome.calls, 1);
        // The good file holds 99, so 0 shows that nothing from the rejected file got through.
        EXPECT_EQ(outcome.data.playTime, 0u) << "the defaults";
        EXPECT_TRUE(ProgressSave::IsReady());
        if (c.keptAside) {
            EXPECT_FALSE(std::filesystem::exists(Path()));
            EXPECT_EQ(ReadBytes(BadPath()), bytes);
        } else {
            EXPECT_EQ(ReadBytes(Path()), bytes);
        }
    }
}

TEST(LoadGameErrorTest, EachReadResultHasItsAlert) {
    struct Case {
        SaveFile::Result result;
        int error;
        int message;  // -1: none
    };
    const Case cases[] = {
        {SaveFile::RESULT_OK, SaveTask::ERROR_NONE, -1},
        {SaveFile::RESULT_NO_FILE, SaveTask::ERROR_NONE, -1},
        {SaveFile::RESULT_VERSION, LoadGame::ERROR_VERSION, SAVE_MESSAGE_VERSION},
        {SaveFile::RESULT_CORRUPT, LoadGame::ERROR_CORRUPT, SAVE_MESSAGE_CORRUPT},
        {SaveFile::RESULT_READ_ERROR, LoadGame::ERROR_CORRUPT, SAVE_MESSAGE_CORRUPT},
        {SaveFile::RESULT_BAD_KEY, LoadGame::ERROR_CORRUPT, SAVE_MESSAGE_CORRUPT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SaveFile::ResultText(c.result));
        EXPECT_EQ(LoadGame::ErrorFor(c.result), c.error);
        // Results without an error have no alert, so MessageFor is not asked about them.
        if (c.message >= 0) {
            EXPECT_EQ(LoadGame::MessageFor(c.error), c.message);
        }
    }
    // The file cases above never produce a version error, so its wording is checked here.
    EXPECT_NE(std::string(GetSaveMessage(SAVE_MESSAGE_VERSION)).find("バージョンエラー"), std::string::npos);
}

// A load that finds nothing finishes at once, often before the GL thread looks again; here also
// before Start returns.
TEST_F(LoadGameTest, WorkerThatFinishesAtOnceStillEndsTheTask) {
    SaveTask::SetStartHook(&WaitForWorker);
    const std::string missing = Dir() + "/none";
    // Each round gets a fresh Outcome and task, so one call is expected every time; the repeats
    // give a rare ordering of the threads more chances to show up.
    for (int i = 0; i < 300; ++i) {
        Outcome outcome;
        std::unique_ptr<LoadGame> task = MakeLoad(outcome, missing);
        ProgressSave::SetReady(false);
        RunToEnd(*task);
        ASSERT_EQ(outcome.calls, 1);
    }
    SaveTask::SetStartHook(nullptr);
}

}  // namespace
}  // namespace rinto::test
