/*
 * Writes copies of the save data on a single background worker. Begin leaves a copy in the one
 * pending place and starts a worker if none is busy; RunWorker empties that place until nothing is
 * left, then clears busy and wakes Finish. The mutex guards the pending copy, the busy flag and
 * the results, while the ready flag is atomic and is read without it.
 */
#include "save/ProgressSave.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "host/Log.h"
#include "save/SaveData.h"
#include "save/SaveStore.h"
#include "storage/ThreadCleaner.h"

namespace rinto {
namespace {

struct Pending {
    std::string directory;
    SaveData data;
    uint64_t ticket = 0;
};

// Never destroyed: a worker left running when the process ends must not meet destroyed state.
struct Shared {
    std::mutex mutex;
    std::condition_variable idle;
    std::unique_ptr<Pending> pending;  // under the mutex
    bool busy = false;                 // under the mutex: the worker runs or is about to
    std::thread worker;                // GL thread only
    uint64_t writes = 0;               // under the mutex
    // Under the mutex as well, set together with the count of writes.
    SaveFile::Result lastResult = SaveFile::RESULT_OK;
    std::atomic<bool> ready{false};
};

Shared& GetShared() {
    static Shared* shared = new Shared;
    return *shared;
}

void RunWorker() {
    ThreadCleaner cleaner;
    Shared& shared = GetShared();
    std::unique_lock<std::mutex> lock(shared.mutex);
    while (shared.pending) {
        // Moving the job out empties the pending place, so a Begin during the write can leave a
        // newer copy there for the next round of the loop.
        std::unique_ptr<Pending> job = std::move(shared.pending);
        // The write runs without the mutex; otherwise Begin and IsBusy would wait for storage.
        lock.unlock();
        const SaveFile::Result result = SaveStore::Write(job->directory, job->data, job->ticket);
        if (result != SaveFile::RESULT_OK)
            host::Log("ProgressSave : the progress was not saved (%s)\n", SaveFile::ResultText(result));
        lock.lock();
        ++shared.writes;
        shared.lastResult = result;
    }
    // Cleared under the same lock that found nothing pending. A Begin therefore either sees busy
    // and has its copy picked up by the loop, or sees it clear and starts a new worker.
    shared.busy = false;
    shared.idle.notify_all();
}

}  // namespace

void ProgressSave::SetReady(bool ready) {
    // Release here pairs with acquire in IsReady: a thread that sees the flag set also sees what
    // was written before it was set.
    GetShared().ready.store(ready, std::memory_order_release);
}

bool ProgressSave::IsReady() {
    return GetShared().ready.load(std::memory_order_acquire);
}

void ProgressSave::Begin(const std::string& directory, const SaveData& data) {
    if (!IsReady()) return;
    auto job = std::make_unique<Pending>();
    job->directory = directory;
    job->data = data;
    // The ticket is taken on the calling thread along with the copy, not when the worker reaches
    // the job.
    job->ticket = SaveStore::TakeTicket();
    Shared& shared = GetShared();
    std::unique_lock<std::mutex> lock(shared.mutex);
    shared.pending = std::move(job);
    if (shared.busy) return;
    // Set before the thread exists, so that Finish waits for a worker that has not begun to run.
    shared.busy = true;
    // RunWorker locks this mutex itself, so holding it here would deadlock when it is run on this
    // thread below.
    lock.unlock();
    // The last worker has said it is done; it only has to return.
    if (shared.worker.joinable()) shared.worker.join();
    try {
        // Assigning to a thread object that is still joinable ends the program, which is why the
        // join comes first.
        shared.worker = std::thread(RunWorker);
    } catch (const std::system_error& error) {
        host::Log("ProgressSave : no worker thread (%s); the progress is saved on this thread\n",
                  error.what());
        RunWorker();
    }
}

bool ProgressSave::Finish(std::chrono::milliseconds timeout) {
    Shared& shared = GetShared();
    std::unique_lock<std::mutex> lock(shared.mutex);
    // The condition is tested before waiting, so with no write under way this returns true at
    // once.
    const bool ended = shared.idle.wait_for(lock, timeout, [&] { return !shared.busy; });
    lock.unlock();
    if (!shared.worker.joinable()) return ended;
    if (ended) {
        shared.worker.join();
    } else {
        host::Log("ProgressSave : the save did not end in %lld ms; leaving it to finish\n",
                  static_cast<long long>(timeout.count()));
        // The detached worker goes on using the shared state. Busy stays set until it is done, so
        // a later Begin queues its copy behind it and starts no second worker.
        shared.worker.detach();
    }
    return ended;
}

bool ProgressSave::IsBusy() {
    Shared& shared = GetShared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.busy;
}

uint64_t ProgressSave::GetWriteCount() {
    Shared& shared = GetShared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.writes;
}

SaveFile::Result ProgressSave::GetLastResult() {
    Shared& shared = GetShared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.lastResult;
}

}  // namespace rinto
