// A transition of the screen layer from its previous page to the new one over a number of
// frames; this base is the plain cross-fade. GL thread only.
#pragma once

namespace rinto {

class Wiper {
public:
    // 0 frames: finished from the start.
    explicit Wiper(unsigned frames);
    virtual ~Wiper();
    Wiper(const Wiper&) = delete;
    Wiper& operator=(const Wiper&) = delete;

    virtual void Skip();
    // False once the duration has run: the owner drops the wiper then.
    virtual bool Update(float frames);
    // Draws the transition over the bound target: old x (1 - t) + new x t.
    virtual void Render(unsigned newTexture, unsigned oldTexture);

    float GetTime() const { return time_; }
    float GetDuration() const { return duration_; }
    // 0 ... 1.
    float GetProgress() const { return time_ / duration_; }

protected:
    float time_ = 0.0f;
    float duration_ = 1.0f;
};

}  // namespace rinto
