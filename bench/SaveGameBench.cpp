// The save task on the GL thread, with the save data of a finished game: what the frame in which
// a save starts pays (the copy of the data and the start of the worker), and what each frame
// after pays while the worker writes (a look at the state word). The worker's own time is in
// SaveBench.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "SaveBenchData.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"
#include "ui/SaveGame.h"

namespace {

using namespace rinto;
using rinto::bench::BenchDirectory;
using rinto::bench::FullSave;

// One frame of the pool that holds the task.
void Frame(Task& task) {
    task.Prepare();
    task.UI(true);
    task.Update(1);
    task.Render();
}

void BM_SaveGameFirstFrame(benchmark::State& state) {
    const SaveData data = FullSave(size_t(state.range(0)));
    const std::string dir = BenchDirectory();
    for (auto _ : state) {
        auto task = std::make_unique<SaveGame>(nullptr, data, dir);
        Frame(*task);
        state.PauseTiming();
        while (!task->IsKilled()) Frame(*task);
        if (task->GetError() != SaveTask::ERROR_NONE) state.SkipWithError("save failed");
        task.reset();
        state.ResumeTiming();
    }
}

// The worker is held at the file's open until the frames have been measured.
struct Hold {
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
};

bool WaitAtOpen(SaveFile::Step step, void* user) {
    if (step != SaveFile::STEP_OPEN) return true;
    auto* hold = static_cast<Hold*>(user);
    std::unique_lock<std::mutex> lock(hold->mutex);
    hold->released.wait(lock, [&] { return hold->open; });
    return true;
}

void BM_SaveGameLaterFrame(benchmark::State& state) {
    const SaveData data = FullSave(size_t(state.range(0)));
    Hold hold;
    SaveFile::SetStepHook(WaitAtOpen, &hold);
    auto task = std::make_unique<SaveGame>(nullptr, data, BenchDirectory());
    Frame(*task);
    for (auto _ : state) {
        Frame(*task);
        if (task->IsKilled()) state.SkipWithError("the write was not held");
    }
    {
        std::lock_guard<std::mutex> lock(hold.mutex);
        hold.open = true;
    }
    hold.released.notify_all();
    while (!task->IsKilled()) Frame(*task);
    SaveFile::SetStepHook(nullptr, nullptr);
}

}  // namespace

BENCHMARK(BM_SaveGameFirstFrame)->Arg(2048)->Arg(8192)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveGameLaterFrame)->Arg(2048)->Unit(benchmark::kNanosecond);
