// The alert of a failed save in the real dialog: the player confirms it with the decide key, and
// the save reports once, after the dialog has gone.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/TouchFixture.h"
#include "base/Settings.h"
#include "graphics/RenderFixture.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"
#include "save/SaveStore.h"
#include "support/TempDir.h"
#include "ui/SaveAlert.h"
#include "ui/SaveGame.h"

namespace rinto::test {
namespace {

TEST(SaveAlertTest, TheDialogsTwoCallsConfirmOnce) {
    int confirmed = 0;
    AlertDialogParam::Callback callback = ConfirmOnClose([&] { ++confirmed; });
    AlertDialogParam::Callback copy = callback;
    callback(0, 0);
    EXPECT_EQ(confirmed, 0) << "answered, not gone yet";
    callback(1, 0);
    copy(1, 0);
    callback(1, AlertDialogParam::kClosed);
    EXPECT_EQ(confirmed, 1);
}

class SaveAlertDialogTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        Settings::Override("save-key", "1032547698badcfe0123456789abcdef");
        SaveStore::Reset();
    }
    void TearDown() override {
        SaveFile::SetStepHook(nullptr, nullptr);
        Settings::ResetOverrides();
        RenderFixture::TearDown();
    }

    TempDir dir_{"rinto-savealert"};
};

TEST_F(SaveAlertDialogTest, FailedSaveReportsOnceTheConfirmedDialogHasGone) {
    SaveFile::SetStepHook([](SaveFile::Step step, void*) { return step != SaveFile::STEP_RENAME; }, nullptr);
    TouchDriver keys;
    int calls = 0;
    bool saved = true;
    SaveGame task(
        [&](bool result) {
            ++calls;
            saved = result;
        },
        SaveData(), dir_.path().string());
    auto frame = [&] {
        keys.Frame(16);
        task.Prepare();
        task.UI(true);
        task.Update(1);
        task.Render();
        ResetState();
    };
    // The worker writes on its own time; the dialog's animations count frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (task.GetState() != SaveTask::STATE_ALERT && std::chrono::steady_clock::now() < deadline) {
        frame();
        std::this_thread::yield();
    }
    ASSERT_EQ(task.GetState(), SaveTask::STATE_ALERT);
    int frames = 0;
    // The decide key every frame: the dialog only reads it once it is open.
    for (; frames < 600 && !task.IsKilled(); ++frames) {
        keys.Key(host::Key::Enter, true);
        keys.Key(host::Key::Enter, false);
        frame();
        if (frames < 30) {
            EXPECT_EQ(calls, 0) << "frame " << frames;
        }
    }
    ASSERT_TRUE(task.IsKilled());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(saved);
    // Opening (10 frames), the delay after the choice (10) and the closing (10, then 5): the
    // report comes once the dialog has gone, not when it was answered.
    EXPECT_GE(frames, 30);
}

}  // namespace
}  // namespace rinto::test
