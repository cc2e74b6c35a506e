// Opening the backlog deep into a story: a generated story of 2 100 lines (names, voices, a
// choice every hundred lines, a chapter every two hundred) with the demo's font and pictures,
// the backlog opened at position 2 000.
//
// Counters: open_cpu_ms = process CPU time (the worker's replay and layout included) from the
// call that makes the backlog to its first frame that shows the list; frame_cpu_max_ms = the
// most CPU time the GL thread spent in one frame of the backlog (input, update, drawing) while
// its worker was still laying out, and frame_cpu_ms on average; lock_max_us = the longest wall time the GL
// thread waited for the laid-out range in one frame; laid_out = the entries laid out when the list showed.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "app/Application.h"
#include "app/FrameBuffer.h"
#include "app/HostScene.h"
#include "app/Pad.h"
#include "graphics/DepthStencil.h"
#include "graphics/RenderTexture.h"
#include "graphics/TXA4.h"
#include "host/Log.h"
#include "host/OffscreenContext.h"
#include "script/Script.h"
#include "storage/File.h"
#include "ui/MessageBrowser.h"

namespace {

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

std::unique_ptr<rinto::Script> GeneratedStory() {
    return rinto::bench::CompileStory(R"(
voicemask "ka*" 1
voicemask "ke*" 2
var i, c
while i < 2100 {
    if i % 200 == 0 {
        SAVEINFO slot=0 text="第一章"
        SAVEINFO slot=1 text="桜の坂道"
        AUTOSAVE
    }
    if i % 3 == 0 {
        MSGSET text="ひより@r@vka0001.「おはようございます、先輩。今日もいい天気ですね。桜が、とてもきれいです。」" wait=true
    } else if i % 3 == 1 {
        MSGSET text="茜@r@vke0001.「おはよう。早いな、今日は。」" wait=true
    } else {
        MSGSET text="@r春の朝。学校へ続く坂道で、桜の花びらが風に舞っていた。ひよりは小さく笑って、鞄を持ち直した。" wait=true
    }
    if i % 100 == 50 {
        SELECT reg=c prompt="どうする？" items=["公園へ行く", "学校へ急ぐ#ed=bad"]
    }
    i += 1
}
exit
)");
}

struct BrowserFixture {
    std::unique_ptr<host::OffscreenContext> context;
    std::unique_ptr<rinto::HostScene> host;
    std::unique_ptr<rinto::FrameBuffer> framebuffer;

    bool Start(benchmark::State& state) {
        if (!rinto::bench::StartDemo(state, context, host)) return false;
        const std::vector<uint8_t> atlas = rinto::bench::ReadArchiveFile("/systex.txa");
        if (atlas.empty() || !rinto::File::Exist("/logview.txa")) {
            state.SkipWithError("the demo's archives are missing (build rinto-game-assets)");
            return false;
        }
        rinto::g_sysTex = std::make_unique<rinto::TXA4>(atlas.data(), static_cast<unsigned>(atlas.size()));
        rinto::g_script = GeneratedStory();
        if (!rinto::g_script) {
            state.SkipWithError("the story does not compile");
            return false;
        }
        framebuffer = std::make_unique<rinto::FrameBuffer>();
        return true;
    }

    // One frame of the backlog over the frame texture; the wall time of its look at the range.
    double Frame(rinto::MessageBrowser& browser) {
        rinto::Pad::Update();
        const auto start = std::chrono::steady_clock::now();
        browser.Prepare();
        const double lock = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        browser.UI(true);
        browser.Update(1);
        rinto::bench::BindFrameTexture(*framebuffer);
        browser.Render();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return lock;
    }

    ~BrowserFixture() {
        rinto::g_script.reset();
        framebuffer.reset();
        host.reset();
        context.reset();
        host::SetLogSink(nullptr, nullptr);
    }
};

void BM_OpenBacklogAt2000(benchmark::State& state) {
    BrowserFixture fixture;
    if (!fixture.Start(state)) return;
    const rinto::GameData save = rinto::bench::SaveAt(*rinto::g_script, 2000, std::vector<int>(64, 1));
    double openCpu = 0;
    double frameCpuMax = 0;
    double lockMax = 0;
    double laidOut = 0;
    double frameCpu = 0;
    double frames = 0;
    for (auto _ : state) {
        const double start = rinto::bench::CpuSeconds();
        std::unique_ptr<rinto::Task> task = rinto::CreateMessageBrowser([](int) {}, save);
        if (!task) {
            state.SkipWithError("nothing to show");
            return;
        }
        auto& browser = static_cast<rinto::MessageBrowser&>(*task);
        // The first screen: the first frame that draws the list.
        while (!browser.IsShown()) {
            fixture.Frame(browser);
            glFinish();
        }
        fixture.Frame(browser);
        glFinish();
        openCpu += rinto::bench::CpuSeconds() - start;
        laidOut += browser.GetRange().LaidOut();
        // The frames while the worker lays out the rest.
        state.PauseTiming();
        while (browser.GetRange().running) {
            const double frameStart = ThreadCpuSeconds();
            lockMax = std::max(lockMax, fixture.Frame(browser));
            const double used = ThreadCpuSeconds() - frameStart;
            frameCpuMax = std::max(frameCpuMax, used);
            frameCpu += used;
            ++frames;
            glFinish();
        }
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["open_cpu_ms"] = 1e3 * openCpu / iterations;
    state.counters["frame_cpu_max_ms"] = 1e3 * frameCpuMax;
    state.counters["frame_cpu_ms"] = frames > 0 ? 1e3 * frameCpu / frames : 0;
    state.counters["lock_max_us"] = 1e6 * lockMax;
    state.counters["laid_out"] = laidOut / iterations;
}

}  // namespace

BENCHMARK(BM_OpenBacklogAt2000)->Unit(benchmark::kMillisecond)->Iterations(5);
