// Content delivery: the demo's archives downloaded from a loopback server (list, lengths, files
// hashed and written, installed), against reading the same bytes from disk; and the GL thread's
// time per frame while the progress scene runs a download.
//
// "From disk" means from the storage device: the files are dropped from the page cache before
// each pass (they are clean, so nothing is written). A pass over cached pages measures memory
// copies, not the disk; BM_ReadDemoFromPageCache shows that rate beside it.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ContentServer.h"
#include "ToolCommand.h"
#include "delivery/Downloader.h"
#include "delivery/Downloader2.h"
#include "graphics/Font.h"
#include "graphics/RenderTexture.h"
#include "graphics/Shaders.h"
#include "host/Log.h"
#include "host/OffscreenContext.h"
#include "rinto/BuildConfig.h"
#include "storage/CachedFile.h"
#include "storage/File.h"
#include "storage/Mount.h"

namespace rinto {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The demo published into a temporary tree and served on the loopback for the whole run.
class Served {
public:
    static Served* Get() {
        static Served* served = Create();
        return served;
    }

    std::string baseURL;
    fs::path tree;
    fs::path caches;
    // The files one download brings (a "-res" archive once, at level 2), and their size.
    std::vector<fs::path> files;
    uint64_t bytes = 0;
    ~Served() {
        std::error_code ec;
        fs::remove_all(tree, ec);
        fs::remove_all(caches, ec);
    }

private:
    static Served* Create() {
        if (!fs::exists(RINTO_DEFAULT_ASSET_DIR "first-common.rom")) return nullptr;
        // The download's log lines would drown the results.
        host::SetLogSink([](const char*, void*) {}, nullptr);
        auto served = new Served;
        served->tree = fs::temp_directory_path() / ("rinto-bench-tree-" + std::to_string(getpid()));
        served->caches = fs::temp_directory_path() / ("rinto-bench-caches-" + std::to_string(getpid()));
        std::string assets = RINTO_DEFAULT_ASSET_DIR;
        std::string out = served->tree.string();
        std::string name = "publish";
        char* argv[] = {name.data(), assets.data(), out.data(), nullptr};
        if (tool::FindCommand("publish")->run(3, argv) != 0) return nullptr;
        std::fflush(stdout);
        for (const auto& entry : fs::directory_iterator(assets)) {
            if (entry.path().extension() != ".rom") continue;
            served->files.push_back(entry.path());
            served->bytes += fs::file_size(entry.path());
        }
        served->server_ = std::make_unique<tool::ContentServer>(served->tree.string());
        std::string error;
        if (!served->server_->Start("127.0.0.1", 0, error)) return nullptr;
        served->baseURL = "http://127.0.0.1:" + std::to_string(served->server_->Port()) + "/release/";
        return served;
    }

