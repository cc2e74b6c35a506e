// The demo's music, each piece a two-bar intro and an eight-bar body that loops without a seam:
// the theme, gentle, in F major (pad chords over a falling bass, a bell arpeggio, a flute melody
// and a soft shaker, in a small room), and the rain, slow and quiet, in A minor (a lone piano
// over a pad and a low bass, in a larger room).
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
    // The rain, on the same terms.
    static std::vector<float> RenderRain(unsigned rate, size_t introFrames, size_t loopFrames);
};

}  // namespace rinto::gen
