// A wipe shaped by a greyscale mask: each pixel changes when the progress passes its mask value,
// with a soft edge `vague` mask units wide. GL thread only.
#pragma once

#include <memory>

#include "graphics/MaskTexture.h"
#include "graphics/Wiper.h"

namespace rinto {

class MaskWiper : public Wiper {
public:
    enum : unsigned {
        FLAG_REVERSE = 1,  // high mask values change first
        FLAG_MIRROR_X = 2,
        FLAG_MIRROR_Y = 4,
        FLAG_PIXEL_SIZE = 8,  // the mask at its own size from the top-left of the 1920 x 1080
                              // screen, its edge values beyond, instead of stretched
    };

    // A vague of 0 becomes 1/256; a negative one counts as positive.
    MaskWiper(unsigned frames, std::unique_ptr<MaskTexture>&& mask, float vague, unsigned flags);

    void Render(unsigned newTexture, unsigned oldTexture) override;

    float GetVague() const { return vague_; }
    unsigned GetFlags() const { return flags_; }

    // Shared with the mask dissolve. u_minmax for progress t: a = clamp(min + (max - min) m)
    // keeps the old picture at 1 and shows the new one at 0.
    static void CalcMinMax(float vague, unsigned flags, float t, float minmax[2]);
    // Mask texture coordinates at the left, top, right and bottom of the screen.
    static void CalcMaskUV(unsigned flags, int maskWidth, int maskHeight, float uv[4]);
    static float NormalizeVague(float vague);

private:
    std::unique_ptr<MaskTexture> mask_;
    float vague_;
    unsigned flags_;
};

}  // namespace rinto
