// PCM read from a WAV file for the sound tools, as floats in -1…1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rinto::tool {

struct WavFile {
    unsigned channels = 0;
    unsigned rate = 0;
    std::vector<float> samples;  // interleaved
    // Bytes the data chunk declares beyond the end of the file.
    size_t missingBytes = 0;

    size_t Frames() const { return channels ? samples.size() / channels : 0; }
    // Rounded and clipped; 16-bit sources come back exactly.
    std::vector<int16_t> ToS16() const;

    // Integer PCM of 8, 16, 24 or 32 bits or 32-bit float, plain or extensible. False, with
    // `error` set, for anything else or a damaged file. Parse keeps what a data chunk cut off by
    // the end of the file holds and counts the rest in `missingBytes`; Read, for the files a
    // user names, refuses such a file as cut off.
    static bool Read(const std::string& path, WavFile* out, std::string* error);
    static bool Parse(const uint8_t* data, size_t size, WavFile* out, std::string* error);
};

}  // namespace rinto::tool
