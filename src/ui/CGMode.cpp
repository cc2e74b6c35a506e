/*
 * Runs the picture gallery: tabs of thumbnails, each standing for a set of pictures and showing
 * how many have been seen. Build sorts the script's sets into tabs_ once, at construction, and
 * OmakeMode::First is given the hooks that hand over the atlas and call Start, which lets input
 * in. Keys and touches work on three shared values: the open tab current_, the set focus_ within
 * it, and the position in scroll_. Decide opens a Viewer as a task in pool_, so it runs and draws
 * inside this scene.
 */
#include "ui/CGMode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "adv/StoryTrace.h"
#include "app/Application.h"
#include "app/Pad.h"
#include "app/UITask.h"
#include "app/UpdateTask.h"
#include "base/Rect.h"
#include "graphics/RenderState.h"
#include "graphics/TXA4.h"
#include "host/Log.h"
#include "save/SaveData.h"
#include "script/Script.h"
#include "sound/SystemSound.h"
#include "ui/CGModeViewer.h"
#include "ui/OmakeMode.h"
#include "ui/OmakeModeDraw.h"
#include "ui/OmakeModeFirst.h"
#include "ui/ScreenInput.h"
#include "ui/SpriteDraw.h"

namespace rinto {

// The literals join into sprite names: RINTO_TAB("ke", 1) gives "bg_ke", "tab_ke_on" and
// "tab_ke_off" at x = 13 + 237 = 250. Tabs are 234 wide, which leaves 3 between them.
#define RINTO_TAB(code, i) \
    { "bg_" code, "tab_" code "_on", "tab_" code "_off", 13 + 237 * (i), 997, 234, 70 }
// The position in this array is the tab number that PictureTable::id names and tabs_ is indexed
// by. Reordering the rows would show sets under another tab's pictures.
const CGMode::TabInfo CGMode::_tabInfos[kTabCount] = {
    RINTO_TAB("ka", 0), RINTO_TAB("ke", 1), RINTO_TAB("ki", 2), RINTO_TAB("ku", 3),
    RINTO_TAB("ko", 4), RINTO_TAB("ma", 5), RINTO_TAB("mi", 6), RINTO_TAB("mu", 7),
};
#undef RINTO_TAB

namespace {

constexpr float kPressRate = 0.2f;
constexpr float kFlingDecay = 0.95f;
constexpr float kFlingStop = 0.1f;
constexpr float kWheelStep = CGMode::kThumbPitchY / 2;
constexpr float kBarX = 1824;
// The count digits: glyphs of the "num" strip (docs/extras-atlases.md).
constexpr const char kDigitGlyphs[] = "0123456789/";
// Has to equal the length of kDigitGlyphs, as it sets the width of a glyph in the strip.
constexpr int kDigitGlyphCount = 11;
constexpr float kDigitWidth = 26;
constexpr float kDigitHeight = 40;

bool Inside(float x, float y, float left, float top, float width, float height) {
    return x >= left && x < left + width && y >= top && y < top + height;
}

float ThumbX(int index) {
    return CGMode::kThumbLeft + CGMode::kThumbPitchX * static_cast<float>(index % CGMode::kColumns);
}

// Relative to the top of the content; drawing and hit tests account for the scroll and kListTop
// themselves.
float ThumbContentY(int index) {
    return CGMode::kThumbPitchY * static_cast<float>(index / CGMode::kColumns);
}

}  // namespace

CGMode::CGMode() : recognizer_(this) {
    StoryTrace::Frame();
    StoryTrace::Note("scene CGMode");
    // The seen flags are read here and not again, so the counts stay as they were when the scene
    // was made.
    Build();
    scrollBar_.SetLength(kListHeight, 1);
    scrollBar_.SetLocation(Point(kBarX, kListTop));
    OmakeMode::First::Hooks hooks;
    hooks.atlasPath = "/cgmode.txa";
    hooks.setAtlas = [this](std::unique_ptr<TXA4>&& atlas) { SetAtlas(std::move(atlas)); };
    hooks.start = [this] { Start(); };
    pool_.AddTask(std::make_unique<OmakeMode::First>(std::move(hooks)));
}

CGMode::~CGMode() = default;

void CGMode::SetAtlas(std::unique_ptr<TXA4>&& atlas) {
    atlas_ = std::move(atlas);
}

// Without a script every tab stays empty. Sets keep the table's order within their tab, and that
// order is what focus_ counts in.
void CGMode::Build() {
    const Script* script = g_script.get();
    if (!script) return;
    const int pictureCount = script->GetPictureCount();
    for (int i = 0; const PictureTable* table = script->GetPictureTable(i); ++i) {
        // The id indexes tabs_ below, so a set naming a tab past the last is logged and dropped.
        if (table->id >= kTabCount) {
            host::Log("Gallery : set %d names tab %d of %d; left out", i, table->id, kTabCount);
            continue;
        }
        Set set;
        // The count comes from the table and may exceed what its array holds, so it is capped
        // before the loop reads pictures.
        set.total = std::min<int>(table->count, PictureTable::kMaxPictures);
        for (int k = 0; k < set.total; ++k) {
            const int id = table->pictures[k];
            // An id outside the picture table was never shown, whatever its flag says.
            if (id < 0 || id >= pictureCount) continue;
            if (g_saveData && AchieveData::IsMarked(g_saveData->achieve.pictureFlags, static_cast<u32>(id)))
                set.seen.push_back(id);
        }
        // A set with nothing seen hides its picture behind "nodata". The same name stands in for a
        // null one, which a std::string cannot be made from.
        set.thumbnail = set.seen.empty() ? "nodata" : (table->name ? table->name : "nodata");
        Tab& tab = tabs_[table->id];
        // The size has to be taken before the set is moved into the tab.
        tab.seen += static_cast<int>(set.seen.size());
        tab.total += set.total;
        tab.sets.push_back(std::move(set));
    }
}

std::string CGMode::CountText(const Set& set) {
    // Large enough for two ints of any value: 11 characters each, the slash and the closing NUL
    // make 24.
    char text[24];
    std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(set.seen.size()), set.total);
    return text;
}

