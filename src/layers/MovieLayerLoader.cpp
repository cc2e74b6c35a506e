#include "layers/MovieLayerLoader.h"

#include "host/Log.h"
#include "layers/Layer.h"

namespace rinto {

std::unique_ptr<Layer> MovieLayerLoader::CreateLayer(const Layer* /*previous*/) {
    host::Log("LayerLoader : movie layers are not available; %s is not shown\n", path_.c_str());
    return nullptr;
}

}  // namespace rinto
