// Builds ".txa" atlases in the layout graphics/TXAFile.h reads. Shared by `rinto-tool txa`,
// the demo game's build and the tests.
#pragma once

#include <string>
#include <vector>

#include "base/Types.h"

namespace rinto::tool {

class TXAWriter {
public:
    enum class Palette { Auto, On, Off };

    struct Sprite {
        std::string name;
        u32 width = 0;
        u32 height = 0;
        // R, G, B, A bytes, top row first.
        std::vector<u8> rgba;
    };

    struct Options {
        // Auto picks palette pixels when every sprite has at most 256 colours, alpha included.
        Palette palette = Palette::Auto;
        bool compress = false;
    };

    // Sprites in index order: sprite i gets index i. False with `error` set for an empty or
    // too long name, a duplicate name, a side above 65535 or pixel bytes that do not match the
    // size, and for Palette::On when a sprite has more than 256 colours.
    static bool Build(const std::vector<Sprite>& sprites, const Options& options, std::vector<u8>* out,
                      std::string* error);

    // Distinct R, G, B, A values, counted up to 257.
    static unsigned CountColors(const Sprite& sprite);
};

}  // namespace rinto::tool
