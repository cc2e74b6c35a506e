// Atlas decoding: entries of a ".txa" file into BGRA pixels, as TXA4 does before each upload
// (the uploads themselves are not measured). Throughput counts decoded pixel bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "TXAWriter.h"
#include "graphics/PixelCopy.h"
#include "graphics/TXAFile.h"

namespace {

using rinto::TXAFile;
using rinto::tool::TXAWriter;

// Soft gradients with some noise and a transparent border, like UI art; `levels` limits the
// colours so that palette atlases can be made.
TXAWriter::Sprite Art(uint32_t width, uint32_t height, unsigned levels) {
    TXAWriter::Sprite sprite{"art", width, height, {}};
    // The fixed seed gives the same pixels on every run, so file sizes and times can be compared
    // between runs.
    std::mt19937 random(7);
    sprite.rgba.reserve(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned noise = random() % 3;
            // Rounds v mod 256 down to one of `levels` evenly spaced values. With 6 levels a step
            // is 255 / 5 = 51, so v = 100 gives 100 * 6 / 256 = 2 and then 102; with 256 levels
            // the value is unchanged. `levels` must be at least 2, or the step divides by zero.
            auto level = [&](unsigned v) { return uint8_t((v % 256) * levels / 256 * (255 / (levels - 1))); };
            const bool border = x < 8 || y < 8 || x >= width - 8 || y >= height - 8;
            sprite.rgba.push_back(level(x / 2 + noise));
            sprite.rgba.push_back(level(y / 3 + noise));
            sprite.rgba.push_back(level((x + y) / 4));
            // The border keeps its colour values; only its alpha is zero.
            sprite.rgba.push_back(border ? 0 : 255);
        }
    }
    return sprite;
}

void DecodeAtlas(benchmark::State& state, TXAWriter::Palette palette, bool compress) {
    // Six levels allow at most 6 * 6 * 6 = 216 RGB combinations; the direct atlases use the full
    // range.
    const TXAWriter::Sprite sprite = Art(1024, 512, palette == TXAWriter::Palette::On ? 6 : 256);
    std::vector<uint8_t> bytes;
    std::string error;
    if (!TXAWriter::Build({sprite}, {palette, compress}, &bytes, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    TXAFile file;
    file.Open(bytes.data(), uint32_t(bytes.size()));
    const TXAFile::Entry& entry = file.GetEntries().at(0);
    // Both buffers live outside the loop, so their memory can be reused from one iteration to the
    // next.
    std::vector<uint8_t> scratch;
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        if (!file.Decode(entry, scratch, pixels)) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    // `pixels` still holds the last decode, so its size is the output of one iteration. Counting
    // output rather than file bytes keeps the compressed and uncompressed rates comparable.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
    state.counters["file_bytes"] = double(bytes.size());
}

void BM_DecodeDirect(benchmark::State& state) {
    DecodeAtlas(state, TXAWriter::Palette::Off, false);
}
void BM_DecodeDirectCompressed(benchmark::State& state) {
    DecodeAtlas(state, TXAWriter::Palette::Off, true);
}
void BM_DecodePalette(benchmark::State& state) {
    DecodeAtlas(state, TXAWriter::Palette::On, false);
}
void BM_DecodePaletteCompressed(benchmark::State& state) {
    DecodeAtlas(state, TXAWriter::Palette::On, true);
}

BENCHMARK(BM_DecodeDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeDirectCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePalette)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePaletteCompressed)->Unit(benchmark::kMillisecond);

// The row filter alone, on a frame-sized picture.
void BM_DiffCopyBits(benchmark::State& state) {
    const unsigned width = 960;
    const unsigned height = 544;
    // Rows are packed, 960 * 4 = 3840 bytes each in both buffers. Filling the vectors here touches
    // their memory before timing starts.
    std::vector<uint8_t> src(size_t(width) * 4 * height, 3);
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        rinto::DiffCopyBits(dst.data(), width * 4, src.data(), width * 4, width, height);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.size()));
}
BENCHMARK(BM_DiffCopyBits)->Unit(benchmark::kMicrosecond);

}  // namespace
