#include "layers/WeatherLayerLoader.h"

#include "host/Log.h"
#include "layers/Layer.h"

namespace rinto {

std::unique_ptr<Layer> WeatherLayerLoader::CreateLayer(const Layer* /*previous*/) {
    host::Log("LayerLoader : weather layers are not available; nothing is shown\n");
    return nullptr;
}

}  // namespace rinto
