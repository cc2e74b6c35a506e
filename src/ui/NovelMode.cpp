/*
 * Shows one chapter as a title page that dissolves into scrolling text, and leaves through a
 * yes/no question. The constructor stacks the pages in one tall column, so reading only changes
 * scroll_ and Render shifts the column by it. BeginReading switches from title to text; until then
 * drags and flings do not scroll. Update lets gestures and keys through only once the loading
 * task's start hook has set opened_ and no pool task holds the input.
 */
#include "ui/NovelMode.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "adv/StoryTrace.h"
#include "app/Application.h"
#include "app/Pad.h"
#include "app/UpdateTask.h"
#include "base/Color.h"
#include "base/Matrix.h"
#include "base/Rect.h"
#include "base/SJIS.h"
#include "base/UTF.h"
#include "graphics/Font.h"
#include "graphics/RenderState.h"
#include "graphics/RenderTexture.h"
#include "graphics/TXA4.h"
#include "host/Log.h"
#include "message/MessageTextParser.h"
#include "script/Script.h"
#include "sound/BGMPlayer.h"
#include "sound/SystemSound.h"
#include "ui/AlertDialog.h"
#include "ui/AlertDialogParam.h"
#include "ui/OmakeModeDraw.h"
#include "ui/OmakeModeFirst.h"
#include "ui/Special.h"
#include "ui/SpriteDraw.h"