float CGMode::GetScrollMax() const {
    const int count = static_cast<int>(tabs_[current_].sets.size());
    // Rounded up, so a partly filled last row counts whole. That row has no gap below it, which
    // the next line takes off. An empty tab gives a negative length and so a maximum of 0.
    const int rows = (count + kColumns - 1) / kColumns;
    const float content = static_cast<float>(rows) * kThumbPitchY - (kThumbPitchY - kThumbHeight);
    return std::max(0.0f, content - kListHeight);
}

void CGMode::Start() {
    started_ = true;
    exiting_ = false;
    pool_.AddTask(std::make_unique<UITask>([this](bool& active) { return Main(active); }));
}

bool CGMode::Main(bool& active) {
    return RunScreenInput(recognizer_, active, exiting_, [this] { ReadKeys(); });
}

// One kind of action wins per frame: cancel first, then a change of tab, and only then focus,
// wheel and decide. Returning after ChangeChar keeps a decide key on that frame from opening the
// first set of the new tab.
void CGMode::ReadKeys() {
    if (Pad::IsKeyPressed(Pad::KEY_CANCEL)) {
        PlaySysSound(SYSSE_CANCEL, 1);
        Exit();
        return;
    }
    int tab = current_;
    // Tabs do not wrap. Left on the first one yields the same number, so it makes no sound and the
    // keys below are still read.
    if (Pad::IsKeyPressed(Pad::KEY_LEFT)) tab = std::max(current_ - 1, 0);
    if (Pad::IsKeyPressed(Pad::KEY_RIGHT)) tab = std::min(current_ + 1, kTabCount - 1);
    if (tab != current_) {
        PlaySysSound(SYSSE_MOVE, 1);
        ChangeChar(tab);
        return;
    }
    const int count = static_cast<int>(tabs_[current_].sets.size());
    int focus = focus_;
    if (Pad::IsKeyPressed(Pad::KEY_UP)) focus -= kColumns;
    if (Pad::IsKeyPressed(Pad::KEY_DOWN)) focus += kColumns;
    // A step that leaves the list is dropped, not clamped: down does nothing when the last row has
    // no thumbnail in that column.
    if (focus != focus_ && focus >= 0 && focus < count) {
        PlaySysSound(SYSSE_MOVE, 1);
        focus_ = focus;
        // The focused row comes whole into the window.
        const float top = ThumbContentY(focus_);
        const float position = scroll_.GetCurrentPos();
        if (top < position) Scroll(top - position);
        if (top + kThumbHeight > position + kListHeight) Scroll(top + kThumbHeight - kListHeight - position);
    }
    if (const int wheel = Pad::GetWheelDelta()) Scroll(-kWheelStep * static_cast<float>(wheel));
    if (Pad::IsKeyPressed(Pad::KEY_DECIDE) && count > 0) Decide();
}

// Scroll and focus belong to the tab being left and may lie outside the new one's range, so both
// go back to 0. Asking for the open tab returns early and keeps its place.
void CGMode::ChangeChar(int tab) {
    if (tab < 0 || tab >= kTabCount || tab == current_) return;
    current_ = tab;
    scroll_.Reset(0);
    velocity_ = 0;
    focus_ = 0;
}

