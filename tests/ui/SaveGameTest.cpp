// The save task: a write that worked reports true once; every way a write can fail reports false
// once, after the failure alert, with the old file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SaveTaskFixture.h"
#include "app/TaskPool.h"
#include "base/Settings.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"
#include "save/SaveStore.h"
#include "ui/SaveGame.h"

namespace rinto::test {
namespace {

struct Outcome {
    int calls = 0;
    bool saved = false;
};

std::unique_ptr<SaveGame> MakeSave(Outcome& outcome, const SaveData& data, const std::string& dir) {
    return std::make_unique<SaveGame>(
        [&outcome](bool saved) {
            ++outcome.calls;
            outcome.saved = saved;
        },
        data, dir);
}

SaveData DataWithPlayTime(u32 playTime) {
    SaveData data;
    data.playTime = playTime;
    return data;
}

u32 SavedPlayTime(const std::string& dir) {
    SaveData loaded;
    EXPECT_EQ(SaveFile::Load(dir, loaded), SaveFile::RESULT_OK);
    return loaded.playTime;
}

// Every second start: the worker runs to its end before the GL thread goes on.
void WaitForEverySecondWorker(const SaveTask& task) {
    static int starts = 0;
    if (++starts % 2 == 1) SaveTaskTest::WaitForWorker(task);
}

class SaveGameTest : public SaveTaskTest {
protected:
    // An old file to be replaced, or to be kept by a failed save.
    std::vector<uint8_t> WriteOldFile() {
        EXPECT_EQ(SaveFile::Save(Dir(), DataWithPlayTime(11)), SaveFile::RESULT_OK);
        return ReadBytes(Path());
    }
};

TEST_F(SaveGameTest, SaveReplacesTheFileAndLeavesNoTemporary) {
    WriteOldFile();
    SaveData data = DataWithPlayTime(22);
    Outcome outcome;
    std::unique_ptr<SaveGame> task = MakeSave(outcome, data, Dir());
    data.playTime = 33;
    RunToEnd(*task);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.saved);
    EXPECT_EQ(task->GetError(), SaveTask::ERROR_NONE);
    EXPECT_TRUE(Alerts().empty());
    EXPECT_EQ(SavedPlayTime(Dir()), 22u) << "the copy taken when the task was made";
    EXPECT_FALSE(std::filesystem::exists(Path() + SaveFile::kTempSuffix));
}

TEST_F(SaveGameTest, EveryFailureIsReportedOnceAfterTheAlertAndKeepsTheOldFile) {
    struct Case {
        const char* name;
        SaveFile::Step failingStep;  // STEP_COUNT: none
        const char* key;
        size_t nameBytes;
    };
    const Case cases[] = {
        {"open", SaveFile::STEP_OPEN, kKeyHex, 4},
        {"write", SaveFile::STEP_WRITE, kKeyHex, 4},
        {"sync", SaveFile::STEP_SYNC, kKeyHex, 4},
        {"close", SaveFile::STEP_CLOSE, kKeyHex, 4},
        {"rename", SaveFile::STEP_RENAME, kKeyHex, 4},
        {"a key setting that is not a key", SaveFile::STEP_COUNT, "not-a-key", 4},
        {"a record the format cannot hold", SaveFile::STEP_COUNT, kKeyHex, 300},
    };
    const std::vector<uint8_t> old = WriteOldFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings::Override("save-key", c.key);
        SaveFile::Step failing = c.failingStep;
        SaveFile::SetStepHook(
            [](SaveFile::Step step, void* user) { return step != *static_cast<SaveFile::Step*>(user); },
            &failing);
        SaveData data = DataWithPlayTime(44);
        data.names[0].assign(c.nameBytes, 'a');
        const size_t alertsBefore = Alerts().size();
        Outcome outcome;
        std::unique_ptr<SaveGame> task = MakeSave(outcome, data, Dir());
        RunToEnd(*task);
        SaveFile::SetStepHook(nullptr, nullptr);
        Settings::Override("save-key", kKeyHex);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(task->GetError(), SaveGame::ERROR_WRITE);
        const std::vector<std::string> alerts = Alerts();
        ASSERT_EQ(alerts.size(), alertsBefore + 1);
        EXPECT_NE(alerts.back().find("保存に失敗しました"), std::string::npos) << alerts.back();
        EXPECT_EQ(ReadBytes(Path()), old);
        EXPECT_FALSE(std::filesystem::exists(Path() + SaveFile::kTempSuffix));
    }
}

