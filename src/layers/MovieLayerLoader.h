// Layer type 6: a movie from "/movie/" + name + ".mp4". Nothing to wait for: the movie prepares
// itself once its layer exists. GL thread only.
#pragma once

#include <string>

#include "layers/LayerLoader.h"

namespace rinto {

class MovieLayerLoader : public LayerLoader {
public:
    // `volumeKind` is the load command's third parameter (MovieLayer::VOLUMEKIND); `volume` 1.0 = full.
    MovieLayerLoader(std::string path, int volumeKind, float volume)
        : path_(std::move(path)), volumeKind_(volumeKind), volume_(volume) {}
    // A MovieLayer, also for a path the archives do not hold: that movie ends at once, so a wait
    // for it does not hang.
    std::unique_ptr<Layer> CreateLayer(const Layer* previous) override;
    const std::string& GetPath() const { return path_; }
    int GetVolumeKind() const { return volumeKind_; }
    float GetVolume() const { return volume_; }

private:
    std::string path_;
    int volumeKind_ = 0;
    float volume_ = 1.0f;
};

}  // namespace rinto
