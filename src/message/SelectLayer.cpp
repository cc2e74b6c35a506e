/*
 * Shows a question's choices as a stack of plates and takes the answer by touch or pad. Start
 * builds and places the items, Update then carries them through appearing, waiting, leaving and
 * idle by watching their movers, and Render draws them from the same mover positions. The input
 * methods act only while IsReady holds. The answer is cursor_, which holds a choice's position in
 * the caller's list rather than its place on screen; it outlives the items, which are dropped when
 * the leaving animation ends.
 */
#include "message/SelectLayer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/Color.h"
#include "base/Matrix.h"
#include "base/RunSeed.h"
#include "graphics/Font.h"
#include "graphics/Primitive.h"
#include "graphics/Shaders.h"
#include "graphics/TXA4.h"
#include "host/Log.h"
#include "save/SaveData.h"
#include "script/SelectAttr.h"
#include "sound/SystemSound.h"

namespace rinto {
namespace {

constexpr float kTextWidth = 816.0f;
constexpr float kFontSize = 52.0f;
constexpr float kPlatePadding = 40.0f;  // a plate is its text's height plus this
constexpr float kGap = 24.0f;
constexpr float kMarkGap = 60.0f;        // room for the ending marks
constexpr float kBlockPlacement = 0.3f;  // the stack sits at 30 % of the free height
constexpr float kCanvasCentreX = 960.0f;
constexpr float kCanvasHeight = 1080.0f;
constexpr float kStartOffset = 15.0f;
constexpr float kLeaveOffset = 10.0f;
constexpr float kStaggerFrames = 4.0f;
constexpr float kMoveFrames = 15.0f;
constexpr float kChosenExtraFrames = 20.0f;
constexpr float kChosenFadeFrames = 30.0f;
constexpr float kPressPerFrame = 0.2f;
constexpr float kPressShrink = 0.05f;
constexpr float kVisibilityPerFrame = 0.1f;
constexpr float kCursorGlow = 0.3f;  // the key cursor's plate is lit by this much

constexpr unsigned kLinear = 0;
constexpr unsigned kAccel = 1;
constexpr unsigned kDecel = 2;
// The keys PadUI reports as used; a press of another key is left to the caller.
constexpr uint32_t kReadKeys = Pad::KEY_UP | Pad::KEY_DOWN | Pad::KEY_HOME | Pad::KEY_END | Pad::KEY_DECIDE;

// The movers' waits are relative moves by nothing.
void MoveAfter(Mover& mover, float waitFrames, float target, float frames, unsigned filter) {
    // The wait has to be started before the move, since the second Start is meant to follow the
    // first.
    mover.Start(0.0f, waitFrames, Mover::FLAG_RELATIVE);
    mover.Start(target, frames, filter);
}

void Press(Mover& press, float target) {
    press.Start(target, kPressPerFrame, Mover::FLAG_RATE | Mover::FLAG_INTERRUPT);
}

}  // namespace

// The generator is seeded once, so successive shuffles continue one random sequence. Start stops
// at kMaxItems, so the reserved space is enough.
SelectLayer::SelectLayer(TaskPool* pool) : Layer(nullptr), pool_(pool), random_(RunSeed::Draw()) {
    items_.reserve(kMaxItems);
}

SelectLayer::~SelectLayer() = default;

// Drops the choices at once, without a leaving animation, and lifts a suspension together with its
// fade.
void SelectLayer::Reset() {
    Clear();
    state_ = STATE_IDLE;
    suspended_ = false;
    visibility_ = 1.0f;
    cursor_ = 0;
    keyCursor_ = false;
}

void SelectLayer::Clear() {
    items_.clear();
}

// A choice is its text, optionally followed by `#` and an attribute that runs to the next `#` or
// the end. Choices beyond kMaxItems are logged and left out.
void SelectLayer::Start(const std::vector<std::string>& choices, unsigned flags) {
    Clear();
    flags_ = flags;
    keyCursor_ = false;
    Text::Attribute attribute;
    attribute.width = kTextWidth;
    attribute.fontSize = kFontSize;
    for (const std::string& choice : choices) {
        if (items_.size() >= kMaxItems) {
            host::Log("SelectLayer : %zu choices, the first %d shown\n", choices.size(), kMaxItems);
            break;
        }
        const size_t hash = choice.find('#');
        auto item = std::make_unique<Item>();
        item->text.SetText(g_sysFont.get(), choice.substr(0, hash).c_str(), attribute);
        item->text.SetAnchorPoint(Point(0.5f, 0.0f));
        // Taken before the shuffle and carried along by it, so the answer refers to the caller's
        // order.
        item->index = static_cast<int>(items_.size());
        item->offset.Reset(kStartOffset);
        item->alpha.Reset(0.0f);
        item->press.Reset(0.0f);
        if (hash != std::string::npos) {
            // For `Go#e2#x` the marks stand at 2 and 5, so two characters, `e2`, are parsed; what
            // follows the second `#` is ignored.
            const size_t end = choice.find('#', hash + 1);
            item->mark = std::clamp(
                ParseSelectAttr(choice.substr(hash + 1, end == std::string::npos ? end : end - hash - 1))
                    .ending,
                0, 3);
        }
        items_.push_back(std::move(item));
    }
    if (items_.empty()) {
        host::Log("SelectLayer : no choice to show\n");
        state_ = STATE_IDLE;
        cursor_ = -1;
        return;
    }
    if (flags & FLAG_SHUFFLE) {
        // A Fisher-Yates shuffle: item i swaps with a place from 0 to i, itself included, which
        // makes the orders equally likely.
        for (size_t i = 1; i < items_.size(); ++i) {
            std::uniform_int_distribution<size_t> pick(0, i);
            std::swap(items_[i], items_[pick(random_)]);
        }
    }
    // Has to follow the shuffle, because the tops depend on the order. It also precedes the hiding
    // of the marks, so the wider gap is kept even when they are not shown.
    Layout();
    // The ending marks show once the scenario has set system value 0 (the first ending seen).
    if (!g_saveData || g_saveData->system.GetValue(0) == 0) {
        // Missing save data hides the marks as well.
        for (const auto& item : items_) item->mark = 0;
    }
    // The first plate on screen, which after a shuffle need not be choice 0. Without the flag
    // nothing is selected, shown by -1.
    cursor_ = (flags & FLAG_CURSOR) ? items_.front()->index : -1;
    keyCursor_ = (flags & FLAG_CURSOR) != 0;
    state_ = STATE_STARTING;
}

// Stacks the plates from 0, then moves the whole stack down. Two plates 100 high with a gap of 24
// take 224 of 1080; 30 % of the free 856 is 256.8, so their tops are 256.8 and 380.8.
void SelectLayer::Layout() {
    const bool marks =
        std::any_of(items_.begin(), items_.end(), [](const auto& item) { return item->mark > 0; });
    const float gap = marks ? kMarkGap : kGap;
    float total = 0.0f;
    for (const auto& item : items_) {
        item->height = item->text.GetContentSize().height + kPlatePadding;
        item->top = total;
        total += item->height + gap;
    }
    const float shift = (kCanvasHeight - (total - gap)) * kBlockPlacement;
    for (const auto& item : items_) {
        item->top += shift;
        // Render puts the origin at the middle of the plate, so the text has to be anchored at its
        // centre.
        item->text.SetAnchorPoint(Point(0.5f, 0.5f));
    }
}

int SelectLayer::GetStatus() const {
    switch (state_) {
        case STATE_STARTING:
        case STATE_APPEARING:
            return STATUS_APPEARING;
        case STATE_WAITING:
            return STATUS_WAITING;
        case STATE_LEAVING:
            return STATUS_LEAVING;
        case STATE_IDLE:
            break;
    }
    return STATUS_IDLE;
}

bool SelectLayer::IsItemMoving() const {
    return std::any_of(items_.begin(), items_.end(), [](const auto& item) {
        return item->offset.IsMoving() || item->alpha.IsMoving() || item->press.IsMoving();
    });
}

// The common gate for touch and keys: the plates have arrived, and a suspension has been lifted
// and fully faded back in.
bool SelectLayer::IsReady() const {
    return state_ == STATE_WAITING && !suspended_ && visibility_ >= 1.0f;
}

// Turns a choice's index into its place on screen, which differs after a shuffle; -1 when no item
// has it.
int SelectLayer::PlaceOf(int index) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->index == index) return static_cast<int>(i);
    }
    return -1;
}

