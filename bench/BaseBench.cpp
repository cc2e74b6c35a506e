// Throughput of the foundation's algorithms, and the LZSS2 encoder's ratio.
//
// Counters: vs_zlib = CalcCRC's speed over zlib's crc32 on the same buffer; ratio = compressed
// size over input size; vs_greedy = the encoder's size over that of the encoder's greedy parse
// (the longest match at every step, found in the whole window); vs_plain = the encoder's size
// over that of a plain greedy encoder that tries only the latest occurrence of the next three
// bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "LZSS2Encoder.h"
#include "base/CRC.h"
#include "base/LZSS2.h"
#include "base/MD5.h"
#include "base/SJIS.h"
#include "base/UTF.h"

namespace {

using rinto::u32;
using rinto::u8;
using rinto::tool::LZSS2Encoder;
using Bytes = std::vector<u8>;

// Builds 64 MiB of seeded noise on the first call and returns the same buffer afterwards. Callers
// take the reference before their timing loop so that the construction is not measured.
const Bytes& NoiseBuffer() {
    static const Bytes buffer = [] {
        Bytes b(64u << 20);
        std::mt19937 random(1);
        // Each draw fills four bytes; the buffer size must stay a multiple of four or the last
        // copy would run past the end.
        for (size_t i = 0; i < b.size(); i += 4) {
            const u32 v = random();
            std::copy_n(reinterpret_cast<const u8*>(&v), 4, b.data() + i);
        }
        return b;
    }();
    return buffer;
}

// A 512 x 512 RGBA picture as the pictures and atlases store it: smooth shading, a few shapes,
// sensor-like noise and a transparent surround, each row after the first as the byte-wise
// difference from the row above.
const Bytes& Picture() {
    static const Bytes picture = [] {
        constexpr int kSize = 512;
        Bytes rgba(size_t(kSize) * kSize * 4);
        std::mt19937 random(2);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                u8* p = &rgba[(size_t(y) * kSize + x) * 4];
                const float dx = float(x - 256), dy = float(y - 300);
                // An ellipse around (256, 300), reaching about 245 pixels to the left and right
                // and 200 up and down.
                const bool body = dx * dx / 1.5f + dy * dy < 200.0f * 200.0f;
                const bool eye = (x - 200) * (x - 200) + (y - 200) * (y - 200) < 400 ||
                                 (x - 312) * (x - 312) + (y - 200) * (y - 200) < 400;
                if (!body) {
                    p[0] = p[1] = p[2] = p[3] = 0;
                    continue;
                }
                const int noise = int(random() % 5) - 2;
                const int shade =
                    180 + int(40 * std::sin(float(x) / 60.0f) + 30 * std::cos(float(y) / 45.0f));
                p[0] = u8(std::clamp(eye ? 30 + noise : shade + noise, 0, 255));
                p[1] = u8(std::clamp(eye ? 40 + noise : shade * 3 / 4 + noise, 0, 255));
                p[2] = u8(std::clamp(eye ? 90 + noise : shade / 2 + noise, 0, 255));
                p[3] = 255;
            }
        }
        Bytes stored(rgba.size());
        const size_t stride = size_t(kSize) * 4;
        std::copy_n(rgba.begin(), stride, stored.begin());
        // i - stride is the same channel of the pixel above. The subtraction wraps modulo 256, so
        // 180 below 182 is stored as 254; the first row has nothing above it and is copied as it
        // is.
        for (size_t i = stride; i < rgba.size(); ++i) stored[i] = u8(rgba[i] - rgba[i - stride]);
        return stored;
    }();
    return picture;
}

