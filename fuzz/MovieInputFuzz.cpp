// Movies are downloaded: any bytes, read through the player's own I/O from a range inside a
// larger file as an archive holds them, must open or be refused cleanly and decode to their end
// without reading outside the range or the buffers.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/Log.h"
#include "host/movie/MovieDecoder.h"
#include "host/movie/MovieInput.h"

namespace {

// Bytes before and after the movie, which the decoder must never see.
constexpr size_t kBefore = 100;
constexpr size_t kAfter = 37;
// Enough to walk a small movie to its end, few enough to keep each run short.
constexpr int kMaxPictures = 120;
constexpr int kMaxSoundReads = 400;

void Quiet(const char*, void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (host::SetLogSink(Quiet, nullptr), true);
    (void)quiet;
    std::vector<uint8_t> file(kBefore, 0xA5);
    file.insert(file.end(), data, data + size);
    file.insert(file.end(), kAfter, 0x5A);
    FILE* stream = fmemopen(file.data(), file.size(), "rb");
    if (!stream) return 0;
    host::MovieDecoder decoder;
    std::string error;
    if (!decoder.Open(host::MovieInput::Adopt(stream, kBefore, size), &error)) return 0;
    host::MovieFrame frame;
    std::vector<int16_t> sound;
    for (int i = 0; i < kMaxPictures && decoder.ReadFrame(&frame, &sound); ++i) {
        if (frame.rgba.size() != size_t(frame.width) * size_t(frame.height) * 4) __builtin_trap();
        sound.clear();
    }
    for (int i = 0; i < kMaxSoundReads && decoder.ReadSound(&sound); ++i) sound.clear();
    return 0;
}
