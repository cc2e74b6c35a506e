// The adventure scene's costs: loading a save deep into a long story (the replay from the start
// and the rebuild), the replay alone with and without picture commands, jumping back a hundred
// positions with the snapshots of play, and one frame of the scene against the raw drawing of
// its layers in the same run.
//
// Counters: cpu_ms = process CPU time per load or jump (the worker's replay included);
// scene_us, raw_us and ratio = one scene frame (update and draw) against the raw fill of its
// layers (the background, the characters and the window drawn straight into the frame, and
// one plain full-screen quad each for the screen layer and the root group), alternating so
// that both see the same machine load.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "adv/ADV.h"
#include "adv/CommandBuilder.h"
#include "adv/Context.h"
#include "adv/SceneLoader.h"
#include "app/Application.h"
#include "app/FrameBuffer.h"
#include "app/HostScene.h"
#include "graphics/DepthStencil.h"
#include "graphics/Primitive.h"
#include "graphics/RenderState.h"
#include "graphics/RenderTexture.h"
#include "graphics/Shaders.h"
#include "graphics/TXA4.h"
#include "host/Log.h"
#include "host/OffscreenContext.h"
#include "layers/BustupLayerLoader.h"
#include "layers/LayerGroup.h"
#include "layers/PictureLayerLoader.h"
#include "layers/ScreenLayer.h"
#include "message/MessageLayer.h"
#include "save/GameData.h"
#include "script/Script.h"

namespace {

using rinto::ADV;

void Quiet(const char*, void*) {}

// 10 100 messages with a choice after every hundredth and a system value every fiftieth: the
// position counter passes 10 000 near the end. `perMessage` is played before each message.
std::unique_ptr<rinto::Script> LongStory(const std::string& perMessage = "") {
    const std::string source =
        "var i, c, v\n"
        "while i < 10100 {\n" +
        perMessage +
        "    MSGSET text=\"@r長い物語の一行。\" wait=true\n"
        "    if i % 100 == 50 {\n"
        "        SELECT reg=c items=[\"右へ\", \"左へ\"]\n"
        "    }\n"
        "    if i % 50 == 25 {\n"
        "        SGET reg=v index=3\n"
        "    }\n"
        "    i += 1\n"
        "}\n"
        "exit\n";
    return rinto::bench::CompileStory(source);
}

// A save at `position` with the history a player taking the second item every time leaves.
rinto::GameData SaveAt(const rinto::Script& script, unsigned position) {
    return rinto::bench::SaveAt(script, position, std::vector<int>(400, 1));
}

void BM_JumpBack100(benchmark::State& state) {
    host::SetLogSink(Quiet, nullptr);
    const std::unique_ptr<rinto::Script> script = LongStory();
    if (!script) {
        state.SkipWithError("the story does not compile");
        return;
    }
    ADV::CommandBuilder builder;
    std::unique_ptr<ADV::Context> played =
        std::make_unique<ADV::Context>(&builder, script.get(), SaveAt(*script, 10000));
    const std::atomic<bool> abort{false};
    ADV::SceneLoader::Replay(played, abort);
    double cpu = 0;
    for (auto _ : state) {
        const double start = rinto::bench::CpuSeconds();
        std::unique_ptr<ADV::Context> jump = played->Jump(9900);
        ADV::SceneLoader::Replay(jump, abort);
        cpu += rinto::bench::CpuSeconds() - start;
        benchmark::DoNotOptimize(jump->GetState().position);
    }
    state.counters["cpu_ms"] = 1e3 * cpu / static_cast<double>(state.iterations());
    host::SetLogSink(nullptr, nullptr);
}

// A replay from the start to position 10 000, of the long story as it is (0) and with a new
// picture wiped in before every message (1): what the layer commands' decode adds to a load.
void BM_ReplayTo10000(benchmark::State& state) {
    host::SetLogSink(Quiet, nullptr);
    const std::string pictures =
        "    LAYERBACK target=10\n"
        "    LAYERLOAD target=10 type=1 params=[960, 540, 9999]\n"
        "    LAYERCTRL target=10 property=0 params=[5, 10, 0x80]\n"
        "    WIPE frames=10\n";
    const std::unique_ptr<rinto::Script> script = LongStory(state.range(0) ? pictures : "");
    if (!script) {
        state.SkipWithError("the story does not compile");
        return;
    }
    ADV::CommandBuilder builder;
    const rinto::GameData save = SaveAt(*script, 10000);
    const std::atomic<bool> abort{false};
    double cpu = 0;
    for (auto _ : state) {
        const double start = rinto::bench::CpuSeconds();
        std::unique_ptr<ADV::Context> context = std::make_unique<ADV::Context>(&builder, script.get(), save);
        ADV::SceneLoader::Replay(context, abort);
        cpu += rinto::bench::CpuSeconds() - start;
        benchmark::DoNotOptimize(context->GetState().position);
    }
    state.counters["cpu_ms"] = 1e3 * cpu / static_cast<double>(state.iterations());
    host::SetLogSink(nullptr, nullptr);
}

// The running application with the demo's archives, a scene playing a long story, and a frame
// target of the display size.
struct SceneFixture {
    std::unique_ptr<host::OffscreenContext> context;
    std::unique_ptr<rinto::HostScene> host;
    ADV* scene = nullptr;
    std::unique_ptr<rinto::FrameBuffer> framebuffer;

