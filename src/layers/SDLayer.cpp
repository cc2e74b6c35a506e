/*
 * Plays one of four sprite sequences, each a table of durations and sprite names. Update spends
 * elapsed frames on the table and moves frame_, and Render looks up the texture named by that
 * entry. A null sprite ends a table, and the duration stored with it says whether the sequence
 * restarts (non-zero) or holds its last picture (zero). frame_ never rests on the terminator, so
 * the current name is not null.
 */
#include "layers/SDLayer.h"

#include "graphics/TXA4.h"
#include "layers/SpriteBatch.h"

namespace rinto {
namespace {

int CountFrames(const SDLayer::Frame* table) {
    int count = 0;
    while (table[count].sprite != nullptr) ++count;
    return count;
}

}  // namespace

const SDLayer::Frame SDLayer::_anime1[] = {{10, "sd_a1"}, {10, "sd_a2"}, {1, nullptr}};
// The first two entries show the same sprite, for 6 + 4 = 10 frames in total.
const SDLayer::Frame SDLayer::_anime2[] = {{6, "sd_b1"},  {4, "sd_b1"},  {40, "sd_b2"},
                                           {10, "sd_b3"}, {10, "sd_b4"}, {0, nullptr}};
const SDLayer::Frame SDLayer::_anime3[] = {
    {10, "sd_c1"}, {10, "sd_c2"}, {10, "sd_c3"}, {10, "sd_c2"}, {1, nullptr}};
const SDLayer::Frame SDLayer::_anime4[] = {{10, "sd_d1"}, {20, "sd_d2"}, {30, "sd_d3"}, {0, nullptr}};
const SDLayer::Frame* const SDLayer::_anmtbl[kAnimationCount] = {_anime1, _anime2, _anime3, _anime4};

bool SDLayer::IsLooping(int animation) {
    if (animation < 0 || animation >= kAnimationCount) return false;
    const Frame* table = _anmtbl[animation];
    return table[CountFrames(table)].frames != 0;
}

// An animation number out of range becomes 0, so later table lookups need no check. Progress
// carries over only from an SDLayer playing the same animation; any other previous layer, or null,
// starts at the first frame.
SDLayer::SDLayer(int animation, const Layer* previous)
    : AnimationLayer(previous), animation_(animation >= 0 && animation < kAnimationCount ? animation : 0) {
    auto* sd = dynamic_cast<const SDLayer*>(previous);
    if (sd != nullptr && sd->animation_ == animation_) {
        frame_ = sd->frame_;
        time_ = sd->time_;
        done_ = sd->done_;
    }
}

// Delegating with the source's own animation number makes the match above succeed, which copies
// the frame, time and done flag.
SDLayer::SDLayer(const SDLayer* source) : SDLayer(source->animation_, source) {}

std::unique_ptr<Layer> SDLayer::Clone() const {
    return std::make_unique<SDLayer>(this);
}

void SDLayer::Skip() {
    AnimationLayer::Skip();
    SetDone();
}

// Jumps to the final picture: the fourth sequence has three entries, so frame_ becomes 2. A
// looping sequence has no end and keeps its position.
void SDLayer::SetDone() {
    if (IsLooping(animation_)) return;
    frame_ = CountFrames(_anmtbl[animation_]) - 1;
    time_ = 0.0f;
    done_ = true;
}

void SDLayer::Update(float frames) {
    AnimationLayer::Update(frames);
    if (done_) return;
    const Frame* table = _anmtbl[animation_];
    time_ += frames;
    // A loop, because one long step can cross several entries. In the first sequence, 25 frames
    // from the start use 10 + 10, wrap to entry 0 and leave 5. A looping table needs a non-zero
    // duration somewhere, or this would not finish.
    while (time_ >= float(table[frame_].frames)) {
        time_ -= float(table[frame_].frames);
        if (table[frame_ + 1].sprite != nullptr) {
            ++frame_;
        } else if (table[frame_ + 1].frames != 0) {
            frame_ = 0;
        } else {
            // frame_ stays on the last entry, so that picture remains visible, and done_ makes
            // later updates return early.
            time_ = 0.0f;
            done_ = true;
            return;
        }
    }
}

const char* SDLayer::GetSpriteName() const {
    return _anmtbl[animation_][frame_].sprite;
}

void SDLayer::Render(const RenderParam& parent, int order, bool opaquePass) {
    Matrix wvp;
    // A false result leaves before EndMask, which is reached only after a successful BeginDraw.
    if (!BeginDraw(parent, order, opaquePass, true, &wvp)) return;
    SpriteBatch batch;
    batch.Add(Matrix::Identity(), {-115.0f, -144.0f, 115.0f, 144.0f, 0.0f, 0.0f, 1.0f, 1.0f}, 1.0f);
    batch.Draw(SpriteBatch::FindTexture(g_sdTex.get(), GetSpriteName()), wvp, GetColor(), GetBlend(),
               GetFilter(), GetFilterParam());
    EndMask();
}

}  // namespace rinto
