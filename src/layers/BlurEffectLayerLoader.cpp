#include "layers/BlurEffectLayerLoader.h"

#include "host/Log.h"
#include "layers/Layer.h"

namespace rinto {

std::unique_ptr<Layer> BlurEffectLayerLoader::CreateLayer(const Layer* /*previous*/) {
    host::Log("LayerLoader : blur effect layers are not available; nothing is shown\n");
    return nullptr;
}

}  // namespace rinto
