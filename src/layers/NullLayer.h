// An empty placeholder: holds properties, draws nothing.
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
