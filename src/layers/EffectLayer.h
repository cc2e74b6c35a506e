// A layer that processes the layers behind it: its group hands it those layers before drawing,
// and afterwards draws only the effect and what is in front of it. GL thread only.
#pragma once

#include <vector>

#include "layers/Layer.h"

namespace rinto {

class EffectLayer : public Layer {
public:
    using Layer::Layer;

    // Renders `behind` (sorted back to front) into the effect's own texture. Called once per
    // frame by the group, after every child's PreRender.
    virtual void PrepareTexture(const RenderParam& param, const std::vector<Layer*>& behind) = 0;
};

}  // namespace rinto