void CGMode::Decide() {
    const std::vector<Set>& sets = tabs_[current_].sets;
    // Covers an empty tab, a focus out of range and a set with nothing seen.
    if (focus_ < 0 || focus_ >= static_cast<int>(sets.size()) ||
        sets[static_cast<size_t>(focus_)].seen.empty()) {
        PlaySysSound(SYSSE_ERROR, 1);
        return;
    }
    PlaySysSound(SYSSE_DECIDE, 1);
    // A fling still running would otherwise move the list on beneath the viewer.
    velocity_ = 0;
    // The viewer gets the seen ids alone, so a locked picture is not among those it can show.
    pool_.AddTask(std::make_unique<Viewer>(this, sets[static_cast<size_t>(focus_)].seen, 0));
}

void CGMode::Exit() {
    exiting_ = true;
    velocity_ = 0;
    // Done here rather than in OnTap, so the back button flashes for the cancel key as well.
    backPress_.Reset(1);
    backPress_.Start(0, kPressRate, Mover::FLAG_RATE);
    pool_.AddTask(std::make_unique<UpdateTask>([](float) {
        ChangeScene(CreateOmakeMode(OmakeMode::TYPE_GALLERY));
        return false;
    }));
}

void CGMode::Scroll(float delta) {
    const float position = scroll_.GetCurrentPos();
    const float next = std::clamp(position + delta, 0.0f, GetScrollMax());
    // Reset places the list at once, without a glide. At either end the clamped position is
    // unchanged and nothing is done.
    if (next != position) scroll_.Reset(next);
}

// One number tells what was hit: a set's index, kTabBase plus a tab, kBackButton, or -1 for
// nothing. Set indexes therefore have to stay below kTabBase.
int CGMode::GetTouchItem(int x, int y) const {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    if (Inside(fx, fy, 1744, 28, 112, 112)) return kBackButton;
    // The bars above and below the list are settled by y first, so a thumbnail scrolled behind
    // them cannot be hit.
    if (fy > kListBottom) {
        for (int i = 0; i < kTabCount; ++i) {
            const TabInfo& info = _tabInfos[i];
            if (Inside(fx, fy, info.x, info.y, info.width, info.height)) return kTabBase + i;
        }
        return -1;
    }
    if (fy < kListTop) return -1;
    const float scroll = scroll_.GetCurrentPos();
    const int count = static_cast<int>(tabs_[current_].sets.size());
    for (int i = 0; i < count; ++i) {
        if (Inside(fx, fy + scroll - kListTop, ThumbX(i), ThumbContentY(i), kThumbWidth, kThumbHeight))
            return i;
    }
    return -1;
}

// ---- Gestures -------------------------------------------------------------------------------

bool CGMode::OnBegin(GestureRecognizer*, int x, int y) {
    // A touch stops a gliding list, wherever it lands.
    velocity_ = 0;
    touched_ = GetTouchItem(x, y);
    // A drag anywhere in the list scrolls it.
    return touched_ != -1 || (y >= kListTop && y <= kListBottom);
}

void CGMode::OnEnd(GestureRecognizer*) {
    touched_ = -1;
}

