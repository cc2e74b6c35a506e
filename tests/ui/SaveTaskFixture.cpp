#include "SaveTaskFixture.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "base/Settings.h"
#include "host/Log.h"
#include "save/ProgressSave.h"
#include "save/SaveFile.h"
#include "save/SaveStore.h"
#include "ui/SaveTask.h"

namespace rinto::test {

void SaveTaskTest::SetUp() {
    Settings::Override("save-key", kKeyHex);
    SaveStore::Reset();
    ProgressSave::SetReady(false);
    host::SetLogSink(&SaveTaskTest::Capture, this);
}

void SaveTaskTest::TearDown() {
    host::SetLogSink(nullptr, nullptr);
    SaveFile::SetStepHook(nullptr, nullptr);
    SaveTask::SetStartHook(nullptr);
    ProgressSave::SetReady(false);
    SaveStore::Reset();
    Settings::ResetOverrides();
}

void SaveTaskTest::Capture(const char* line, void* user) {
    auto* test = static_cast<SaveTaskTest*>(user);
    if (std::strncmp(line, "Alert : ", 8) != 0) return;
    std::lock_guard<std::mutex> lock(test->mutex_);
    test->alerts_.emplace_back(line + 8);
}

std::vector<uint8_t> SaveTaskTest::ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SaveTaskTest::WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> SaveTaskTest::Alerts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return alerts_;
}

void SaveTaskTest::WaitForWorker(const SaveTask& task) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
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
