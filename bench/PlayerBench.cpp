// The whole player as a user runs it: rinto-game headless in real time for a while, at the title,
// waiting at the story's first message, and playing the story by itself. Each case runs the player
// twice, for a short and a long time, and reports what the difference costs, so that start-up is
// left out: the cores it keeps busy, the frames it shows per second, and the peak memory of the
// long run.
//
//   build/bench/bench_PlayerBench [--benchmark_filter=Title] [RINTO_PLAYER_BENCH_SECONDS=60]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "rinto/BuildConfig.h"

// Runs the player binary as a child process and takes its cost from the resource usage the kernel
// reports when it exits. Each benchmark only chooses flags and hands them to Measure, which calls
// Play with two frame counts and subtracts the results. Play blocks until the child ends, and
// gives it a fresh data folder that is removed afterwards, so the runs share no saved state.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Figures of one child. They mean something only when ok is set; a failed spawn, a failed wait or
// a bad exit leaves it false.
struct Run {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

// Resolves the running benchmark's own path, so the working directory doesn't matter:
// build/bench/bench_PlayerBench leads to build/rinto-game.
fs::path PlayerPath() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "rinto-game";
}

Run Play(const std::vector<std::string>& flags, int frames) {
    // The process id keeps benchmarks running side by side apart; the removal below clears
    // leftovers of an earlier process with the same id.
    const fs::path data = fs::temp_directory_path() / ("rinto-player-bench-" + std::to_string(getpid()));
    fs::remove_all(data);
    std::vector<std::string> args = {PlayerPath().string(),
                                     "--headless",
                                     "--real-time",
                                     "--frames",
                                     std::to_string(frames),
                                     "--data-dir",
                                     data.string(),
                                     "--log",
                                     data.string() + ".log",
                                     "--set",
                                     std::string("asset-dir=") + RINTO_DEFAULT_ASSET_DIR};
    args.insert(args.end(), flags.begin(), flags.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must be complete by now and stay
    // untouched until the spawn. The list has to end with a null pointer.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        // wait4 reports this child alone, whereas RUSAGE_CHILDREN would add up the short and the
        // long run.
        if (wait4(pid, &status, 0, &usage) == pid) {
            run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
            // Linux gives ru_maxrss in KiB, so 204800 becomes 200 MiB.
            run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    fs::remove_all(data);
    // The log lies beside the data folder, not in it, so it needs its own removal.
    fs::remove(data.string() + ".log");
    return run;
}

// Unset, non-numeric, zero and negative values all fall back to 10.
int Seconds() {
    const char* text = std::getenv("RINTO_PLAYER_BENCH_SECONDS");
    const int seconds = text ? std::atoi(text) : 10;
    return seconds > 0 ? seconds : 10;
}

void Measure(benchmark::State& state, const std::vector<std::string>& flags) {
    constexpr int kShortFrames = 180;
    // At 60 frames a second the default of 10 gives 180 + 600 = 780 frames.
    const int longFrames = kShortFrames + 60 * Seconds();
    for (auto _ : state) {
        const Run shortRun = Play(flags, kShortFrames);
        const Run longRun = Play(flags, longFrames);
        // Also keeps wall above zero for the divisions below.
        if (!shortRun.ok || !longRun.ok || longRun.wallSeconds <= shortRun.wallSeconds) {
            state.SkipWithError("the player failed or did not run longer");
            return;
        }
        const double wall = longRun.wallSeconds - shortRun.wallSeconds;
        state.SetIterationTime(wall);
        // CPU time covers all threads, so this can exceed 1. With 1.4 s and 4.4 s of CPU over 10 s
        // of extra wall time it is 0.3.
        state.counters["cores"] = (longRun.cpuSeconds - shortRun.cpuSeconds) / wall;
        state.counters["fps"] = static_cast<double>(longFrames - kShortFrames) / wall;
        state.counters["peak_MiB"] = longRun.peakMiB;
    }
}

void BM_Player_Title(benchmark::State& state) {
    Measure(state, {});
}
void BM_Player_WaitingMessage(benchmark::State& state) {
    Measure(state, {"--new-game"});
}
void BM_Player_StoryPlaying(benchmark::State& state) {
    Measure(state, {"--new-game", "--auto", "--answers", "0,0,0,0,0,0,0,0"});
}

}  // namespace

// Manual time makes the library report the difference set by Measure, not the length of both runs
// together.
BENCHMARK(BM_Player_Title)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Player_WaitingMessage)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Player_StoryPlaying)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
