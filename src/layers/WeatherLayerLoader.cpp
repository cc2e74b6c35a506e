/*
 * Turns the stored kind and intensity into a weather layer; a null result is passed on, so the
 * caller must expect it.
 */
#include "layers/WeatherLayerLoader.h"

#include "host/Log.h"
#include "layers/WeatherLayer.h"

namespace rinto {

std::unique_ptr<Layer> WeatherLayerLoader::CreateLayer(const Layer* previous) {
    std::unique_ptr<Layer> layer = WeatherLayer::Create(kind_, intensity_, previous);
    if (!layer) host::Log("LayerLoader : no weather kind %d; nothing is shown\n", kind_);
    return layer;
}

}  // namespace rinto
