// Layer type 6: a movie from "/movie/" + name + ".mp4". The MovieLayer kind is not part of the
// runtime yet: the loader keeps its parameters and creates no layer, saying so in the log. GL
// thread only.
#pragma once

#include <string>

#include "layers/LayerLoader.h"

namespace rinto {

class MovieLayerLoader : public LayerLoader {
public:
    // `volume` 1.0 = full.
    MovieLayerLoader(std::string path, int flags, float volume)
        : path_(std::move(path)), flags_(flags), volume_(volume) {}
    std::unique_ptr<Layer> CreateLayer(const Layer* previous) override;
    const std::string& GetPath() const { return path_; }
    int GetFlags() const { return flags_; }
    float GetVolume() const { return volume_; }

private:
    std::string path_;
    int flags_ = 0;
    float volume_ = 1.0f;
};

}  // namespace rinto