// 96 x 96 anti-aliased strokes with their three smaller levels, as the font stores a glyph.
const Bytes& Glyphs() {
    // A glyph takes 9216 + 2304 + 576 + 144 = 12240 bytes for sizes 96, 48, 24 and 12, so the
    // sixty make 734400 bytes.
    static const Bytes glyphs = [] {
        Bytes all;
        std::mt19937 random(4);
        for (int glyph = 0; glyph < 60; ++glyph) {
            struct Stroke {
                float x0, y0, x1, y1;
            };
            std::vector<Stroke> strokes;
            for (int s = 0; s < 6; ++s) {
                // Endpoints lie between 8 and 87. The braces fix the evaluation order from left to
                // right, so the same draws reach the same fields with every compiler.
                strokes.push_back({float(random() % 80 + 8), float(random() % 80 + 8),
                                   float(random() % 80 + 8), float(random() % 80 + 8)});
            }
            for (int size = 96; size >= 12; size /= 2) {
                // Every level is computed from the strokes themselves, not shrunk from the larger
                // one. scale is the width of one pixel in units of the 96 grid, for example 8 at
                // size 12.
                const float scale = 96.0f / float(size);
                for (int y = 0; y < size; ++y) {
                    for (int x = 0; x < size; ++x) {
                        float coverage = 0;
                        for (const Stroke& s : strokes) {
                            const float px = (float(x) + 0.5f) * scale, py = (float(y) + 0.5f) * scale;
                            const float vx = s.x1 - s.x0, vy = s.y1 - s.y0;
                            // The nearest point on the stroke, as a fraction from 0 at its start
                            // to 1 at its end. The small term avoids a division by zero when both
                            // ends coincide.
                            const float t = std::clamp(
                                ((px - s.x0) * vx + (py - s.y0) * vy) / (vx * vx + vy * vy + 1e-6f), 0.0f,
                                1.0f);
                            const float d = std::hypot(px - s.x0 - t * vx, py - s.y0 - t * vy);
                            // A stroke reaches 4 units to each side, with an edge one output pixel
                            // wide: at size 96 a distance of 3.5 gives 1, 4 gives 0.5 and 4.5
                            // gives 0. Taking the maximum keeps crossing strokes from adding up
                            // beyond full coverage.
                            coverage = std::max(coverage, std::clamp((4.0f - d) / scale + 0.5f, 0.0f, 1.0f));
                        }
                        all.push_back(u8(coverage * 255.0f));
                    }
                }
            }
        }
        return all;
    }();
    return glyphs;
}

// Scenario-like Shift-JIS text: kana and kanji words, punctuation, markup and line breaks.
const std::string& ShiftJISText() {
    static const std::string text = [] {
        const char* words[] = {
            "\x82\xBB\x82\xEA",
            "\x82\xCD",
            "\x82\xAA",
            "\x82\xF0",
            "\x8E\x84",
            "\x96\xB2",
            "\x8B\xF3",
            "\x82\xBE\x82\xC1\x82\xBD",
            "\x81\x41",
            "\x81\x42",
            "\x81\x75",
            "\x81\x76",
            "\x83\x4C\x83\x83\x83\x89",
            "\x90\xE6\x90\xB6",
            "\x8A\x77\x8D\x5A",
            "\x8D\xA1\x93\xFA",
            "\x82\xC6",
            "\x82\xC5",
            "@k",
            "\n",
            "\x93\x72\x92\x86",
            "\x82\xA9\x82\xC8",
            "\x8C\xA9\x82\xE9",
            "\x8A\xB4\x82\xB6\x82\xE9",
        };
        std::mt19937 random(5);
        // Whole words are appended until the text reaches 4 MiB, so it may run slightly over but
        // never ends inside a character.
        std::string s;
        while (s.size() < (4u << 20)) s += words[random() % (sizeof(words) / sizeof(words[0]))];
        return s;
    }();
    return text;
}

const Bytes& TextBytes() {
    // Only the first 1 MiB. The cut can split a two-byte character, which does not matter because
    // the compressor works on bytes.
    static const Bytes bytes(ShiftJISText().begin(), ShiftJISText().begin() + (1u << 20));
    return bytes;
}

