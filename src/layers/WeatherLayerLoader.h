// Layer type 7: the weather layer of a kind and an intensity (WeatherLayer::Create). GL thread
// only.
#pragma once

#include "layers/LayerLoader.h"

namespace rinto {

class WeatherLayerLoader : public LayerLoader {
public:
    WeatherLayerLoader(int kind, int intensity) : kind_(kind), intensity_(intensity) {}
    // Null, with a log line, for a kind that names no weather; the intensity is clamped.
    std::unique_ptr<Layer> CreateLayer(const Layer* previous) override;
    int GetKind() const { return kind_; }
    int GetIntensity() const { return intensity_; }

private:
    int kind_ = 0;
    int intensity_ = 0;
};

}  // namespace rinto
