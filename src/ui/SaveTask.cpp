/*
 * Runs a save-file job on a worker thread and reports its outcome from Update. The state is the
 * handover: an idle Update starts the worker, Work publishes STATE_FINISHED, and a later Update
 * joins it. Success finishes at once; an error first shows an alert, whose callback finishes.
 */
#include "ui/SaveTask.h"

#include <system_error>
#include <utility>

#include "base/BackgroundWork.h"
#include "host/Log.h"
#include "storage/ThreadCleaner.h"
#include "ui/SaveAlert.h"

namespace rinto {
namespace {

SaveTask::StartHook g_startHook = nullptr;

}  // namespace

void SaveTask::SetStartHook(StartHook hook) {
    g_startHook = hook;
}

SaveTask::SaveTask(const char* name, Job job, const SaveData& data)
    : name_(name), job_(std::move(job)), data_(data) {}

SaveTask::~SaveTask() {
    // The worker uses this object's members, and destroying a joinable std::thread terminates the
    // program.
    if (worker_.joinable()) worker_.join();
}

bool SaveTask::UI(bool active) {
    pool_.UI(active);
    return false;
}

void SaveTask::Update(float frames) {
    pool_.Update(frames);
    switch (GetState()) {
        case STATE_IDLE:
            Start();
            break;
        case STATE_FINISHED:
            if (worker_.joinable()) worker_.join();
            error_ = ErrorOf(result_);
            if (error_ == ERROR_NONE) {
                Finish();
                break;
            }
            host::Log("%s : %s\n", name_, SaveFile::ResultText(result_));
            // Leaving STATE_FINISHED keeps the next Update from adding a second alert.
            state_.store(STATE_ALERT, std::memory_order_release);
            pool_.AddTask(CreateSaveAlert(GetSaveMessage(MessageOf(error_)), [this] { Finish(); }));
            break;
        default:
            break;
    }
}

void SaveTask::Start() {
    // Set before the thread exists; set afterwards, it could overwrite a quick worker's
    // STATE_FINISHED and the task would never end.
    state_.store(STATE_WORKING, std::memory_order_release);
    // Busy until the worker is done: a fixed-step run waits for it before the next frame.
    BackgroundWork::Ticket busy;
    try {
        worker_ = std::thread([this, busy = std::move(busy)]() mutable {
            Work();
            busy.Release();
        });
    } catch (const std::system_error& error) {
        host::Log("%s : no worker thread (%s); the save file is used on this thread\n", name_, error.what());
        // Leaves STATE_FINISHED with no joinable thread, so the next Update skips the join.
        Work();
    }
    if (g_startHook) g_startHook(*this);
}

void SaveTask::Work() {
    ThreadCleaner cleaner;
    result_ = job_(data_);
    state_.store(STATE_FINISHED, std::memory_order_release);
}

void SaveTask::Finish() {
    state_.store(STATE_DONE, std::memory_order_release);
    Report(error_);
}

}  // namespace rinto
