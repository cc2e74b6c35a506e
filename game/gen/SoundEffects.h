// The demo's short sounds: the story's effects (played from "/se/") and the interface sounds of
// the system bank, each synthesised from a name.
#pragma once

#include <string>
#include <vector>

namespace rinto::gen {

struct Effect {
    unsigned channels = 0;
    std::vector<float> samples;  // interleaved, -1…1
};

// The story's effects: "chime", "knock", "steps", "sparkle", "wind", "clatter", and "rain", which
// loops as a whole.
// The bank's sounds: "Select", "Cursor", "Fail", "Cancel", "Menu". False for any other name.
bool RenderEffect(const std::string& name, unsigned rate, Effect* effect);

}  // namespace rinto::gen
