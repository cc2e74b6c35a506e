// The save and load tasks outside any scene: a fresh document directory, the key setting, the
// alert lines of the log, and a frame loop that runs a task until it reports.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Task.h"
#include "support/ConfirmingAlert.h"
#include "support/TempDir.h"

namespace rinto {
class SaveTask;
}

namespace rinto::test {

class SaveTaskTest : public ::testing::Test {
public:
    // Blocks until the task's worker has finished (a start hook: the worker ends before the GL
    // thread goes on).
    static void WaitForWorker(const SaveTask& task);

protected:
    static constexpr const char* kKeyHex = "1032547698badcfe0123456789abcdef";

    void SetUp() override;
    void TearDown() override;

    std::string Dir() const { return dir_.path().string(); }
    std::string Path() const { return (dir_ / "SAVEDATA").string(); }
    std::string BadPath() const { return (dir_ / "SAVEDATA.bad").string(); }
    static std::vector<uint8_t> ReadBytes(const std::string& path);
    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

    // Frames (Prepare, UI, Update, Render) until the task reports killed; the workers run on
    // their own, so the limit is a time that only ends a test that hangs. The frames it took.
    int RunToEnd(Task& task);
    // The messages of the alerts shown so far.
    std::vector<std::string> Alerts();

    TempDir dir_{"rinto-savetask"};

private:
    std::unique_ptr<ConfirmingAlert> alert_;
};

}  // namespace rinto::test
