// Writes small valid files for the format fuzz targets to start from, made by the content tools'
// own writers: OUT/<Target>/<name>. They are kept to a few hundred bytes where the format allows,
// because a fuzzer's speed is set by the size of what it mutates; the game's own files would
// slow a run to a few inputs a second and add nothing the mutations do not reach.
//
//   fuzz-seed-writer OUT

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "MaskWriter.h"
#include "OggEncoder.h"
#include "SysSeWriter.h"
#include "TXAWriter.h"
#include "ToolFiles.h"
#include "fnt/FontBuilder.h"
#include "pic/BustupWriter.h"
#include "pic/PictureWriter.h"

namespace {

namespace fs = std::filesystem;
using rinto::u8;

// Opaque and translucent areas, a few colours (0: a gradient of many), so that blocks get both
// kinds of rectangles and both pixel encodings. Pixels outside the `left`, `top` corner and
// `right`, `bottom` are transparent, so that a bust-up's parts each own tiles of their own.
std::vector<u8> Picture(int width, int height, int colours, int left = 0, int top = 0, int right = 1 << 16,
                        int bottom = 1 << 16) {
    std::vector<u8> rgba(size_t(width) * height * 4);
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
            u8* p = &rgba[(size_t(y) * width + x) * 4];
            const int shade = colours > 0 ? (x + y) % colours * (255 / colours) : (x * 16 + y * 7) & 0xFF;
            p[0] = u8(shade);
            p[1] = u8(255 - shade);
            p[2] = u8(x * 8);
            p[3] = x < width / 4 ? 0 : y < height / 3 ? 128 : 255;
        }
    }
    return rgba;
}

std::vector<float> Tone(size_t frames, unsigned channels, unsigned rate) {
    std::vector<float> samples(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        for (unsigned c = 0; c < channels; ++c) {
            samples[i * channels + c] =
                0.5f * float(std::sin(6.2831853 * (440.0 + 220 * c) * double(i) / rate));
        }
    }
    return samples;
}

class Seeds {
public:
    explicit Seeds(fs::path root) : root_(std::move(root)) {}

    void Write(const std::string& target, const std::string& name, const std::vector<u8>& bytes) {
        const fs::path folder = root_ / target;
        std::error_code ignored;
        fs::create_directories(folder, ignored);
        const std::string path = (folder / name).string();
        if (bytes.empty() || rinto::tool::WriteWholeFile(path, bytes) != rinto::tool::FILE_OK) {
            std::fprintf(stderr, "fuzz-seed-writer: cannot write %s\n", path.c_str());
            ok_ = false;
        }
    }
    // A writer's refusal: the seed is missing, which the exit status says.
    void Fail(const std::string& what, const std::string& error) {
        std::fprintf(stderr, "fuzz-seed-writer: %s: %s\n", what.c_str(), error.c_str());
        ok_ = false;
    }
    bool Ok() const { return ok_; }

private:
    fs::path root_;
    bool ok_ = true;
};

void WritePictures(Seeds& seeds) {
    using rinto::tool::PictureWriter;
    std::string error;
    std::vector<u8> out;
    PictureWriter::Stats stats;
    PictureWriter::Options options;
    options.blockSize = 8;  // several cells and a shared block in a 16 x 16 picture
    if (!PictureWriter::Build(16, 16, Picture(16, 16, 3), options, &out, &stats, &error)) {
        return seeds.Fail("picture", error);
    }
    seeds.Write("PictureFileFuzz", "palette.pic", out);
    if (!PictureWriter::Build(12, 6, Picture(12, 6, 0), PictureWriter::Options(), &out, &stats, &error)) {
        return seeds.Fail("picture", error);
    }
    seeds.Write("PictureFileFuzz", "direct.pic", out);

    using rinto::tool::BustupWriter;
    BustupWriter::Input input;
    input.width = input.height = 16;
    input.blockSize = 8;
    input.body.rgba = Picture(16, 16, 0);
    BustupWriter::Expression expression;
    expression.name = "smile";
    expression.base.rgba = Picture(16, 16, 2, 0, 0, 16, 8);
    for (int k = 0; k < 3; ++k) {
        expression.eyes[k].rgba = Picture(16, 16, 3 + k, 2, 2, 7, 6);
        expression.mouths[k].rgba = Picture(16, 16, 6 + k, 9, 3, 14, 7);
    }
    input.expressions.push_back(expression);
    BustupWriter::Stats bustupStats;
    if (!BustupWriter::Build(input, &out, &bustupStats, &error)) return seeds.Fail("bust-up", error);
    seeds.Write("PictureFileFuzz", "smile.bup", out);
}

