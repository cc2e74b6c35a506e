/*
 * Shows the second download as a full-screen scene and turns the download thread's events into
 * what that scene displays. `First` waits for the atlas, then Start lays out the texts, warms up
 * the drawing and starts the thread, in that order. From then on the events write the phase, the
 * byte counts and the spinner timer under `mutex_`. Update copies them out on the GL thread, sets
 * the percentage text and moves the animation on, and Render draws the result. Messages and
 * buttons take another path: they are posted to the GL thread and shown by `panel_`.
 */
#include "delivery/Downloader2.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/FrameBuffer.h"
#include "app/HostScene.h"
#include "base/Matrix.h"
#include "base/Size.h"
#include "graphics/Font.h"
#include "graphics/Primitive.h"
#include "graphics/RenderTexture.h"
#include "graphics/Shaders.h"
#include "graphics/TXA4.h"
#include "host/Engine.h"
#include "host/Log.h"
#include "storage/CachedFile.h"

namespace rinto {
namespace {

constexpr float kScreenWidth = 1920;
constexpr float kScreenHeight = 1080;
constexpr float kTwoPi = 6.28318531f;
constexpr const char* kAtlasPath = "/download.txa";
constexpr const char* kInstalling1 = "@c210.データをインストール中です...";
constexpr const char* kInstalling2 = "@c210.インストール中はアプリを終了させないでください。";
constexpr const char* kDownloading2 = "@c210.通信環境によって、完了まで時間がかかる場合があります。";
constexpr const char* kDownloading3 = "@c210.WIFI環境でのダウンロードをお勧めします。";

Matrix ScreenProjection() {
    return Matrix::OrthoOffCenter(0, kScreenWidth, kScreenHeight, 0, -1, 1);
}

// Packs white with `alpha` in the top byte; 0.5 gives 0x80FFFFFF. The clamp matters because a
// value outside 0..1 would not fit that byte.
uint32_t WhiteWithAlpha(float alpha) {
    return (uint32_t(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f)) << 24) | 0xFFFFFF;
}

}  // namespace

// Reads the atlas through the file cache, then starts the owner's thread. Never takes input.
class Downloader2::First : public Task {
public:
    explicit First(Downloader2& owner) : owner_(owner) { file_.Open(kAtlasPath); }

    bool IsKilled() override { return done_; }
    bool UI(bool) override { return false; }
    void Update(float) override {
        if (done_) return;
        if (!owner_.atlas_) {
            u32 size = 0;
            const u8* bytes = file_.GetBuffer(size);
            if (!bytes) {
                // No bytes and no failure means the read is still going on, so the task returns
                // and asks again in the next Update.
                if (file_.GetStatus() != CachedFile::STATUS_FAILED) return;
                // Without the atlas the scene is skipped; the download itself must still run.
                host::Log("Downloader2 : %s could not be read; no progress scene", kAtlasPath);
            } else {
                auto atlas = std::make_unique<TXA4>(bytes, size);
                // An atlas with no sprites is dropped, which leaves `atlas_` null and hides the
                // scene just as an unreadable file does.
                if (atlas->GetCount() > 0) owner_.atlas_ = std::move(atlas);
            }
            file_.Close();
        }
        owner_.Start();
        // Ends this task, so Start runs once; a retry goes through StartThread and does not repeat
        // the layout and warm-up.
        done_ = true;
    }

private:
    Downloader2& owner_;
    CachedFile::EntryRef file_;
    bool done_ = false;
};

Downloader2::Downloader2(std::function<void()> onFinish, Config config)
    : Downloader(std::move(onFinish), std::move(config)),
      panel_(HostScene::_instance ? &HostScene::_instance->Root() : nullptr, GetConfig().serverURL,
             GetConfig().testBuild, [this](std::function<void()> function) { Post(std::move(function)); }) {
    textAttribute_.width = kScreenWidth;
    textAttribute_.fontSize = 48;
    pool_.AddTask(std::make_unique<First>(*this));
}

Downloader2::~Downloader2() {
    // The thread must be joined here, before any member goes: its events are virtual calls into
    // this class and lock `mutex_`. The base destructor joins too, but only after this class's
    // members are destroyed.
    AbortThread();
    panel_.Remove();
}

