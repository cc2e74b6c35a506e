// The small built-in animations of layer type 4, drawn from the sprites of the effect and
// small-character atlases (g_effectTex, g_sdTex). They draw only in the translucent pass and only
// when visible, with the layer's colour, blend, filter and clip. GL thread only.
//
// One-shot kinds finish (IsDone) and then draw nothing or hold their last frame; endless kinds
// (the wisp, the film noise, the looping small characters) never finish, so whoever waits for an
// animation must bound the wait itself, and can tell beforehand with IsEndlessKind.
#pragma once

#include <memory>

#include "layers/Layer.h"

namespace rinto {

class AnimationLayer : public Layer {
public:
    enum KIND {
        KIND_HITODAMA = 0,
        KIND_SLASH_VERTICAL = 1,
        KIND_SLASH_HORIZONTAL = 2,
        KIND_SLASH_DIAGONAL = 3,
        KIND_NOISE = 4,
        KIND_KIRAKIRA = 5,
        KIND_SD_FIRST = 6,  // 6 ... 9: small-character animations 0 ... 3
        KIND_SD_LAST = 9,
    };

    // The layer of animation number `kind`, null for a number outside 0 ... 9. `previous` is the
    // layer in the slot: its properties are taken over and, when it is the same animation, its
    // progress, so that loading it again does not restart it.
    static std::unique_ptr<AnimationLayer> Create(int kind, const Layer* previous);
    // True for the kinds whose IsDone() is never true; false for one-shot and unknown kinds.
    static bool IsEndlessKind(int kind);

    void Update(float frames) override;

    // Finishes a one-shot animation where it would end (a rebuilt screen must not replay it);
    // endless kinds ignore it.
    virtual void SetDone() {}
    // Always false for endless kinds.
    virtual bool IsDone() const { return false; }
    virtual bool IsEndless() const = 0;

    // Frames since the animation started, carried over from a previous animation in the slot.
    float GetElapsed() const { return elapsed_; }

protected:
    explicit AnimationLayer(const Layer* previous);

    // True when the layer draws in this pass: then the clip and the mask are set up (the caller
    // ends with EndMask()) and `wvp` is the layer's world-view-projection.
    bool BeginDraw(const RenderParam& parent, int order, bool opaquePass, bool inclusive, Matrix* wvp);
    // Draws a quad of the effect-atlas sprite `prefix` + two-digit `first` mixed with the one of
    // `second` by `weight` (0 ... 1), in the layer's colour and blend.
    void DrawCrossFade(const char* prefix, int first, int second, float weight, const Matrix& wvp, float left,
                       float top, float right, float bottom) const;

private:
    float elapsed_ = 0.0f;
};

}  // namespace rinto