    std::unique_ptr<tool::ContentServer> server_;
};

Downloader::Config BenchConfig(const Served& served) {
    Downloader::Config config;
    config.patterns = GetDownloadFiles();
    config.serverURL = served.baseURL;
    config.cachesDir = served.caches.string() + "/";
    config.resolutionLevel = 2;
    config.limits.minInstallMs = 0;
    return config;
}

class QuietDownloader : public Downloader {
public:
    explicit QuietDownloader(Config config) : Downloader([] {}, std::move(config)) {}
    ~QuietDownloader() override { AbortThread(); }

protected:
    void OnAppVersionError() override { failed_ = true; }
    void OnDownloadBegin() override {}
    void OnDownloadProgress(unsigned long long, unsigned long long) override {}
    void OnInstallBegin() override {}
    void OnComplete() override {}
    void OnError(const std::string&) override { failed_ = true; }

public:
    bool failed_ = false;
};

// One fresh installation per iteration: nothing installed, no list kept.
void ResetCaches(const Served& served) {
    fs::remove_all(served.caches);
    Downloader::ForgetServerList();
}

double ReadRate(const Served& served);

void BM_DownloadDemoFromLoopback(benchmark::State& state) {
    Served* served = Served::Get();
    if (!served) {
        state.SkipWithError("the demo's archives are missing or cannot be served (build rinto-game-assets)");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetCaches(*served);
        state.ResumeTiming();
        const auto start = Clock::now();
        QuietDownloader task(BenchConfig(*served));
        task.StartThread();
        while (!task.IsKilled() && !task.failed_) {
            task.Update(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (task.failed_) {
            state.SkipWithError("the download failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(served->bytes));
    // The download's rate over the rate of reading the same files from disk.
    const double rate = seconds > 0 ? double(served->bytes) * double(state.iterations()) / seconds : 0;
    state.counters["vs_disk"] = rate / ReadRate(*served);
}
BENCHMARK(BM_DownloadDemoFromLoopback)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Reads every file once in 1 MiB pieces; `fromDevice` drops each from the page cache first.
uint64_t ReadAll(const Served& served, bool fromDevice) {
    std::vector<char> chunk(1 << 20);
    uint64_t read = 0;
    for (const fs::path& path : served.files) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 0;
        if (fromDevice) ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ssize_t got = 0;
        while ((got = ::read(fd, chunk.data(), chunk.size())) > 0) read += uint64_t(got);
        ::close(fd);
    }
    return read;
}

// Bytes a second read from the device, over a few passes.
double ReadRate(const Served& served) {
    const auto start = Clock::now();
    uint64_t read = 0;
    for (int pass = 0; pass < 5; ++pass) read += ReadAll(served, true);
    return double(read) / std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_ReadDemo(benchmark::State& state, bool fromDevice) {
    Served* served = Served::Get();
    if (!served) {
        state.SkipWithError("the demo's archives are missing (build rinto-game-assets)");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(ReadAll(*served, fromDevice));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(served->bytes));
}
BENCHMARK_CAPTURE(BM_ReadDemo, FromDisk, true)
    ->Name("BM_ReadDemoFromDisk")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadDemo, FromPageCache, false)
    ->Name("BM_ReadDemoFromPageCache")
    ->Unit(benchmark::kMillisecond);

// The progress scene over a whole download, frame by frame as the GL thread runs it: the task's
// Update, then its Render into a 960 x 540 frame. Counted from the frame the download begins
// (the atlas is read and built before that, while the spinner would show) until it completes.
// Counters: the longest Update plus Render, the longest with the drawing finished (glFinish,
// which on the software renderer is the drawing itself), and the mean.
void BM_ProgressSceneFrames(benchmark::State& state) {
    Served* served = Served::Get();
    std::string error;
    auto context = host::OffscreenContext::Create(64, 64, &error);
    if (!served || !context || !Shaders::Initialize()) {
        state.SkipWithError("no demo to serve or no GL context");
        return;
    }
    File::Initialize();
    CachedFile::Initialize();
    MountAll(RINTO_DEFAULT_ASSET_DIR);
    {
        File::HandleRef font("/matisse.fnt", false);
        std::vector<u8> bytes(font.Size());
        u32 got = 0;
        font.ReadSync(bytes.data(), u32(bytes.size()), got);
        g_sysFont = std::make_unique<Font>(bytes.data(), got);
    }
    RenderTexture frame(960, 540);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frame.GetTexture(), 0);
    glViewport(0, 0, 960, 540);

    double longestMs = 0;
    double longestFinishedMs = 0;
    double totalMs = 0;
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetCaches(*served);
        state.ResumeTiming();
        auto task = std::make_unique<Downloader2>([] {}, BenchConfig(*served));
        while (!task->IsKilled()) {
            const auto start = Clock::now();
            task->Prepare();
            task->UI(true);
            task->Update(1);
            glClear(GL_COLOR_BUFFER_BIT);
            task->Render();
            const auto submitted = Clock::now();
            glFinish();
            const auto finished = Clock::now();
            if (task->ShownPhase() > 0) {
                const double ms = std::chrono::duration<double, std::milli>(submitted - start).count();
                longestMs = std::max(longestMs, ms);
                longestFinishedMs = std::max(
                    longestFinishedMs, std::chrono::duration<double, std::milli>(finished - start).count());
                totalMs += ms;
                ++frames;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    state.counters["longest_frame_ms"] = longestMs;
    state.counters["longest_finished_ms"] = longestFinishedMs;
    state.counters["mean_frame_ms"] = frames > 0 ? totalMs / double(frames) : 0;
    state.counters["frames"] = double(frames);
    glDeleteFramebuffers(1, &framebuffer);
    g_sysFont.reset();
    CachedFile::Finalize();
    File::Finalize();
    Shaders::Finalize();
}
BENCHMARK(BM_ProgressSceneFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace rinto