void Downloader2::Start() {
    PrepareTexts();
    if (atlas_) WarmUp();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // 0 starts the count towards the spinner, and a negative value keeps it off. This has to
        // come before StartThread, or it could overwrite the -1 of an event that had already
        // arrived.
        spinnerTimer_ = 0;
    }
    StartThread();
}

void Downloader2::PrepareTexts() {
    const Font* font = g_sysFont.get();
    // Anchors each line at the middle of its top edge, with x = 960 as the centre of the 1920-wide
    // screen. `textAttribute_` is shared, so the font size is set again for each text.
    auto place = [&](Text& text, const char* markup, float fontSize, float y) {
        textAttribute_.fontSize = fontSize;
        text.SetText(font, markup, textAttribute_);
        text.SetAnchorPoint(Point(0.5f, 0));
        text.SetLocation(Point(960, y));
    };
    place(installLines_[0], kInstalling1, 48, 796);
    place(installLines_[1], kInstalling2, 48, 862);
    place(downloadNotes_[0], kDownloading2, 40, 876);
    place(downloadNotes_[1], kDownloading3, 40, 928);
    // The size must stay equal to the 52 used in UpdateTexts, since these glyphs are meant for
    // that line. `percentLine_` itself gets its first text there.
    place(percentGlyphs_, "@c210.ダウンロード中(0123456789%)", 52, 0);
    percentLine_.SetAnchorPoint(Point(0.5f, 0));
    percentLine_.SetLocation(Point(960, 716));
}

float Downloader2::HeroineOffset(float p) {
    if (p <= 0.48f) return p / 0.48f * 642;
    if (p < 0.52f) return 642;
    return (1 - p) / -0.48f * 642 + 1284;
}

void Downloader2::Prepare() {
    pool_.Prepare();
}

bool Downloader2::UI(bool active) {
    pool_.UI(active);
    return false;
}

void Downloader2::Update(float frames) {
    // Posted functions run first, then the pool, whose first task may call Start; UpdateTexts
    // comes last so that it sees the state they leave.
    Downloader::Update(frames);
    pool_.Update(frames);
    UpdateTexts();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Counts up to 60 frames and stays there; Render shows the spinner only at 60, so short
        // waits show none. A negative timer is left alone.
        if (spinnerTimer_ >= 0) spinnerTimer_ = std::min(60.0f, spinnerTimer_ + frames);
    }
    const float step = frames / 20;
    // One sway takes 20 frames. Only the fraction of the step is added, so a long frame keeps the
    // phase within 0..1: 30 frames give 1.5, which adds 0.5.
    swayPhase_ = std::fmod(swayPhase_ + (step - std::floor(step)), 1.0f);
}

void Downloader2::WarmUp() {
    GLint framebuffer = 0;
    GLint viewport[4] = {};
    // The binding and viewport are saved here and put back at the end, before the scratch objects
    // are destroyed, so the frame being drawn continues in its own target.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const FrameBuffer scratchBuffer;
    const RenderTexture scratch(64, 36);
    glBindFramebuffer(GL_FRAMEBUFFER, scratchBuffer.GetName());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scratch.GetTexture(), 0);
    glViewport(0, 0, 64, 36);
    const float sparkles = sparkleAlpha_;
    sparkleAlpha_ = 0.5f;
    for (int phase : {1, 2}) {
        // Render picks its branch from `shownPhase_`, so it is set by hand for each pass and
        // returned to 0 afterwards. DrawLoading is called directly because the spinner timer has
        // not reached 60.
        shownPhase_ = phase;
        Render();
    }
    DrawLoading();
    shownPhase_ = 0;
    sparkleAlpha_ = sparkles;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void Downloader2::UpdateTexts() {
    int phase = 0;
    unsigned long long downloaded = 0;
    unsigned long long total = 0;
    {
        // Copies under the lock and lays out the text after releasing it, so the download thread
        // never waits for text layout.
        std::lock_guard<std::mutex> lock(mutex_);
        phase = phase_;
        downloaded = shownDownloaded_;
        total = shownTotal_;
    }
    shownPhase_ = phase;
    if (phase != 1) return;
    // The total can fall short of the count only when a server sends more than it announced;
    // the transfer then fails, and the display stays at 100 meanwhile.
    const int percent = total != 0 ? int(std::min<unsigned long long>(downloaded, total) * 100 / total) : 0;
    // The text is laid out again only when the whole number changes. `shownPercent_` starts at -1,
    // so 0% is laid out as well. The division rounds down: 999 of 1000 bytes still shows 99.
    if (percent != shownPercent_) {
        char text[64];
        std::snprintf(text, sizeof(text), "@c210.ダウンロード中(%d%%)", percent);
        textAttribute_.fontSize = 52;
        percentLine_.SetText(g_sysFont.get(), text, textAttribute_);
        shownPercent_ = percent;
    }
    // The sparkles brighten from 48 to 52 percent and fade from 53 on, by 0.1 per Update whatever
    // the frame length, so a full change takes ten calls.
    if (percent >= 53) {
        sparkleAlpha_ = std::max(0.0f, sparkleAlpha_ - 0.1f);
    } else if (percent >= 48) {
        sparkleAlpha_ = std::min(1.0f, sparkleAlpha_ + 0.1f);
    }
}