// Tests the resting place, without mover offset or press shrink. Both ranges exclude their far
// edge, and a point in the gap between plates hits nothing.
SelectLayer::Item* SelectLayer::ItemAt(int x, int y) const {
    if (x < kTouchLeft || x >= kTouchRight) return nullptr;
    for (const auto& item : items_) {
        const float fy = static_cast<float>(y);
        if (item->top <= fy && fy < item->top + item->height) return item.get();
    }
    return nullptr;
}

int SelectLayer::GetTouchItem(int x, int y) const {
    const Item* item = ItemAt(x, y);
    return item ? item->index : -1;
}

// Already moves the cursor to the pressed plate, before a choice is made; Cancel takes that back.
// A press beside the plates changes nothing but still returns true.
bool SelectLayer::ShowPress(int x, int y) {
    if (!IsReady()) return IsShowing();
    if (Item* item = ItemAt(x, y)) {
        Press(item->press, 1.0f);
        cursor_ = item->index;
        keyCursor_ = false;
    }
    return true;
}

bool SelectLayer::Tap(int x, int y) {
    if (!IsReady()) return IsShowing();
    if (Item* item = ItemAt(x, y)) {
        cursor_ = item->index;
        keyCursor_ = false;
        Choose(*item);
    }
    return true;
}

