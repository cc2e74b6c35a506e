// RGBA8 pictures in memory, read from and written to PNG files. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct PngImage {
    int width = 0;
    int height = 0;
    // Row 0 is the top; 4 bytes per pixel, R G B A.
    std::vector<uint8_t> rgba;

    // False with a log line for a missing or broken file; `image` is left empty then.
    static bool Load(const std::string& path, PngImage* image);
    static bool Decode(const uint8_t* bytes, size_t size, PngImage* image);
    // False with a log line when the file cannot be written.
    bool Save(const std::string& path) const;
};

}  // namespace host