void WriteAtlases(Seeds& seeds) {
    using rinto::tool::TXAWriter;
    const std::vector<TXAWriter::Sprite> sprites = {{"dot", 3, 2, Picture(3, 2, 2)},
                                                    {"bar", 5, 4, Picture(5, 4, 3)}};
    for (const bool compress : {false, true}) {
        for (const TXAWriter::Palette palette : {TXAWriter::Palette::On, TXAWriter::Palette::Off}) {
            TXAWriter::Options options;
            options.compress = compress;
            options.palette = palette;
            std::vector<u8> out;
            std::string error;
            if (!TXAWriter::Build(sprites, options, &out, &error)) return seeds.Fail("atlas", error);
            seeds.Write("AtlasFileFuzz",
                        std::string(palette == TXAWriter::Palette::On ? "palette" : "direct") +
                            (compress ? "-lzss" : "") + ".txa",
                        out);
        }
    }
}

void WriteMasks(Seeds& seeds) {
    std::vector<u8> values;
    std::string error;
    if (!rinto::tool::GenerateMask("radial", 20, 10, &values, &error)) return seeds.Fail("mask", error);
    seeds.Write("MaskFileFuzz", "stored.msk", rinto::tool::BuildMaskFile(values.data(), 20, 10, false));
    seeds.Write("MaskFileFuzz", "lzss.msk", rinto::tool::BuildMaskFile(values.data(), 20, 10, true));
}

// The offset table alone takes 256 KiB, so font seeds cannot be small; two are enough.
void WriteFonts(Seeds& seeds) {
    using rinto::tool::FontBuilder;
    FontBuilder builder(16, 13, 3);
    for (char32_t code : {char32_t(0x41), char32_t(0x3042)}) {
        FontBuilder::Glyph glyph;
        glyph.code = code;
        glyph.bearingY = 12;
        glyph.boxWidth = 10;
        glyph.boxHeight = 12;
        glyph.advance = 12;
        glyph.coverage.resize(glyph.boxWidth * glyph.boxHeight);
        for (size_t i = 0; i < glyph.coverage.size(); ++i) glyph.coverage[i] = u8(i * 37 + code);
        std::string error;
        if (!builder.AddGlyph(glyph, &error)) return seeds.Fail("font", error);
    }
    seeds.Write("FontFuzz", "stored.fnt", builder.Build(false));
    seeds.Write("FontFuzz", "lzss.fnt", builder.Build(true));
}

void WriteSoundBank(Seeds& seeds) {
    using rinto::tool::SysSeWriter;
    std::vector<SysSeWriter::Sound> sounds;
    for (unsigned channels : {1u, 2u}) {
        const std::vector<float> tone = Tone(channels == 1 ? 100 : 45, channels, 8000);
        std::vector<int16_t> samples(tone.size());
        for (size_t i = 0; i < tone.size(); ++i) samples[i] = int16_t(tone[i] * 32767);
        sounds.push_back({channels == 1 ? "Select" : "Cancel", channels, 8000, samples});
    }
    std::vector<u8> out;
    std::string error;
    if (!SysSeWriter::Build(sounds, &out, &error)) return seeds.Fail("sound bank", error);
    seeds.Write("SystemSoundFuzz", "sysse.bin", out);
}

// StreamSoundFuzz reads a mode byte before the file: 0 plays the loop twice, 0x84 plays from
// one second on.
void WriteOggs(Seeds& seeds) {
    using rinto::tool::OggEncoder;
    struct Seed {
        const char* name;
        u8 mode;
        unsigned channels;
        unsigned rate;
        size_t frames;
        bool loop;
    };
    for (const Seed& seed :
         {Seed{"loop.ogg", 0, 1, 8000, 1600, true}, Seed{"range.ogg", 0x84, 2, 8000, 9000, false}}) {
        OggEncoder::Options options;
        options.quality = 0.0f;
        if (seed.loop) {
            options.loopStartFrame = 400;
            options.loopLengthFrames = 800;
        }
        std::vector<u8> out;
        std::string error;
        const std::vector<float> samples = Tone(seed.frames, seed.channels, seed.rate);
        if (!OggEncoder::Encode(samples.data(), seed.frames, seed.channels, seed.rate, options, &out,
                                &error)) {
            return seeds.Fail("ogg", error);
        }
        out.insert(out.begin(), seed.mode);
        seeds.Write("StreamSoundFuzz", seed.name, out);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-seed-writer OUT\n");
        return 2;
    }
    Seeds seeds{fs::path(argv[1])};
    WritePictures(seeds);
    WriteAtlases(seeds);
    WriteMasks(seeds);
    WriteFonts(seeds);
    WriteSoundBank(seeds);
    WriteOggs(seeds);
    return seeds.Ok() ? 0 : 1;
}
