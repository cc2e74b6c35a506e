/*
 * Turns one byte per pixel into a mask file, and draws such bytes from a short text spec.
 * GenerateMask splits the spec at its first colon, picks a generator by the word before it and
 * fills a width x height array, top row first. BuildMaskFile takes an array of that shape, pads
 * its rows to the stride, packs them on request and puts the header in front. The two share no
 * state, so grey values from a picture go into BuildMaskFile just as generated ones do.
 */
#include "MaskWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "LZSS2Encoder.h"
#include "graphics/MaskFile.h"

namespace rinto::tool {
namespace {

// Low byte first whatever the host's byte order: a width of 480 (0x01E0) is stored as E0 01. The
// bytes are overwritten in place, so `out` must already reach past them.
void PutU16(std::vector<u8>& out, size_t at, unsigned v) {
    out[at] = u8(v);
    out[at + 1] = u8(v >> 8);
}

void PutU32(std::vector<u8>& out, size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = u8(v >> (8 * i));
}

// Strict whole-string number parsing: "12x" and "" are refused.
bool ParseNumber(const std::string& text, double* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    // strtod also accepts "inf" and "nan" and turns "1e999" into infinity; isfinite refuses all
    // three. *value is written even when the result is false.
    return end == text.c_str() + text.size() && std::isfinite(*value);
}

// Clamping comes first, so a rounding error just outside 0 ... 1 cannot wrap round in the
// narrowing to a byte. Halves round up: 0.5 gives 127.5, stored as 128.
u8 ToValue(double unit) {
    return u8(std::lround(std::clamp(unit, 0.0, 1.0) * 255.0));
}

}  // namespace

std::vector<u8> BuildMaskFile(const u8* values, unsigned width, unsigned height, bool compress) {
    const unsigned stride = MaskFile::Stride(width);
    std::vector<u8> rows(size_t(stride) * height, 0);
    for (unsigned y = 0; y < height; ++y) {
        // With a width of 20 and a stride of 32, bytes 0 to 19 are copied and 20 to 31 repeat byte
        // 19. Reading that last value is why the width must be at least 1.
        std::memcpy(rows.data() + size_t(stride) * y, values + size_t(width) * y, width);
        // The padding repeats the row's last value, which also packs well.
        std::fill(rows.begin() + ptrdiff_t(size_t(stride) * y + width),
                  rows.begin() + ptrdiff_t(size_t(stride) * (y + 1)), values[size_t(width) * y + width - 1]);
    }
    std::vector<u8> packed;
    if (compress) packed = LZSS2Encoder(MaskFile::kOffsetBits).Encode(rows.data(), rows.size());
    const std::vector<u8>& body = compress ? packed : rows;
    // The header starts as zeros, so fields that are not set below stay 0; for uncompressed rows
    // that includes the packed size at 16.
    std::vector<u8> file(MaskFile::kHeaderBytes + body.size(), 0);
    std::memcpy(file.data(), MaskFile::kSignature, sizeof(MaskFile::kSignature));
    PutU16(file, 12, width);
    PutU16(file, 14, height);
    if (compress) PutU32(file, 16, u32(packed.size()));
    std::memcpy(file.data() + MaskFile::kHeaderBytes, body.data(), body.size());
    return file;
}

bool GenerateMask(const std::string& spec, unsigned width, unsigned height, std::vector<u8>* values,
                  std::string* error) {
    const size_t colon = spec.find(':');
    // Without a colon `find` gives npos and substr takes the whole spec, so "linear" and "linear:"
    // both end up with an empty argument.
    const std::string kind = spec.substr(0, colon);
    const std::string argument = colon == std::string::npos ? "" : spec.substr(colon + 1);
    // The array is resized and zeroed before the spec is checked, so the caller's old values are
    // gone even when the result is false.
    values->assign(size_t(width) * height, 0);
    auto at = [&](unsigned x, unsigned y) -> u8& { return (*values)[size_t(y) * width + x]; };
    // Pixel centres, so that symmetric masks stay symmetric.
    auto cx = [](unsigned x) { return double(x) + 0.5; };

    if (kind == "linear") {
        double degrees = 0;
        if (!ParseNumber(argument, &degrees)) {
            *error = "linear needs an angle in degrees, as in linear:45";
            return false;
        }
        const double angle = degrees * 3.14159265358979323846 / 180.0;
        const double dx = std::cos(angle);
        const double dy = std::sin(angle);
        // The projections of the four corners bound the ramp.
        double low = 0;
        double high = 0;
        bool first = true;
        for (double x : {0.0, double(width)}) {
            for (double y : {0.0, double(height)}) {
                const double p = x * dx + y * dy;
                low = first ? p : std::min(low, p);
                high = first ? p : std::max(high, p);
                first = false;
            }
        }
        // Subtracting `low` makes any direction start at 0. At 180 degrees and a width of 480 the
        // corners project to about -480 and 0, so the leftmost pixel gets 479.5 / 480, stored as
        // 255, and the wipe runs right to left.
        const double span = high - low;
        for (unsigned y = 0; y < height; ++y) {
            for (unsigned x = 0; x < width; ++x) {
                at(x, y) = ToValue(span > 0 ? (cx(x) * dx + cx(y) * dy - low) / span : 0.0);
            }
        }
        return true;
    }
    if (kind == "radial") {
        if (!argument.empty()) {
            *error = "radial takes no argument";
            return false;
        }
        const double mx = width / 2.0;
        const double my = height / 2.0;
        // The distance from the centre to a corner of the image. Pixel centres lie a little inside
        // it, so at 480x270 the corner pixels get 254, not 255.
        const double reach = std::sqrt(mx * mx + my * my);
        for (unsigned y = 0; y < height; ++y) {
            for (unsigned x = 0; x < width; ++x) {
                at(x, y) = ToValue(std::hypot(cx(x) - mx, cx(y) - my) / reach);
            }
        }
        return true;
    }
    if (kind == "blinds") {
        double count = 0;
        if (!ParseNumber(argument, &count) || count < 1 || count > height || count != std::floor(count)) {
            *error = "blinds needs a whole number of slats from 1 to the height, as in blinds:8";
            return false;
        }
        // A slat may be a fraction of a row high, and fmod restarts the ramp at each one. With 270
        // rows and 8 slats it is 33.75 rows: row 33 gets 253 and row 34, the first of the next
        // slat, gets 6.
        const double slat = double(height) / count;
        for (unsigned y = 0; y < height; ++y) {
            const double inSlat = std::fmod(cx(y), slat) / slat;
            for (unsigned x = 0; x < width; ++x) at(x, y) = ToValue(inSlat);
        }
        return true;
    }
    if (kind == "noise") {
        double seed = 0;
        if (!ParseNumber(argument, &seed) || seed < 0 || seed > 4294967295.0 || seed != std::floor(seed)) {
            *error = "noise needs a 32-bit seed, as in noise:7";
            return false;
        }
        // The standard fixes the output of mt19937, so a seed and size give the same mask on every
        // platform; a standard distribution would not promise that. The top byte of each output is
        // used, in row order.
        std::mt19937 twister{static_cast<u32>(seed)};
        for (u8& value : *values) value = u8(twister() >> 24);
        return true;
    }
    *error = "unknown mask '" + spec + "' (linear:ANGLE, radial, blinds:N or noise:SEED)";
    return false;
}

}  // namespace rinto::tool