// Needs a non-null `atlas_` and the sprite shader and matrix already set by the caller. A name the
// atlas lacks draws nothing. `uRight` cuts the picture off at that fraction of its width.
void Downloader2::DrawSprite(const char* name, float left, float top, float right, float bottom, float alpha,
                             Shaders::BLENDFUNC blend, float uRight) const {
    const unsigned texture = atlas_->GetTextureByName(name);
    if (texture == 0) return;
    Shaders::SetTexture2D(0, texture);
    Primitive quad;
    quad.SetXYXY(left, top, right, bottom);
    quad.SetUVUV(0, 0, uRight, 1);
    quad.SetColor(WhiteWithAlpha(alpha));
    quad.DrawSprite(blend);
}

void Downloader2::Render() {
    float spinner = -1;
    float p = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        spinner = spinnerTimer_;
        if (shownTotal_ != 0) p = float(double(shownDownloaded_) / double(shownTotal_));
    }
    p = std::clamp(p, 0.0f, 1.0f);
    if (atlas_ && shownPhase_ > 0) {
        const Matrix projection = ScreenProjection();
        Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, projection);
        DrawSprite("bg", 0, 0, kScreenWidth, kScreenHeight, 1, Shaders::BLEND_OPAQUE);

        const float sway = std::sin(kTwoPi * swayPhase_);
        // Swings between -4 and 0 degrees (0.0349066 is 2 degrees in radians). The translations
        // around the rotation make (148, 316), near the bottom of the 272 by 336 quad, the fixed
        // point.
        const float angle = (sway - 1) * 0.0349066f;
        const Matrix heroine = Matrix::Translation(-148, -316, 0)
                                   .Mul(Matrix::RotationZ(angle))
                                   .Mul(Matrix::Translation(148, 316, 0))
                                   .Mul(Matrix::Translation(HeroineOffset(p) + 182, 357, 0));
        Shaders::SetWVP(heroine.Mul(projection));
        DrawSprite(HeroineReturns(p) ? "heroine_rv" : "heroine_ge", 0, 0, 272, 336, 1, Shaders::BLEND_ALPHA);
        Shaders::SetWVP(projection);

        // Drawn after the heroine, and opaque, so it covers her while she changes sprite: at the
        // stop her quad spans x 824 to 1096, within the box's 810 to 1110.
        DrawSprite("box", 810, 360, 1110, 696, 1, Shaders::BLEND_OPAQUE);
        // `f` runs from 0 to 1 with the sway and the two sparkle pictures share it, so one fades
        // in as the other fades out.
        const float f = sway * 0.5f + 0.5f;
        DrawSprite("kirakira1", 724, 317, 1202, 597, f * sparkleAlpha_, Shaders::BLEND_ALPHA);
        DrawSprite("kirakira2", 724, 317, 1202, 597, (1 - f) * sparkleAlpha_, Shaders::BLEND_ALPHA);
        if (shownPhase_ == 1) {
            DrawSprite("gauge", 195, 783, 1726, 857, 1, Shaders::BLEND_ALPHA);
            // The right edge and the texture cut-off both follow `p`, so the bar is uncovered
            // rather than stretched: at 0.5 it ends at 960.5 and shows the left half of the
            // picture.
            if (p > 0) DrawSprite("progress", 210, 798, 210 + p * 1501, 842, 1, Shaders::BLEND_OPAQUE, p);
        }
        if (shownPhase_ == 1) {
            for (Text* line : {&percentLine_, &downloadNotes_[0], &downloadNotes_[1]}) {
                if (*line) line->RenderWithWVP(projection);
            }
        } else {
            for (Text& line : installLines_) {
                if (line) line.RenderWithWVP(projection);
            }
        }
    }
    if (atlas_ && spinner >= 60) DrawLoading();
    pool_.Render();
}