// The caller must have set cursor_ to this item, because Decide finds the chosen one by it. The
// press starts from full, so a plate chosen by key springs back like a touched one.
void SelectLayer::Choose(Item& item) {
    PlaySysSound(SYSSE_DECIDE, 1.0f);
    item.press.Reset(1.0f);
    Press(item.press, 0.0f);
    Decide();
}

void SelectLayer::Cancel() {
    if (!IsReady()) return;
    for (const auto& item : items_) Press(item->press, 0.0f);
    cursor_ = -1;
    keyCursor_ = false;
}

// Returns whether one of the keys read here was newly pressed, even while the plates cannot yet
// react to it.
bool SelectLayer::PadUI(const Pad::KeyData& keys) {
    if (!IsShowing()) return false;
    const uint32_t pressed = keys.bits[Pad::KEYS_PRESSED];
    const uint32_t held = keys.bits[Pad::KEYS_HELD];
    const bool used = (pressed & kReadKeys) != 0;
    if (!IsReady() || !used) return used;

    const int count = static_cast<int>(items_.size());
    const int place = PlaceOf(cursor_);
    // Holding the skip key turns Home and End off as cursor keys, though they still count as used.
    const bool modifier = (held & Pad::KEY_SKIP) != 0;
    int next = place;
    if (pressed & Pad::KEY_UP) {
        // Wraps round, and starts from an end when nothing is selected: with three plates, Up goes
        // from -1 or 0 to 2, and Down from -1 or 2 to 0.
        next = place <= 0 ? count - 1 : place - 1;
    } else if (pressed & Pad::KEY_DOWN) {
        next = place < 0 || place >= count - 1 ? 0 : place + 1;
    } else if ((pressed & Pad::KEY_HOME) && !modifier) {
        next = 0;
    } else if ((pressed & Pad::KEY_END) && !modifier) {
        next = count - 1;
    }
    // A cursor move wins over a decide key pressed in the same frame, so a plate is not chosen in
    // the moment it is reached.
    if (next != place && next >= 0) {
        cursor_ = items_[static_cast<size_t>(next)]->index;
        keyCursor_ = true;
        PlaySysSound(SYSSE_MOVE, 1.0f);
    } else if (pressed & Pad::KEY_DECIDE) {
        if (place < 0) {
            PlaySysSound(SYSSE_ERROR, 1.0f);
        } else {
            Choose(*items_[static_cast<size_t>(place)]);
        }
    }
    return true;
}

// Starts the leaving animation; the state test keeps a second call from queuing it twice. With
// cursor_ at -1 the plates leave with none singled out.
void SelectLayer::Decide() {
    if (state_ != STATE_WAITING) return;
    float delay = 0.0f;
    Item* chosen = nullptr;
    for (const auto& item : items_) {
        if (item->index == cursor_) {
            chosen = item.get();
        } else {
            MoveAfter(item->offset, delay, kLeaveOffset, kMoveFrames, kAccel);
            MoveAfter(item->alpha, delay, 0.0f, kMoveFrames, kLinear);
        }
        // The chosen plate uses up a delay step too. With three plates and the middle one chosen,
        // the others start at 0 and 8 and are gone by 23, while the chosen one waits 12 + 20 = 32
        // frames and fades over 30.
        delay += kStaggerFrames;
    }
    if (chosen) MoveAfter(chosen->alpha, delay + kChosenExtraFrames, 0.0f, kChosenFadeFrames, kLinear);
    keyCursor_ = false;
    state_ = STATE_LEAVING;
}

// Leaves state_ alone: Update advances it once no mover is moving. Outside appearing and leaving
// it merely completes the fade-in after a suspension.
void SelectLayer::Skip() {
    if (suspended_) return;
    visibility_ = 1.0f;
    if (state_ != STATE_APPEARING && state_ != STATE_LEAVING) return;
    for (const auto& item : items_) {
        item->offset.Skip();
        item->alpha.Skip();
        item->press.Skip();
    }
}

