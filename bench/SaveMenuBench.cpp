// Opening the load menu over 100 used slots of a story in the demo's pictures (40 chapters of a
// background, a character and twenty messages: 880 positions), on the desktop player's display
// (960 x 540), at the deepest slots: the time until the first screen's slots show their
// thumbnails (process CPU, the worker's replays included) and the longest frame meanwhile, as the
// menu builds each state on its worker and draws it on the GL thread: "worst_frame_ms" on the
// clock, the software rasteriser's drawing included, and "worst_frame_cpu_ms" the GL thread's
// own time. BM_LoadMenuShownFrame is a frame with nothing being built, for comparison.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "app/Application.h"
#include "app/FrameBuffer.h"
#include "graphics/Font.h"
#include "save/SaveData.h"
#include "script/Script.h"
#include "ui/SaveMenu.h"
#include "ui/ThumbMaker.h"

namespace {

using namespace rinto;

constexpr int kChapters = 40;
constexpr int kMessagesPerChapter = 20;

std::unique_ptr<Script> PictureStory() {
    std::string source =
        "picture hills \"bg_hills\"\npicture room \"bg_room\"\npicture sakura \"ev_sakura\"\n"
        "bustup hiyori \"hiyori\" \"smile\" number=1\nbustup akane \"akane\" \"smile\" number=2\n"
        "MSGINIT style=0\n";
    const char* backgrounds[] = {"hills", "room", "sakura"};
    const char* characters[] = {"hiyori", "akane"};
    for (int chapter = 0; chapter < kChapters; ++chapter) {
        source += "SAVEINFO slot=0 text=\"第" + std::to_string(chapter + 1) + "章\"\nAUTOSAVE\n";
        source += "LAYERBACK target=10\nLAYERLOAD target=10 type=2 params=[" +
                  std::string(backgrounds[chapter % 3]) + "]\n";
        source += "LAYERBACK target=20\nLAYERLOAD target=20 type=3 params=[" +
                  std::string(characters[chapter % 2]) + "]\nLAYERCTRL target=20 property=1 params=[270]\n";
        source += "WIPE frames=30\nWIPEWAIT\n";
        for (int message = 0; message < kMessagesPerChapter; ++message)
            source += "MSGSET text=\"風が吹いている。@r丘の上の桜が揺れた。\" wait=true\n";
    }
    source += "exit\n";
    return bench::CompileStory(source);
}

class LoadMenuBench {
public:
    bool Start(benchmark::State& state) {
        if (!bench::StartDemo(state, context_, host_)) return false;
        g_script = PictureStory();
        if (!g_script) {
            state.SkipWithError("the story does not compile");
            return false;
        }
        framebuffer_ = std::make_unique<FrameBuffer>();
        g_saveData = std::make_unique<SaveData>();
        // Saves spread over the whole story; the menu opens on the deepest.
        GameData end;
        end.used = true;
        end.position = 1u << 30;
        const int last = std::max(1, ThumbMaker::BuildState(end)->position);
        for (int i = 0; i < SaveData::kSlotCount; ++i) {
            GameData& slot = g_saveData->slots[i];
            slot.used = true;
            slot.position = static_cast<u32>(1 + (i * (last - 1)) / (SaveData::kSlotCount - 1));
        }
        g_saveData->lastSlot = SaveData::kSlotCount - 1;
        // The game has drawn scenes before a menu opens: the shaders' first use is not the menu's.
        ThumbMaker warm(ThumbMaker::PixelWidth(), ThumbMaker::PixelHeight());
        warm.Start(ThumbMaker::BuildState(g_saveData->slots[0]));
        for (int i = 0; i < 10000 && !warm.GetTexture(); ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        return true;
    }
    ~LoadMenuBench() {
        menu_.reset();
        framebuffer_.reset();
        g_script.reset();
        g_sysFont.reset();
        host_.reset();
    }

    // Frames from a new menu until every slot of its first screen has its thumbnail; the longest
    // frame in milliseconds.
    double Open() {
        menu_ = CreateLoadMenu(nullptr);
        auto* menu = static_cast<SaveMenu*>(menu_.get());
        double worst = 0;
        bool opened = false;
        for (int frame = 0; frame < 20000 && !FirstScreenShown(*menu); ++frame) {
            const auto begin = std::chrono::steady_clock::now();
            const double cpuBegin = ThreadMilliseconds();
            Frame();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
            // The frames of the list; the atlas's decode before is the loading step's.
            if (opened) {
                worst = std::max(worst, ms);
                worstCpu_ = std::max(worstCpu_, ThreadMilliseconds() - cpuBegin);
            }
            opened = menu->GetOpening() > 0;
            // A frame of the display's rate; the worker goes on meanwhile.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return worst;
    }

    // One frame of the open menu, drawn and finished.
    void Frame() {
        auto* menu = static_cast<SaveMenu*>(menu_.get());
        menu->Prepare();
        menu->UI(true);
        menu->Update(1);
        bench::BindFrameTexture(*framebuffer_);
        menu->Render();
        glFinish();
    }

    // The GL thread's own time in its longest frame (the rasteriser's threads left out).
    double GetWorstCpu() const { return worstCpu_; }

private:
    static double ThreadMilliseconds() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    }
    static bool FirstScreenShown(const SaveMenu& menu) {
        for (int slot = SaveData::kSlotCount - 4; slot < SaveData::kSlotCount; ++slot) {
            if (!menu.GetThumbnail(slot)) return false;
        }
        return true;
    }

    std::unique_ptr<host::OffscreenContext> context_;
    std::unique_ptr<HostScene> host_;
    std::unique_ptr<FrameBuffer> framebuffer_;
    std::unique_ptr<Task> menu_;
    double worstCpu_ = 0;
};

void BM_LoadMenuFirstScreen(benchmark::State& state) {
    LoadMenuBench bench;
    if (!bench.Start(state)) return;
    double worst = 0;
    for (auto _ : state) worst = std::max(worst, bench.Open());
    state.counters["worst_frame_ms"] = worst;
    state.counters["worst_frame_cpu_ms"] = bench.GetWorstCpu();
}
BENCHMARK(BM_LoadMenuFirstScreen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

// One frame of the menu once its first screen is shown and nothing is being built: what every
// frame costs on this machine without the thumbnails' work.
void BM_LoadMenuShownFrame(benchmark::State& state) {
    LoadMenuBench bench;
    if (!bench.Start(state)) return;
    bench.Open();
    for (auto _ : state) bench.Frame();
}
BENCHMARK(BM_LoadMenuShownFrame)->Unit(benchmark::kMillisecond);

}  // namespace