// Dims the screen and draws twelve dots in a ring round a point just above the centre. Needs a
// non-null `atlas_`.
void Downloader2::DrawLoading() const {
    const Matrix projection = Matrix::OrthoOffCenter(-960, 960, 540, -540, -1, 1);
    Shaders::SetShaderAndWVP(Shaders::SHADER_FILL, projection);
    Primitive dim;
    dim.SetXYXY(-960, -540, 960, 540);
    dim.SetColor(0x80000000);
    dim.DrawTile(Shaders::BLEND_ALPHA);

    const unsigned texture = atlas_->GetTextureByName("kurukuru");
    if (texture == 0) return;
    Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, projection);
    Shaders::SetTexture2D(0, texture);
    const host::Engine* engine = host::Engine::Current();
    const long frame = engine ? engine->Tick() : 0;
    // The pattern moves by one dot every 3 ticks and is back at its start after 36. Without an
    // engine it stands still.
    const int k = int((frame / 3) % 12);
    for (int i = 0; i < 12; ++i) {
        const int j = (i + k) % 12;
        // `j` is the dot's place in the trail: 0 is the largest and brightest (scale 1.5, alpha
        // 255), 11 the smallest and faintest (scale 0.4, alpha 79).
        const float scale = 1.5f - 0.1f * float(j);
        const Matrix world = Matrix::Scaling(scale, scale, 1)
                                 .Mul(Matrix::Translation(48, 0, 0))
                                 .Mul(Matrix::RotationZ(-30.0f * float(i) * kTwoPi / 360.0f))
                                 .Mul(Matrix::Translation(0, -16, 0));
        Shaders::SetWVP(world.Mul(projection));
        Primitive quad;
        quad.SetXYXY(-12, -12, 12, 12);
        quad.SetColor((uint32_t(0xFF - 0x10 * j) << 24) | 0xFFFFFF);
        quad.DrawSprite(Shaders::BLEND_ALPHA);
    }
}

void Downloader2::OnAppVersionError() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        spinnerTimer_ = -1;
    }
    // The empty button list leaves the player no retry, since another attempt would meet the same
    // refusal.
    Post([this] { panel_.ShowMessage(kAppVersionMessage, {}); });
}

void Downloader2::OnDownloadBegin() {
    std::lock_guard<std::mutex> lock(mutex_);
    spinnerTimer_ = -1;
    phase_ = 1;
}

void Downloader2::OnDownloadProgress(unsigned long long downloaded, unsigned long long total) {
    // Both numbers change under one lock, so a reader never pairs a new count with an old total.
    std::lock_guard<std::mutex> lock(mutex_);
    shownDownloaded_ = downloaded;
    shownTotal_ = total;
}

void Downloader2::OnInstallBegin() {
    std::lock_guard<std::mutex> lock(mutex_);
    phase_ = 2;
}

void Downloader2::OnComplete() {
    std::lock_guard<std::mutex> lock(mutex_);
    spinnerTimer_ = -1;
}

void Downloader2::OnError(const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        spinnerTimer_ = -1;
    }
    // Read here, on the download thread, and captured by value, so the posted function keeps the
    // answer that belongs to this failure even though it runs later.
    const bool canStart = CanStartInstalled();
    Post([this, message, canStart] { panel_.ShowMessage(message, FailureButtons(panel_, canStart)); });
}

std::unique_ptr<Task> CreateDownloader2(std::function<void()> onFinish,
                                        const std::vector<std::string>& patterns) {
    return std::make_unique<Downloader2>(std::move(onFinish), Downloader::PlatformConfig(patterns));
}

}  // namespace rinto
