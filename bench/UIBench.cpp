// What the title and the alert dialog cost a frame with the demo's pictures, on the display of
// the desktop player (960 x 540): the title with its menu in draws the picture, the banners, the
// frame, the logo and two sparkle frames; a dialog redraws its window into its own texture every
// frame before it draws it over the dimmed screen.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/FrameBuffer.h"
#include "graphics/Font.h"
#include "graphics/RenderTexture.h"
#include "graphics/Shaders.h"
#include "graphics/TXA4.h"
#include "host/Log.h"
#include "host/OffscreenContext.h"
#include "rinto/BuildConfig.h"
#include "storage/CachedFile.h"
#include "storage/File.h"
#include "storage/Mount.h"
#include "ui/AlertDialog.h"
#include "ui/Title.h"

namespace {

using namespace rinto;

void Quiet(const char*, void*) {}

// A whole file of the mounted archives, read on this thread; empty when missing.
std::vector<u8> ReadArchived(const char* path) {
    File::HandleRef file;
    if (!file.Open(path, false)) return {};
    std::vector<u8> bytes(file.Size());
    u32 read = 0;
    file.ReadSync(bytes.data(), static_cast<u32>(bytes.size()), read);
    bytes.resize(read);
    return bytes;
}

// The title on the menu, its pictures loaded, drawn into a display-sized frame.
class TitleBench {
public:
    bool Start(benchmark::State& state) {
        host::SetLogSink(Quiet, nullptr);
        std::string error;
        context_ = host::OffscreenContext::Create(64, 64, &error);
        if (!context_ || !Shaders::Initialize()) {
            state.SkipWithError(context_ ? "shaders" : error.c_str());
            return false;
        }
        File::Initialize();
        CachedFile::Initialize();
        MountFirst(RINTO_DEFAULT_ASSET_DIR);
        const std::vector<u8> font = ReadArchived("/matisse.fnt");
        const std::vector<u8> systex = ReadArchived("/systex.txa");
        if (font.empty() || systex.empty()) {
            state.SkipWithError("the demo's archives are missing (build rinto-game-assets)");
            return false;
        }
        g_sysFont = std::make_unique<Font>(font.data(), static_cast<unsigned>(font.size()));
        g_sysTex = std::make_unique<TXA4>(systex.data(), static_cast<unsigned>(systex.size()));
        g_frameTex = std::make_unique<RenderTexture>(960, 540);
        framebuffer_ = std::make_unique<FrameBuffer>();
        title_ = std::make_unique<Title>(Title::ITEM_NEW_GAME);
        for (int frame = 0; frame < 10000 && title_->GetMainCount() == 0; ++frame) Frame();
        if (!title_->GetAtlas()) {
            state.SkipWithError("/title.txa did not load");
            return false;
        }
        return true;
    }
    ~TitleBench() {
        title_.reset();
        framebuffer_.reset();
        g_frameTex.reset();
        g_sysTex.reset();
        g_sysFont.reset();
        CachedFile::Finalize();
        File::Finalize();
        Shaders::Finalize();
        host::SetLogSink(nullptr, nullptr);
    }

    void Frame() {
        title_->Update(1);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_->GetName());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g_frameTex->GetTexture(),
                               0);
        glViewport(0, 0, 960, 540);
        title_->Render();
        glFinish();
    }

    Title& GetTitle() { return *title_; }

private:
    std::unique_ptr<host::OffscreenContext> context_;
    std::unique_ptr<FrameBuffer> framebuffer_;
    std::unique_ptr<Title> title_;
};

void BM_TitleMenuFrame(benchmark::State& state) {
    TitleBench bench;
    if (!bench.Start(state)) return;
    for (auto _ : state) bench.Frame();
}
BENCHMARK(BM_TitleMenuFrame)->Unit(benchmark::kMillisecond);

// The same frame with the leave question open over it.
void BM_TitleWithDialogFrame(benchmark::State& state) {
    TitleBench bench;
    if (!bench.Start(state)) return;
    AlertDialogParam param;
    param.message = "ゲームを終了して、タイトル画面に戻ります。@rよろしいですか？";
    param.SetYesNoButton(1);
    bench.GetTitle().GetTaskPool().AddTask(CreateAlertDialog(param));
    for (int frame = 0; frame < 30; ++frame) bench.Frame();
    for (auto _ : state) bench.Frame();
}
BENCHMARK(BM_TitleWithDialogFrame)->Unit(benchmark::kMillisecond);

}  // namespace
