// The demo's music: a gentle piece in F major at about 96 beats a minute, a two-bar intro and an
// eight-bar body that loops without a seam: pad chords over a falling bass, a bell arpeggio, a
// flute melody and a soft shaker, in a small room.
#pragma once

#include <cstddef>
#include <vector>

namespace rinto::gen {

class MusicPiece {
public:
    // The intro lasts `introFrames`, the loop `loopFrames`; the tempo follows from them, so they
    // must stand as 2 bars to 8. Interleaved stereo of introFrames + loopFrames frames, empty
    // when the lengths do not fit that form.
    static std::vector<float> Render(unsigned rate, size_t introFrames, size_t loopFrames);
};

}  // namespace rinto::gen
