/*
 * Runs a save on its own thread and hands the outcome back through the task's Update. The worker
 * writes result_ and then sets finished_; Update sees the flag, joins the thread and calls done_
 * once, after which IsKilled turns true.
 */
#include "adv/StandIns.h"

#include <atomic>
#include <thread>
#include <utility>

#include "adv/ADV.h"
#include "app/PlatformServices.h"
#include "base/BackgroundWork.h"
#include "host/Log.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"
#include "storage/ThreadCleaner.h"

namespace rinto {
namespace {

class SaveTask : public Task {
public:
    // The data is copied before the thread starts, so the worker does not depend on the caller's
    // object.
    SaveTask(std::function<void(bool)> done, const SaveData& data) : done_(std::move(done)), data_(data) {
        worker_ = std::thread([this, busy = BackgroundWork::Ticket()]() mutable {
            ThreadCleaner cleaner;
            result_ = SaveFile::Save(GetDocumentDir(), data_);
            // Release here pairs with the acquire in Update: whoever sees true also sees result_.
            finished_.store(true, std::memory_order_release);
            busy.Release();
        });
    }
    ~SaveTask() override {
        // The worker uses this object's members, and destroying a joinable std::thread would
        // terminate the program.
        if (worker_.joinable()) worker_.join();
    }

    bool IsKilled() override { return reported_; }
    bool UI(bool /*active*/) override { return false; }
    void Update(float /*frames*/) override {
        if (reported_ || !finished_.load(std::memory_order_acquire)) return;
        worker_.join();
        // Set before done_ runs, so another Update made from the callback returns at once.
        reported_ = true;
        if (result_ != SaveFile::RESULT_OK)
            host::Log("ADV : save failed (%s)", SaveFile::ResultText(result_));
        if (done_) done_(result_ == SaveFile::RESULT_OK);
    }

private:
    std::function<void(bool)> done_;
    SaveData data_;
    SaveFile::Result result_ = SaveFile::RESULT_WRITE_ERROR;
    std::atomic<bool> finished_{false};
    bool reported_ = false;
    std::thread worker_;
};

}  // namespace

std::unique_ptr<Task> CreateSaveMenu(std::function<void(int)> /*done*/, const GameData& /*data*/) {
    return nullptr;
}

std::unique_ptr<Task> CreateSaveGame(std::function<void(bool)> done, const SaveData& data) {
    return std::make_unique<SaveTask>(std::move(done), data);
}

}  // namespace rinto
