// Gives the transparent pixels of rendered sprites the colour of their nearest visible
// neighbours, so that linear filtering at an edge blends towards the sprite's own colour and not
// towards black (the atlas keeps straight alpha). Writes a manifest of the sprites in the order
// given, for `rinto-tool txa build --manifest`. Run by the build:
//   rinto-sprite-bleed OUTDIR MANIFEST IN.png...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/PngImage.h"

namespace {

// Pixels whose colour is still unknown take the mean of their known neighbours, one ring per
// pass; a few rings are all that filtering reaches.
void Bleed(host::PngImage& image, int rings) {
    const int w = image.width;
    const int h = image.height;
    std::vector<char> known(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < known.size(); ++i) known[i] = image.rgba[i * 4 + 3] != 0;
    for (int ring = 0; ring < rings; ++ring) {
        std::vector<char> next = known;
        std::vector<uint8_t> rgba = image.rgba;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * w + x;
                if (known[i]) continue;
                int sum[3] = {0, 0, 0};
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        const size_t j = static_cast<size_t>(ny) * w + nx;
                        if (!known[j]) continue;
                        for (int c = 0; c < 3; ++c) sum[c] += image.rgba[j * 4 + c];
                        ++count;
                    }
                }
                if (count == 0) continue;
                for (int c = 0; c < 3; ++c)
                    rgba[i * 4 + c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
                next[i] = 1;
            }
        }
        image.rgba.swap(rgba);
        known.swap(next);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: rinto-sprite-bleed OUTDIR MANIFEST IN.png...\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path out(argv[1]);
    std::error_code error;
    fs::create_directories(out, error);
    std::ofstream manifest(argv[2]);
    manifest << "# Sprites in index order, made by rinto-sprite-bleed.\n";
    for (int i = 3; i < argc; ++i) {
        host::PngImage image;
        if (!host::PngImage::Load(argv[i], &image)) return 1;
        Bleed(image, 4);
        const fs::path target = out / fs::path(argv[i]).filename();
        if (!image.Save(target.string())) return 1;
        manifest << fs::relative(target, fs::path(argv[2]).parent_path()).string() << "\n";
    }
    return manifest ? 0 : 1;
}
