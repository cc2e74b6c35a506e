// A layer that processes the layers behind it: its group hands it those layers before drawing,
// and afterwards draws only the effect and what is in front of it. GL thread only.
#pragma once

#include <vector>

#include "layers/Layer.h"

namespace rinto {

class DepthStencil;
class RenderTexture;

class EffectLayer : public Layer {
public:
    using Layer::Layer;

    // Renders `behind` (sorted back to front) into the effect's own texture. Called once per
    // frame by the group, after every child's PreRender. The bound framebuffer, viewport and
    // Layer::_targetWidth / _targetHeight are as they were afterwards.
    virtual void PrepareTexture(const RenderParam& param, const std::vector<Layer*>& behind) = 0;

    // Pixel size of the frame texture, or 960 x 540 without one (tools, tests).
    static void GetFrameSize(unsigned& width, unsigned& height);

protected:
    // What was bound before an effect drew into its own target.
    struct BoundTarget {
        int framebuffer = 0;
        int viewport[4] = {};
        unsigned targetWidth = 0;
        unsigned targetHeight = 0;
    };

    // Binds `framebuffer` with `texture` and `depthStencil` attached, the viewport and the
    // target size set to the texture's and no program current; returns what it replaced.
    static BoundTarget BeginTarget(unsigned framebuffer, const RenderTexture& texture,
                                   const DepthStencil& depthStencil);
    static void EndTarget(const BoundTarget& bound);
    // Clears colour (when `withColor`, to opaque black), depth to 1 and stencil to 0, whatever
    // write masks the last mask left.
    static void ClearTarget(bool withColor);
};

}  // namespace rinto
