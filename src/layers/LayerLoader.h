// Turns the scenario's layer type and eight parameters into a loader that may first wait for a
// file to arrive through the file cache and then builds the layer. The adventure scene polls
// its loaders once per frame and replaces a layer only once its loader is done, so a picture
// change never stalls a frame. GL thread only.
//
// Layer types, stored in saved layer records:
//   0 null, 1 tile (width, height, colour code), 2 picture (picture table index),
//   3 bust-up (bust-up table index), 4 animation (number), 5 blur effect,
//   6 movie (movie table index, volume in thousandths, flags), 7 weather (kind, intensity),
//   8 wavering ("ururun") effect (kind).
#pragma once

#include <memory>

namespace rinto {

class Layer;
class Script;

class LayerLoader {
public:
    LayerLoader() = default;
    virtual ~LayerLoader() = default;
    LayerLoader(const LayerLoader&) = delete;
    LayerLoader& operator=(const LayerLoader&) = delete;

    // True while the file is still on its way. Once false it stays false.
    virtual bool IsLoading() { return false; }
    // The new layer, taking over the properties and state of `previous` (the slot's current
    // layer, or null). Null, with a log line, when the file could not be had.
    virtual std::unique_ptr<Layer> CreateLayer(const Layer* previous) = 0;
};

// Null for an unknown type, a null `args`, or a table index the script does not have (a null
// script has no tables). File-backed loaders start their read at once.
std::unique_ptr<LayerLoader> CreateLayerLoader(const Script* script, int type, const int* args);

}  // namespace rinto
