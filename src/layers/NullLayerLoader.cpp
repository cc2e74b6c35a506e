#include "layers/NullLayerLoader.h"

#include "host/Log.h"
#include "layers/Layer.h"

namespace rinto {

std::unique_ptr<Layer> NullLayerLoader::CreateLayer(const Layer* /*previous*/) {
    host::Log("LayerLoader : null layers are not available; nothing is shown\n");
    return nullptr;
}

}  // namespace rinto