void CGMode::OnShowPress(GestureRecognizer*, int, int) {
    if (touched_ == kBackButton) backPress_.Start(1, kPressRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
    // The range test keeps tabs and the back button out of focus_. Only the highlight moves; the
    // set opens on the tap.
    if (touched_ >= 0 && touched_ < kTabBase) focus_ = touched_;
}

void CGMode::OnTap(GestureRecognizer*, int, int) {
    if (touched_ == kBackButton) {
        PlaySysSound(SYSSE_DECIDE, 1);
        Exit();
    } else if (touched_ >= kTabBase) {
        // The open tab is left alone without a sound, so its scroll position survives a tap on it.
        if (touched_ - kTabBase != current_) {
            PlaySysSound(SYSSE_MOVE, 1);
            ChangeChar(touched_ - kTabBase);
        }
    } else if (touched_ >= 0) {
        focus_ = touched_;
        Decide();
    }
}

void CGMode::OnLongPress(GestureRecognizer*, int, int) {}

void CGMode::OnScroll(GestureRecognizer*, int, int y0, int, int y1) {
    if (touched_ == kBackButton) backPress_.Start(0, kPressRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
    if (touched_ >= kTabBase || touched_ == kBackButton) {
        touched_ = -1;
        return;
    }
    // Once the finger drags, the thumbnail under it is given up and will not open. Moving up from
    // 500 to 460 scrolls by +40, further down the list.
    touched_ = -1;
    Scroll(static_cast<float>(y0 - y1));
}

void CGMode::OnFling(GestureRecognizer*, int, int vy) {
    velocity_ = static_cast<float>(vy);
}

void CGMode::OnCancel(GestureRecognizer*) {}

// ---- Frame ----------------------------------------------------------------------------------

void CGMode::Update(float frames) {
    // Tasks run first, so a scroll or fling that input starts on this frame already counts in the
    // steps below.
    pool_.Prepare();
    pool_.UI(true);
    pool_.Update(frames);
    if (velocity_ != 0) {
        // velocity_ has the finger's direction, so it is negated to move the content the same way.
        // It shrinks to 95 percent per frame and is cut to 0 below 0.1, as it would otherwise only
        // creep towards it.
        Scroll(-velocity_);
        velocity_ *= std::pow(kFlingDecay, frames);
        if (std::fabs(velocity_) < kFlingStop) velocity_ = 0;
    }
    scroll_.Update(frames);
    backPress_.Update(frames);
    const float max = GetScrollMax();
    // The length given is the window plus what can be scrolled, so it is never less than the
    // window, even for a short or empty tab.
    scrollBar_.SetInfo({scroll_.GetCurrentPos(), kListHeight, 0, max + kListHeight});
}

void CGMode::RenderCount(const Set& set, float right, float top) const {
    const std::string text = CountText(set);
    const unsigned digits = OmakeSprite(atlas_.get(), "num");
    // Set flush right: "3/12" has four characters and starts 4 * 26 = 104 left of `right`.
    float x = right - kDigitWidth * static_cast<float>(text.size());
    for (char c : text) {
        const char* glyph = std::strchr(kDigitGlyphs, c);
        // strchr also finds the closing NUL, so a NUL would match past the last glyph; the second
        // test rules that out. The slash is glyph 10, at u = 10/11.
        if (glyph && *glyph) {
            const float u = static_cast<float>(glyph - kDigitGlyphs) / kDigitGlyphCount;
            DrawSprite(digits, Rect(x, top, kDigitWidth, kDigitHeight),
                       UVRect{u, 0, u + 1.0f / kDigitGlyphCount, 1}, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
        }
        x += kDigitWidth;
    }
}

void CGMode::Render() {
    DisableDepthStencil();
    SetCullingMode(0);
    Shaders::SetWVP(ScreenProjection());
    if (atlas_) {
        const TXA4* atlas = atlas_.get();
        DrawSprite(OmakeSprite(atlas, _tabInfos[current_].background), Rect(0, 0, 1920, 1080), UVRect{},
                   0xFFFFFFFF, Shaders::BLEND_OPAQUE);
        const float scroll = scroll_.GetCurrentPos();
        const std::vector<Set>& sets = tabs_[current_].sets;
        const unsigned flash = OmakeSprite(atlas, "flash");
        const unsigned frame = OmakeSprite(atlas, "waku");
        for (size_t i = 0; i < sets.size(); ++i) {
            const int index = static_cast<int>(i);
            const float x = ThumbX(index);
            const float y = ThumbContentY(index) - scroll + kListTop;
            // Rows out of view are skipped, with one row pitch to spare at the top. Those partly
            // outside are still drawn whole, and the frame and tabs come later to lie over them.
            if (y + kThumbHeight < kListTop - kThumbPitchY || y > kListBottom) continue;
            const Rect rect(x, y, kThumbWidth, kThumbHeight);
            const float lit = index == focus_ ? 0.25f : 0.0f;
            DrawBlendedSprite(OmakeSprite(atlas, sets[i].thumbnail.c_str()), flash, rect, UVRect{},
                              0xFFFFFFFF, lit, Shaders::BLEND_ALPHA);
            DrawSprite(frame, rect, UVRect{}, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
            RenderCount(sets[i], x + 382, y + 166);
        }
        if (GetScrollMax() > 0) scrollBar_.Render(Size(1920, 1080));
        DrawRoomFrame(atlas, std::clamp(backPress_.GetCurrentPos(), 0.0f, 1.0f));
        for (int i = 0; i < kTabCount; ++i) {
            const TabInfo& info = _tabInfos[i];
            const Rect rect(info.x, info.y, info.width, info.height);
            DrawSprite(OmakeSprite(atlas, i == current_ ? info.on : info.off), rect, UVRect{}, 0xFFFFFFFF,
                       Shaders::BLEND_ALPHA);
            // touched_ holds the tab from touch to release or drag, so the glow lasts as long as
            // the press.
            if (touched_ == kTabBase + i) {
                DrawSprite(OmakeSprite(atlas, "tab_flash"), rect, UVRect{}, AlphaColor(0.5f),
                           Shaders::BLEND_ADD);
            }
            DrawSprite(OmakeSprite(atlas, "tab_waku"), rect, UVRect{}, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
        }
    }
    // Last, so an open viewer covers the gallery, and outside the atlas test, so tasks are drawn
    // while the atlas is still absent.
    pool_.Render();
}

SceneFactory CreateCGMode() {
    return [] { return static_cast<Scene*>(new CGMode()); };
}

}  // namespace rinto