void SelectLayer::Update(float frames) {
    Layer::Update(frames);
    if (suspended_) {
        // While suspended the plates fade out, and returning here freezes both movers and state,
        // so the animation later resumes where it stood.
        visibility_ = std::max(0.0f, visibility_ - kVisibilityPerFrame * frames);
        return;
    }
    visibility_ = std::min(1.0f, visibility_ + kVisibilityPerFrame * frames);
    // Nothing advances until the fade-in is complete, about ten frames from fully hidden.
    if (visibility_ < 1.0f) return;
    switch (state_) {
        case STATE_STARTING: {
            float delay = 0.0f;
            for (const auto& item : items_) {
                MoveAfter(item->offset, delay, 0.0f, kMoveFrames, kDecel);
                MoveAfter(item->alpha, delay, 1.0f, kMoveFrames, kLinear);
                delay += kStaggerFrames;
            }
            // With no mover under way there is nothing to wait for, so the appearing state is
            // passed over.
            state_ = IsItemMoving() ? STATE_APPEARING : STATE_WAITING;
            break;
        }
        case STATE_APPEARING:
            // Checked before the movers advance below, so a movement that finishes in this call is
            // noticed in the next one.
            if (!IsItemMoving()) state_ = STATE_WAITING;
            break;
        case STATE_LEAVING:
            if (!IsItemMoving()) {
                // cursor_ is not cleared with the items, so the answer can still be read
                // afterwards.
                Clear();
                state_ = STATE_IDLE;
            }
            break;
        case STATE_WAITING:
        case STATE_IDLE:
            break;
    }
    for (const auto& item : items_) {
        item->offset.Update(frames);
        item->alpha.Update(frames);
        item->press.Update(frames);
    }
}

void SelectLayer::Render(const RenderParam& parent, int order, bool opaquePass) {
    if (state_ == STATE_IDLE || opaquePass || !IsVisible()) return;
    // Centres the 1920 by 1080 canvas on the origin and scales it to 960 by 544 before the layer's
    // own transform.
    const Matrix canvas = Matrix::Translation(-kCanvasCentreX, -kCanvasHeight / 2, 0.0f)
                              .Mul(Matrix::Scaling(0.5f, 0.5037037f, 1.0f))
                              .Mul(GetWVP(UpdateRenderParam(parent)));
    unsigned plate = 0;
    if (g_msgTex) plate = g_msgTex->GetTextureByName("select");
    // The texture is looked up again in each drawing call, but its absence is logged once per
    // layer. The texts are drawn without it.
    if (!plate && !plateMissingLogged_) {
        host::Log("SelectLayer : no sprite \"select\" in /msgtex.txa, the plates are not drawn\n");
        plateMissingLogged_ = true;
    }
    BeginMask(order, true, false);
    for (const auto& item : items_) {
        const float a = item->alpha.GetCurrentPos() * visibility_;
        if (a <= 0.0f) continue;
        // A fully pressed plate shrinks to 95 %. The scaling comes before the translation, so
        // plate and text shrink about their own centre.
        const float s = 1.0f - kPressShrink * item->press.GetCurrentPos();
        const Matrix placed =
            Matrix::Scaling(s, s, 1.0f)
                .Mul(Matrix::Translation(kCanvasCentreX,
                                         item->top + item->height / 2 + item->offset.GetCurrentPos(), 0.0f))
                .Mul(canvas);
        if (plate) {
            Primitive quad;
            quad.SetXYXY(-kPlateWidth / 2, -kPlateHeight / 2, kPlateWidth / 2, kPlateHeight / 2);
            // The sprite holds four plates one above the other, chosen by the ending mark: mark 2
            // takes v from 0.5 to 0.75. Start's limit of 3 keeps this inside the texture.
            const float v = static_cast<float>(item->mark) / 4.0f;
            quad.SetUVUV(0.0f, v, 1.0f, v + 0.25f);
            quad.SetColor(Color::ToARGB(Color(1, 1, 1, a)));
            Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, placed);
            Shaders::SetTexture2D(0, plate);
            quad.DrawSprite(Shaders::BLEND_ALPHA);
            // Draws the same quad again, added on top, to light the plate. A touch clears
            // keyCursor_, so the glow marks pad selection alone.
            if (keyCursor_ && item->index == cursor_ && state_ == STATE_WAITING) {
                quad.SetColor(Color::ToARGB(Color(kCursorGlow, kCursorGlow, kCursorGlow, a)));
                quad.DrawSprite(Shaders::BLEND_ADD);
            }
        }
        Color color = Color::FromARGB(kTextColor);
        // Multiplied rather than replaced, so the text colour's own alpha is kept while it fades
        // with its plate.
        color.a *= a;
        item->text.SetTextColor(color);
        item->text.RenderWithWVP(placed);
    }
    EndMask();
}

}  // namespace rinto
