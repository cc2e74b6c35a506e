// Fades a snapshot of the old screen out over the freshly drawn new one, evenly or along a
// mask. Owned by a scene: SetSource when leaving the old picture, Start when the new one is
// ready, Update and Render every frame after drawing. GL thread only.
#pragma once

#include <memory>

#include "graphics/MaskTexture.h"
#include "graphics/RenderTexture.h"

namespace rinto {

class Dissolver {
public:
    Dissolver();
    ~Dissolver();
    Dissolver(const Dissolver&) = delete;
    Dissolver& operator=(const Dissolver&) = delete;

    // Holds the snapshot, drawn whole until Start; restarts the clock.
    void SetSource(std::unique_ptr<RenderTexture>&& snapshot);
    // Flags as for MaskWiper; 0 frames finishes at once.
    void Start(unsigned frames, std::unique_ptr<MaskTexture>&& mask, float vague, unsigned flags);
    // An even fade; drops a previous mask.
    void Start(unsigned frames);
    // Started: until the duration has run. Not started: while a snapshot waits to be faded.
    bool IsBusy() const;
    void Update(float frames);
    // Draws the remaining part of the snapshot over the bound target.
    void Render();

    RenderTexture* GetSource() const { return source_.get(); }
    // Lets the scene drop the snapshot once the fade is over.
    void ClearSource() { source_.reset(); }

private:
    void StartClock(unsigned frames);

    float time_ = 0.0f;
    float duration_ = 1.0f;
    std::unique_ptr<RenderTexture> source_;
    std::unique_ptr<MaskTexture> mask_;
    float vague_ = 1.0f;
    unsigned flags_ = 0;
    bool started_ = false;
};

}  // namespace rinto