    bool Start(benchmark::State& state) {
        if (!rinto::bench::StartDemo(state, context, host)) return false;
        const std::vector<uint8_t> atlas = rinto::bench::ReadArchiveFile("/msgtex.txa");
        if (atlas.empty()) {
            state.SkipWithError("the demo's archives are missing (build rinto-game-assets)");
            return false;
        }
        rinto::g_msgTex = std::make_unique<rinto::TXA4>(atlas.data(), static_cast<unsigned>(atlas.size()));
        rinto::g_script = LongStory();
        rinto::ChangeScene(rinto::CreateADV(ADV::NewGameData(0)));
        framebuffer = std::make_unique<rinto::FrameBuffer>();
        for (int frame = 0; frame < 100000 && !(Playing() && scene->GetMessageLayer()->IsShowing()); ++frame)
            Step();
        if (!scene) {
            state.SkipWithError("the scene did not start");
            return false;
        }
        return true;
    }

    bool Playing() {
        scene = dynamic_cast<ADV*>(rinto::g_currentScene.get());
        return scene && scene->GetContext();
    }

    // One frame of the application, without the screen.
    void Step() {
        host->Update(1.0 / 60);
        glFinish();
    }

    // The scene's own update and draw into the frame texture.
    void SceneFrame() {
        scene->Update(1);
        BindFrame();
        scene->Render();
        glFinish();
    }

    void BindFrame() { rinto::bench::BindFrameTexture(*framebuffer); }

    ~SceneFixture() {
        scene = nullptr;
        framebuffer.reset();
        host.reset();
        context.reset();
        host::SetLogSink(nullptr, nullptr);
    }
};

// One plain opaque textured quad over the bound target.
void FillScreen(unsigned texture) {
    rinto::Shaders::SetWVP(rinto::Matrix::OrthoOffCenter(0, 1, 1, 0, -1, 1));
    rinto::Shaders::SetTexture2D(0, texture);
    rinto::Primitive quad;
    quad.SetXYXY(0, 0, 1, 1);
    quad.SetBlend(0);
    quad.DrawSprite(rinto::Shaders::BLEND_OPAQUE);
}

void BM_LoadSaveAt10000(benchmark::State& state) {
    SceneFixture fixture;
    if (!fixture.Start(state)) return;
    const rinto::GameData save = SaveAt(*rinto::g_script, 10000);
    double cpu = 0;
    for (auto _ : state) {
        const double start = rinto::bench::CpuSeconds();
        auto context = std::make_unique<ADV::Context>(fixture.scene, rinto::g_script.get(), save);
        fixture.scene->Jump(context, ADV::SceneLoader::MODE_JUMP);
        // The replay on the worker, then the rebuild; the dissolve after it is not the load's.
        do {
            fixture.scene->Update(1);
        } while (!fixture.scene->AreLayersLive());
        cpu += rinto::bench::CpuSeconds() - start;
        state.PauseTiming();
        while (!fixture.scene->GetContext()) fixture.SceneFrame();
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = 1e3 * cpu / static_cast<double>(state.iterations());
}

void BM_SceneFrameAgainstItsLayers(benchmark::State& state) {
    SceneFixture fixture;
    if (!fixture.Start(state)) return;
    // A background and two characters on the front page, the first message in the window.
    std::vector<std::unique_ptr<rinto::LayerLoader>> loaders;
    loaders.push_back(std::make_unique<rinto::PictureLayerLoader>("/picture/bg_room.pic"));
    loaders.push_back(std::make_unique<rinto::BustupLayerLoader>("/bustup/hiyori.bup", "smile", 0));
    loaders.push_back(std::make_unique<rinto::BustupLayerLoader>("/bustup/akane.bup", "smile", 1));
    const float x[] = {0, -220, 220};
    rinto::LayerGroup* front = fixture.scene->GetFrontLayer();
    for (size_t i = 0; i < loaders.size(); ++i) {
        while (loaders[i]->IsLoading()) std::this_thread::yield();
        std::unique_ptr<rinto::Layer> layer = loaders[i]->CreateLayer(nullptr);
        if (!layer) {
            state.SkipWithError("a picture of the demo is missing");
            return;
        }
        layer->GetProperty(rinto::Layer::PROP_X)->Reset(x[i]);
        layer->SetSubZ(static_cast<int>(i));
        front->SetLayer(static_cast<int>(i), std::move(layer));
    }
    for (int i = 0; i < 120; ++i) fixture.SceneFrame();
    std::vector<rinto::Layer*> layers = front->GetSortedLayers();
    layers.push_back(fixture.scene->GetMessageLayer());

    using Clock = std::chrono::steady_clock;
    double sceneSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        fixture.SceneFrame();
        const auto middle = Clock::now();
        fixture.BindFrame();
        rinto::ClearSurface(7, 0xFF000000, 1.0f, 0);
        rinto::Layer::RenderLayers(rinto::Layer::RenderParam(), layers, 1);
        // The screen layer and the root group are layers too: each fills the screen once.
        rinto::DisableDepthStencil();
        FillScreen(fixture.scene->GetScreenLayer()->GetTexture()->GetTexture());
        FillScreen(fixture.scene->GetRootGroup().GetTexture()->GetTexture());
        glFinish();
        const auto end = Clock::now();
        sceneSeconds += std::chrono::duration<double>(middle - start).count();
        rawSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["scene_us"] = 1e6 * sceneSeconds / iterations;
    state.counters["raw_us"] = 1e6 * rawSeconds / iterations;
    state.counters["ratio"] = rawSeconds > 0 ? sceneSeconds / rawSeconds : 0;
}

}  // namespace

BENCHMARK(BM_JumpBack100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayTo10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSaveAt10000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SceneFrameAgainstItsLayers)->UseManualTime()->Unit(benchmark::kMicrosecond);
