// The generated test movie ("rinto-tool movie encode --gen counter"): each picture carries its
// own number as a row of bits (and in digits, for people), a red mark in the top-left corner and
// a blue one in the bottom-right, so a screenshot tells which picture is shown and whether it is
// upright; the sound is a steady tone with a short gap at every whole second, so a recording
// tells the level and the time. The drawing and the reading share the layout below.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rinto::tool {

class CounterMovie {
public:
    static constexpr int kBits = 12;
    static constexpr float kToneHz = 1000.0f;
    static constexpr float kToneAmplitude = 0.5f;
    // The tone is silent for this part of each second, starting on the second.
    static constexpr float kGapSeconds = 0.1f;

    // A part of a top-row-first RGBA image that shows one picture of the movie.
    struct View {
        const uint8_t* rgba = nullptr;
        int strideBytes = 0;
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
    };

    // Picture `index` into `rgba` (width x height x 4 bytes, row 0 at the top).
    static void DrawFrame(int index, int width, int height, uint8_t* rgba);
    // `frames` interleaved frames of the sound from frame `first` on.
    static void Tone(size_t first, size_t frames, unsigned rate, unsigned channels, float* out);

    // The number the picture shows, or -1 where the cells are neither clearly light nor dark.
    static int ReadCounter(const View& view);
    // The red mark is at the top left and the blue one at the bottom right.
    static bool IsUpright(const View& view);
};

}  // namespace rinto::tool
