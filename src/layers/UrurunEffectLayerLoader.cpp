#include "layers/UrurunEffectLayerLoader.h"

#include "host/Log.h"
#include "layers/Layer.h"

namespace rinto {

std::unique_ptr<Layer> UrurunEffectLayerLoader::CreateLayer(const Layer* /*previous*/) {
    host::Log("LayerLoader : \"ururun\" effect layers are not available; nothing is shown\n");
    return nullptr;
}

}  // namespace rinto
