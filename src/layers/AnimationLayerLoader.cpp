#include "layers/AnimationLayerLoader.h"

#include "host/Log.h"
#include "layers/Layer.h"

namespace rinto {

std::unique_ptr<Layer> AnimationLayerLoader::CreateLayer(const Layer* /*previous*/) {
    host::Log("LayerLoader : animation layers are not available; nothing is shown\n");
    return nullptr;
}

}  // namespace rinto
