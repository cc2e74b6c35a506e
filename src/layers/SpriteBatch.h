// Quads of one texture gathered on the CPU and drawn in as few calls as the colour allows: the
// animation and weather layers put tens of small sprites on the screen every frame, and one draw
// call per sprite would cost more than the pixels. GL thread only (Draw).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Color.h"
#include "base/Matrix.h"

namespace rinto {

class TXA4;

class SpriteBatch {
public:
    struct Quad {
        float left, top, right, bottom;
        float u0, v0, u1, v1;
    };

    // The quad with its corners moved by `transform` (an affine matrix, applied on the CPU) and
    // its own alpha factor on top of the colour given to Draw.
    void Add(const Matrix& transform, const Quad& quad, float alpha);
    void Clear();
    size_t GetCount() const { return alphas_.size(); }

    // Draws the quads in the order added through `wvp` with `texture` on unit 0, the colour times
    // each quad's alpha and the layer blend. One call when the filter counts as none and the
    // colour fits a vertex colour (every channel 0 ... 1); otherwise the filter program with
    // u_color, one call per distinct alpha. The caller brackets it with BeginMask ... EndMask.
    void Draw(unsigned texture, const Matrix& wvp, const Color& color, int blend, int filter,
              const Color& param) const;

    // The sprite's texture, 0 without the atlas or the name (which then draws untextured).
    static unsigned FindTexture(const TXA4* atlas, const char* name);

private:
    struct Corner {
        float x, y, u, v;
    };

    // Six corners (two triangles) per quad.
    std::vector<Corner> corners_;
    std::vector<float> alphas_;
};

}  // namespace rinto
