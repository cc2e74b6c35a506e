// A layer with properties and no picture: it draws nothing, and its properties still move.
#pragma once

#include <memory>

#include "layers/Layer.h"

namespace rinto {

class NullLayer : public Layer {
public:
    explicit NullLayer(const Layer* source = nullptr) : Layer(source) {}

    void Render(const RenderParam& /*parent*/, int /*order*/, bool /*opaquePass*/) override {}
    std::unique_ptr<Layer> Clone() const override;
};

}  // namespace rinto