const std::string& UTF8Text() {
    // Made from the same Shift-JIS text, so both conversion directions work on the same content.
    static const std::string text = rinto::UTF::ToUTF8(rinto::SJIS::ToUTF16(ShiftJISText()));
    return text;
}

// The size a plain greedy encoder reaches: one hash probe per position, the match taken
// whenever it is at least three bytes long.
size_t PlainGreedySize(const Bytes& data, u32 offsetBits) {
    const size_t maxDistance = rinto::LZSS2::MaxDistance(offsetBits);
    const size_t maxMatch = rinto::LZSS2::MaxMatch(offsetBits);
    std::vector<int64_t> latest(1 << 16, -1);
    // Maps three bytes to one of 65536 slots and needs i + 3 <= data.size(). Different triples may
    // share a slot; that can lose a match but never invents one, since the bytes are compared
    // afterwards.
    auto hash = [&](size_t i) {
        return ((data[i] | data[i + 1] << 8 | data[i + 2] << 16) * 2654435761u) >> 16;
    };
    size_t items = 0, bytes = 0;
    for (size_t i = 0; i < data.size();) {
        size_t length = 0;
        if (i + 3 <= data.size()) {
            const u32 h = hash(i);
            const int64_t c = latest[h];
            // The old entry is read before this position replaces it; otherwise every position
            // would find itself.
            latest[h] = int64_t(i);
            if (c >= 0 && i - size_t(c) <= maxDistance) {
                // The limit stops the comparison at the end of the data. The source may overlap
                // the bytes being coded, so a run of one byte can match from one place back.
                const size_t limit = std::min(maxMatch, data.size() - i);
                while (length < limit && data[size_t(c) + length] == data[i + length]) ++length;
            }
        }
        ++items;
        // A match counts as two bytes and a literal as one, plus a flag bit for each item. Ten
        // equal bytes become a literal and a match of nine, if the format allows that length: 1 +
        // 2 bytes and one byte of flags, 4 in all.
        if (length >= 3) {
            bytes += 2;
            // Positions covered by the match go into the table too, so later data can match them;
            // i itself was entered above.
            for (size_t k = 1; k < length && i + k + 3 <= data.size(); ++k)
                latest[hash(i + k)] = int64_t(i + k);
            i += length;
        } else {
            bytes += 1;
            i += 1;
        }
    }
    return bytes + (items + 7) / 8;
}

