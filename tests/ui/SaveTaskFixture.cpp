/*
 * Prepares the process-wide state that the save tasks depend on and drives a task by hand, frame
 * by frame. The key, the store, the ready flag and the hooks are reset around each test, so that
 * none inherits another's. RunToEnd and WaitForWorker both give up after 30 seconds, but only
 * RunToEnd then fails the test.
 */
#include "SaveTaskFixture.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "base/Settings.h"
#include "save/ProgressSave.h"
#include "save/SaveFile.h"
#include "save/SaveStore.h"
#include "ui/SaveTask.h"

namespace rinto::test {

void SaveTaskTest::SetUp() {
    Settings::Override("save-key", kKeyHex);
    SaveStore::Reset();
    ProgressSave::SetReady(false);
    alert_ = std::make_unique<ConfirmingAlert>();
}

void SaveTaskTest::TearDown() {
    // The hooks set by a test may point at its own locals, so they are removed here even when an
    // assertion ended the test early.
    alert_.reset();
    SaveFile::SetStepHook(nullptr, nullptr);
    SaveTask::SetStartHook(nullptr);
    ProgressSave::SetReady(false);
    SaveStore::Reset();
    Settings::ResetOverrides();
}

std::vector<uint8_t> SaveTaskTest::ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, not an error.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SaveTaskTest::WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> SaveTaskTest::Alerts() {
    return alert_->Messages();
}

void SaveTaskTest::WaitForWorker(const SaveTask& task) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Only watches the state and runs no frame, so it can block the GL thread inside a start hook.
    while (task.GetState() != SaveTask::STATE_FINISHED && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

int SaveTaskTest::RunToEnd(Task& task) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int frames = 0;
    while (!task.IsKilled() && std::chrono::steady_clock::now() < deadline) {
        task.Prepare();
        task.UI(true);
        task.Update(1);
        task.Render();
        ++frames;
        std::this_thread::yield();
    }
    EXPECT_TRUE(task.IsKilled()) << "the task never reported";
    return frames;
}

}  // namespace rinto::test