// As the player of the game, never as root, for whom no directory is read-only.
TEST_F(SaveGameTest, ReadOnlyDirectoryFailsWithTheOldFileIntact) {
    const std::vector<uint8_t> old = WriteOldFile();
    ASSERT_EQ(::chmod(Dir().c_str(), 0555), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
        Outcome outcome;
        std::unique_ptr<SaveGame> task = MakeSave(outcome, DataWithPlayTime(55), Dir());
        RunToEnd(*task);
        const bool alerted = Alerts().size() == 1;
        ::_exit(outcome.calls == 1 && !outcome.saved && task->GetError() == SaveGame::ERROR_WRITE && alerted
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(Dir().c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "could not leave root";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "one done(false) after one alert";
    EXPECT_EQ(ReadBytes(Path()), old);
}

// The worker may finish before the GL thread has looked at the task again, or even before the
// thread constructor has returned: the task still ends. Here every worker finishes at once (a
// later copy is on disk, so its write is skipped); half of them finish before Start returns.
TEST_F(SaveGameTest, WorkerThatFinishesAtOnceStillEndsTheTask) {
    constexpr int kTasks = 300;
    SaveTask::SetStartHook(&WaitForEverySecondWorker);
    std::vector<Outcome> outcomes(kTasks);
    std::vector<std::unique_ptr<SaveGame>> tasks;
    for (int i = 0; i < kTasks; ++i) tasks.push_back(MakeSave(outcomes[i], DataWithPlayTime(1), Dir()));
    ASSERT_EQ(SaveStore::Write(Dir(), DataWithPlayTime(2), SaveStore::TakeTicket()), SaveFile::RESULT_OK);
    for (int i = 0; i < kTasks; ++i) {
        RunToEnd(*tasks[i]);
        EXPECT_EQ(outcomes[i].calls, 1);
        EXPECT_TRUE(outcomes[i].saved);
    }
    SaveTask::SetStartHook(nullptr);
    EXPECT_EQ(SavedPlayTime(Dir()), 2u);
}

// Records whether input reached it, every frame.
class InputProbe : public Task {
public:
    bool IsKilled() override { return false; }
    bool UI(bool active) override {
        everActive = everActive || active;
        return active;
    }
    void Update(float /*frames*/) override {}
    bool everActive = false;
};

TEST_F(SaveGameTest, NothingBeneathGetsInputWhileASaveRuns) {
    // A failure, so that the alert is part of the run too.
    SaveFile::SetStepHook([](SaveFile::Step step, void*) { return step != SaveFile::STEP_RENAME; }, nullptr);
    TaskPool pool;
    auto probe = std::make_unique<InputProbe>();
    InputProbe* beneath = probe.get();
    pool.AddTask(std::move(probe));
    Outcome outcome;
    pool.AddTask(MakeSave(outcome, SaveData(), Dir()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (outcome.calls == 0 && std::chrono::steady_clock::now() < deadline) {
        pool.Prepare();
        EXPECT_FALSE(pool.UI(true));
        pool.Update(1);
        std::this_thread::yield();
    }
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_FALSE(beneath->everActive);
    pool.Prepare();
    EXPECT_TRUE(pool.UI(true)) << "input comes back once the task has gone";
}

}  // namespace
}  // namespace rinto::test
