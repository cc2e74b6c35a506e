// What the save and load tasks share: one job on the save file run on a worker thread, as a modal
// task (nothing beneath it gets input until it has reported), and the alert that a failure
// shows before the task reports it.
//
// The state word is the hand-over: the GL thread sets STATE_WORKING before the worker starts, so
// a worker that finishes at once cannot have its STATE_FINISHED overwritten; the worker's last
// action is that release store, and the GL thread looks at the result and the data only after it
// has seen it (acquire). The worker touches nothing but the job, the task's data and the result.
// Destroying the task joins a worker still running. The worker holds a BackgroundWork ticket, so
// that a fixed-step run sees it end before the next frame, in the same frame every time.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "app/Task.h"
#include "app/TaskPool.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"

namespace rinto {

class SaveTask : public Task {
public:
    enum STATE { STATE_IDLE = 0, STATE_WORKING = 1, STATE_FINISHED = 2, STATE_ALERT = 3, STATE_DONE = -1 };
    static constexpr int ERROR_NONE = -1;

    ~SaveTask() override;

    bool IsKilled() override { return GetState() == STATE_DONE; }
    void Prepare() override { pool_.Prepare(); }
    // Modal: false whatever the alert answers.
    bool UI(bool active) override;
    void Update(float frames) override;
    void Render() override { pool_.Render(); }

    int GetState() const { return state_.load(std::memory_order_acquire); }
    // From STATE_FINISHED on.
    int GetError() const { return error_; }
    SaveFile::Result GetResult() const { return result_; }

    // Test seam: called on the GL thread just after a worker was started (a test can let it
    // finish there, before the task looks at it again). Null removes it; set it while no task
    // starts.
    using StartHook = void (*)(const SaveTask& task);
    static void SetStartHook(StartHook hook);

protected:
    // Runs on the worker, on the task's data.
    using Job = std::function<SaveFile::Result(SaveData& data)>;
    // `name` begins the log lines.
    SaveTask(const char* name, Job job, const SaveData& data);

    // GL thread: the error a result stands for, and the alert message of an error.
    virtual int ErrorOf(SaveFile::Result result) const = 0;
    virtual int MessageOf(int error) const = 0;
    // GL thread, exactly once (never when the task is destroyed first): the outcome; after a
    // failure, once its alert was confirmed.
    virtual void Report(int error) = 0;

    SaveData& GetData() { return data_; }

private:
    void Start();
    void Work();
    void Finish();

    const char* const name_;
    const Job job_;
    TaskPool pool_;
    // The worker's from STATE_WORKING until its release of STATE_FINISHED.
    SaveData data_;
    SaveFile::Result result_ = SaveFile::RESULT_OK;
    int error_ = ERROR_NONE;
    std::atomic<int> state_{STATE_IDLE};
    std::thread worker_;
};

}  // namespace rinto
