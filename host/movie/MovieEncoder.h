// Writes an MP4 movie for the content tools: H.264 pictures and AAC-LC sound, with the index at
// the front of the file so that a player can start before it has read the rest. The same input
// always gives the same bytes: one encoding thread and no version or time stamps in the file.
// One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace host {

class MovieEncoder {
public:
    struct Options {
        int width = 0;   // even
        int height = 0;  // even
        int framesPerSecond = 30;
        // 0: a movie without sound.
        unsigned soundChannels = 0;  // 1 or 2
        unsigned soundRate = 0;
        // x264's constant rate factor: 0 lossless … 51; 23 is its default.
        int quality = 23;
    };

    MovieEncoder();
    ~MovieEncoder();
    MovieEncoder(const MovieEncoder&) = delete;
    MovieEncoder& operator=(const MovieEncoder&) = delete;

    // False, with `error` set, for bad options, a missing encoder or a file that cannot be made.
    bool Open(const std::string& path, const Options& options, std::string* error);
    // One picture of width x height, 4 bytes a pixel (R G B A), row 0 at the top.
    bool AddFrame(const uint8_t* rgba, std::string* error);
    // `frames` interleaved frames in -1…1 at the rate and channel count of the options. Sound and
    // pictures may come in any order; the file interleaves them by time.
    bool AddSound(const float* samples, size_t frames, std::string* error);
    // Drains the encoders and writes the index; the file is complete only after this.
    bool Finish(std::string* error);

    // Names of the encoders used, for the tool's messages.
    static const char* VideoEncoderName();
    static const char* SoundEncoderName();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace host