void BM_CalcCRC(benchmark::State& state) {
    const Bytes& buffer = NoiseBuffer();
    for (auto _ : state) benchmark::DoNotOptimize(rinto::CalcCRC(buffer.data(), u32(buffer.size()), 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}
BENCHMARK(BM_CalcCRC)->Unit(benchmark::kMillisecond);

void BM_ZlibCRC32(benchmark::State& state) {
    const Bytes& buffer = NoiseBuffer();
    for (auto _ : state) benchmark::DoNotOptimize(crc32(0, buffer.data(), uInt(buffer.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}
BENCHMARK(BM_ZlibCRC32)->Unit(benchmark::kMillisecond);

// Both on the same buffer in every iteration, so the ratio does not depend on the machine's
// state between two separate runs.
void BM_CRCVersusZlib(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const Bytes& buffer = NoiseBuffer();
    double ours = 0, zlib = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const u32 a = rinto::CalcCRC(buffer.data(), u32(buffer.size()), 0);
        const auto t1 = Clock::now();
        const u32 b = u32(crc32(0, buffer.data(), uInt(buffer.size())));
        const auto t2 = Clock::now();
        if (a != b) state.SkipWithError("CRC differs from zlib");
        ours += std::chrono::duration<double>(t1 - t0).count();
        zlib += std::chrono::duration<double>(t2 - t1).count();
    }
    // Both times cover the same bytes, so 20 ms for zlib against 10 ms for CalcCRC gives 2; above
    // 1 CalcCRC is the faster.
    state.counters["vs_zlib"] = zlib / ours;
}
BENCHMARK(BM_CRCVersusZlib)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MD5(benchmark::State& state) {
    const Bytes& buffer = NoiseBuffer();
    const u32 size = 16u << 20;
    for (auto _ : state) {
        // A fresh state in every iteration, so each one measures a complete digest of the first 16
        // MiB of the noise.
        rinto::MD5State md5;
        rinto::md5_init(&md5);
        rinto::md5_append(&md5, buffer.data(), size);
        u8 digest[16];
        rinto::md5_finish(&md5, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}
BENCHMARK(BM_MD5)->Unit(benchmark::kMillisecond);

struct Sample {
    const char* name;
    // A function rather than the data itself, so a sample is built when a benchmark first asks for
    // it and not at program start.
    const Bytes& (*data)();
    // Passed to the encoder and the decoder alike; the two must agree on it.
    u32 offsetBits;
};

// The benchmarks pick an entry by index through DenseRange(0, 2); a further sample needs both
// ranges extended.
const Sample kSamples[] = {
    {"picture", Picture, 12},
    {"text", TextBytes, 12},
    {"glyphs", Glyphs, 10},
};

void BM_LZSS2Decode(benchmark::State& state) {
    const Sample& sample = kSamples[state.range(0)];
    const Bytes& data = sample.data();
    const Bytes compressed = LZSS2Encoder(sample.offsetBits).Encode(data.data(), data.size());
    Bytes out(data.size());
    for (auto _ : state) {
        const u32 n = rinto::LZSS2::Decode(out.data(), u32(out.size()), compressed.data(),
                                           u32(compressed.size()), sample.offsetBits);
        if (n != data.size()) state.SkipWithError("short output");
        benchmark::DoNotOptimize(out.data());
    }
    // The full comparison stays outside the timing and covers the output of the last iteration;
    // inside the loop only the length is checked.
    if (out != data) state.SkipWithError("output differs");
    state.SetLabel(sample.name);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_LZSS2Decode)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_LZSS2Encode(benchmark::State& state) {
    const Sample& sample = kSamples[state.range(0)];
    const Bytes& data = sample.data();
    LZSS2Encoder encoder(sample.offsetBits);
    size_t size = 0;
    for (auto _ : state) {
        size = encoder.Encode(data.data(), data.size()).size();
        benchmark::DoNotOptimize(size);
    }
    const size_t greedy =
        LZSS2Encoder(sample.offsetBits, LZSS2Encoder::Parse::Greedy).Encode(data.data(), data.size()).size();
    state.SetLabel(sample.name);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    // `size` is left from the last iteration. In all three counters lower is better, and below 1
    // in the last two means a smaller result than the reference encoder's.
    state.counters["ratio"] = double(size) / double(data.size());
    state.counters["vs_greedy"] = double(size) / double(greedy);
    state.counters["vs_plain"] = double(size) / double(PlainGreedySize(data, sample.offsetBits));
}
BENCHMARK(BM_LZSS2Encode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_UTF8ToShiftJIS(benchmark::State& state) {
    const std::string& text = UTF8Text();
    for (auto _ : state) benchmark::DoNotOptimize(rinto::SJIS::FromUTF16(rinto::UTF::ToUTF16(text)));
    // Counts input bytes, UTF-8 here but Shift-JIS in the opposite direction, so the two rates are
    // not in the same unit of text. The intermediate UTF-16 string is part of the cost in both.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_UTF8ToShiftJIS)->Unit(benchmark::kMillisecond);

void BM_ShiftJISToUTF8(benchmark::State& state) {
    const std::string& text = ShiftJISText();
    for (auto _ : state) benchmark::DoNotOptimize(rinto::UTF::ToUTF8(rinto::SJIS::ToUTF16(text)));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ShiftJISToUTF8)->Unit(benchmark::kMillisecond);

}  // namespace