namespace rinto {
namespace {

constexpr float kPressRate = 0.2f;
constexpr float kFlingDecay = 0.95f;
constexpr float kFlingStop = 0.1f;
constexpr float kKeyStep = 120;
constexpr int kMusicFadeFrames = 30;
constexpr int kLeaveMusicFrames = 30;
constexpr uint32_t kInk = 0xff4d2209;
constexpr float kBandTop = 80;
constexpr float kBandBottom = 1000;
constexpr float kFadeStrip = 8;
constexpr float kBarX = 1700;
constexpr const char* kLeaveQuestion = "メニューに戻ります。@rよろしいですか？";

Text::Attribute PageAttribute() {
    Text::Attribute attribute;
    attribute.width = 1440;
    attribute.fontSize = 60;
    attribute.wordWrap = 1;
    attribute.rubySpace = 1;
    return attribute;
}

// A Shift_JIS markup string of the scenario laid out into `text`.
void Lay(Text& text, const char* sjis, DefaultPronouner& pronouner) {
    // A null string becomes an empty text, so a page without content still takes its place in the
    // column.
    MessageTextParser parser(UTF::ToUTF8(SJIS::ToUTF16(sjis ? sjis : "")), &pronouner);
    text.SetText(g_sysFont.get(), &parser, PageAttribute());
    text.SetTextColor(Color::FromARGB(kInk));
}

// Rows top ... bottom of the full-screen sprite over the same rows of the screen.
void DrawRows(unsigned sprite, float top, float bottom, uint32_t argb) {
    // The texture rows equal the screen rows, for example 80 / 1080 for y 80, so a strip of paper
    // laid over the text continues the background without a seam.
    DrawSprite(sprite, Rect(0, top, 1920, bottom - top), UVRect{0, top / 1080, 1, bottom / 1080}, argb,
               Shaders::BLEND_ALPHA);
}

}  // namespace

NovelMode::NovelMode(int chapter) : recognizer_(this), chapter_(chapter) {
    StoryTrace::Frame();
    StoryTrace::Note("scene NovelMode");
    const NovelInfo* info = g_script ? g_script->GetNovelInfo(chapter) : nullptr;
    if (!info) {
        host::Log("Novel : no chapter %d in the scenario", chapter);
        // The scene stays usable without a chapter: it has no pages, but the back button and the
        // cancel key still lead out.
        PlaySysSound(SYSSE_ERROR, 1);
    } else {
        music_ = info->id;
        Lay(title_, info->name, pronouner_);
        title_.SetLocation(Point(960, 540));
        title_.SetAnchorPoint(Point(0.5f, 0.5f));
        for (const char* page : info->pages) {
            // total_ serves both as the top of the next page and as the height so far. The gap is
            // added only between pages, so none trails after the last one.
            if (!pages_.empty()) total_ += kPageGap;
            auto text = std::make_unique<Text>();
            Lay(*text, page, pronouner_);
            // Positions are relative to the top of the column; Render adds the view's top and the
            // scroll.
            text->SetLocation(Point(240, total_));
            total_ += text->GetContentSize().height;
            pages_.push_back(std::move(text));
        }
    }
    scrollBar_.SetLength(kViewHeight, 1);
    scrollBar_.SetLocation(Point(kBarX, kViewTop));
    OmakeMode::First::Hooks hooks;
    hooks.atlasPath = "/novel.txa";
    hooks.withMask = false;
    hooks.plainFrames = kDissolveFrames;
    hooks.setAtlas = [this](std::unique_ptr<TXA4>&& atlas) { SetAtlas(std::move(atlas)); };
    hooks.prepare = [this] {
        if (g_bgmPlayer && music_ >= 0) g_bgmPlayer->Play(music_, 0, 1.0f, kMusicFadeFrames);
    };
    hooks.start = [this] {
        opened_ = true;
        Start();
    };
    pool_.AddTask(std::make_unique<OmakeMode::First>(std::move(hooks)));
}

NovelMode::~NovelMode() = default;

void NovelMode::SetAtlas(std::unique_ptr<TXA4>&& atlas) {
    atlas_ = std::move(atlas);
}

float NovelMode::SaturateY(float y) const {
    // A chapter shorter than the view has nothing to scroll.
    return std::clamp(y, 0.0f, std::max(0.0f, total_ - kViewHeight));
}

// Reset places the scroll at once, without easing, so the next drag or key step starts from a
// position already inside the limits.
void NovelMode::ScrollTo(float y) {
    scroll_.Reset(SaturateY(y));
}

int NovelMode::GetTouchItem(int x, int y) const {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    return fx >= kBackX && fx < kBackX + kBackSize && fy >= kBackY && fy < kBackY + kBackSize ? 0 : -1;
}

void NovelMode::BeginReading() {
    // Keeps a second call from restarting the dissolve in the middle of reading.
    if (reading_) return;
    // The dissolve gets its own copy of the frame, taken while the title is still the page on
    // show.
    if (g_frameTex) dissolver_.SetSource(g_frameTex->Clone());
    dissolver_.Start(kDissolveFrames);
    PlaySysSound(SYSSE_DECIDE, 1);
    reading_ = true;
}

void NovelMode::Exit() {
    // Stops a running fling, so the text does not drift on behind the question.
    velocity_ = 0;
    backPress_.Reset(1);
    backPress_.Start(0, kPressRate, Mover::FLAG_RATE);
    asking_ = true;
    pool_.AddTask(std::make_unique<UpdateTask>([this](float) {
        AlertDialogParam param;
        param.message = kLeaveQuestion;
        param.SetYesNoButton(1);
        param.callback = [this](int phase, int button) {
            // Only phase 1 of the dialog is acted on. There asking_ is lowered for either answer,
            // and any button but 0 returns to the chapter with the music still playing.
            if (phase != 1) return;
            asking_ = false;
            if (button != 0) return;
            if (g_bgmPlayer) g_bgmPlayer->Stop(kLeaveMusicFrames);
            // Hands the chapter number on, so the next scene knows which chapter was left.
            ChangeScene(CreateSpecial(chapter_));
        };
        pool_.AddTask(CreateAlertDialog(param));
        return false;
    }));
}

void NovelMode::ReadKeys() {
    if (Pad::IsKeyPressed(Pad::KEY_CANCEL)) {
        PlaySysSound(SYSSE_CANCEL, 1);
        Exit();
        return;
    }
    if (!reading_) {
        if (Pad::IsKeyPressed(Pad::KEY_DECIDE)) BeginReading();
        // On the title page the arrows and the wheel are ignored.
        return;
    }
    float step = 0;
    if (Pad::IsKeyPressed(Pad::KEY_UP)) step -= kKeyStep;
    if (Pad::IsKeyPressed(Pad::KEY_DOWN)) step += kKeyStep;
    // Keys and wheel add up: down together with a wheel delta of -1 gives 120 + 120 = 240 units,
    // while up and down together cancel out.
    step -= kKeyStep * static_cast<float>(Pad::GetWheelDelta());
    if (step != 0) ScrollTo(scroll_.GetCurrentPos() + step);
}

// ---- Gestures -------------------------------------------------------------------------------

bool NovelMode::OnBegin(GestureRecognizer*, int x, int y) {
    target_ = GetTouchItem(x, y);
    // Touching the screen anywhere halts a fling, which is one reason the gesture is accepted even
    // away from the button.
    velocity_ = 0;
    return true;
}

void NovelMode::OnEnd(GestureRecognizer*) {
    target_ = -1;
}

void NovelMode::OnShowPress(GestureRecognizer*, int, int) {
    if (target_ == 0) backPress_.Start(1, kPressRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
}

void NovelMode::OnTap(GestureRecognizer*, int, int) {
    if (target_ == 0) {
        PlaySysSound(SYSSE_DECIDE, 1);
        // The back button works on the title page and while reading; a tap elsewhere only matters
        // before reading has begun.
        Exit();
    } else if (!reading_) {
        BeginReading();
    }
}

void NovelMode::OnLongPress(GestureRecognizer*, int, int) {}

void NovelMode::OnScroll(GestureRecognizer*, int, int y0, int, int y1) {
    if (target_ == 0) backPress_.Start(0, kPressRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
    // The text follows the finger: a drag from y 500 to 460 raises the scroll by 40.
    if (reading_) ScrollTo(scroll_.GetCurrentPos() - static_cast<float>(y1 - y0));
    // Dropping the target keeps a drag that began on the back button from ending as a tap on it.
    target_ = -1;
}

void NovelMode::OnFling(GestureRecognizer*, int, int vy) {
    if (reading_) velocity_ = static_cast<float>(vy);
}

void NovelMode::OnCancel(GestureRecognizer*) {}

// ---- Frame ----------------------------------------------------------------------------------

void NovelMode::Update(float frames) {
    pool_.Prepare();
    // The pool is asked before the page, so the leave question takes the input while it is up.
    if (pool_.UI(true) && opened_) {
        if (!recognizer_.Update()) ReadKeys();
    } else {
        recognizer_.Cancel();
    }
    pool_.Update(frames);
    if (reading_) {
        if (velocity_ != 0) {
            ScrollTo(std::trunc(scroll_.GetCurrentPos() - velocity_));
            // Raising the decay to the elapsed frames keeps it even: one step of 2 frames gives
            // 0.9025, the same as two steps of 0.95. A fling of 40 falls under the stop limit
            // after about 117 frames.
            velocity_ *= std::pow(kFlingDecay, frames);
            if (std::fabs(velocity_) < kFlingStop) velocity_ = 0;
        }
        // Refreshed after any scrolling of this frame, so drags, keys and flings all show on the
        // bar alike.
        if (atlas_ && HasScrollBar()) scrollBar_.SetInfo({scroll_.GetCurrentPos(), kViewHeight, 0, total_});
    }
    scroll_.Update(frames);
    backPress_.Update(frames);
    dissolver_.Update(frames);
}

void NovelMode::Render() {
    DisableDepthStencil();
    SetCullingMode(0);
    Shaders::SetWVP(ScreenProjection());
    if (atlas_) {
        const TXA4* atlas = atlas_.get();
        const unsigned paper = OmakeSprite(atlas, "bg");
        DrawSprite(OmakeSprite(atlas, reading_ ? "bg" : "title"), Rect(0, 0, 1920, 1080), UVRect{},
                   0xFFFFFFFF, Shaders::BLEND_OPAQUE);
        const Size screen(1920, 1080);
        if (!reading_) {
            title_.Render(screen);
        } else {
            const float shift = kViewTop - scroll_.GetCurrentPos();
            const Matrix move = Matrix::Translation(0, shift, 0);
            // Walks the column with the same gap the constructor used; if the two differed, pages
            // would be judged off screen at the wrong place.
            float top = shift;
            for (const std::unique_ptr<Text>& page : pages_) {
                const float height = page->GetContentSize().height;
                // Only pages that reach into the screen's 1080 rows are drawn, however long the
                // chapter is.
                if (top + height > 0 && top < 1080) page->Render(move, screen);
                top += height + kPageGap;
            }
            Shaders::SetWVP(ScreenProjection());
            // Drawn after the pages, because the paper is what hides the lines running past the
            // top and bottom of the view.
            DrawRows(paper, 0, kBandTop, 0xFFFFFFFF);
            DrawRows(paper, kBandBottom, 1080, 0xFFFFFFFF);
            // The text fades out under both bands: one-unit rows of the paper, less opaque away
            // from the band.
            for (int i = 0; i < static_cast<int>(kFadeStrip); ++i) {
                // Sampled at the middle of each row: the row next to the band gets 1 - 0.5 / 8 =
                // 0.9375, the eighth 0.0625.
                const float fade = 1.0f - (static_cast<float>(i) + 0.5f) / kFadeStrip;
                const float f = static_cast<float>(i);
                DrawRows(paper, kBandTop + f, kBandTop + f + 1, AlphaColor(fade));
                DrawRows(paper, kBandBottom - f - 1, kBandBottom - f, AlphaColor(fade));
            }
            if (HasScrollBar()) scrollBar_.Render(screen);
        }
        const Rect back(kBackX, kBackY, kBackSize, kBackSize);
        Shaders::SetWVP(Scaling(back, std::clamp(backPress_.GetCurrentPos(), 0.0f, 1.0f), Point(0.5f, 0.5f))
                            .Mul(ScreenProjection()));
        DrawSprite(OmakeSprite(atlas, "back"), back, UVRect{}, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
        // Removes the button's zoom before the dissolve and the pool draw over the page.
        Shaders::SetWVP(ScreenProjection());
    }
    // The dissolve covers the finished page, and the pool comes last so that a dialog stays on top
    // of both.
    dissolver_.Render();
    pool_.Render();
}

SceneFactory CreateNovelMode(int chapter) {
    return [chapter] { return static_cast<Scene*>(new NovelMode(chapter)); };
}

}  // namespace rinto
