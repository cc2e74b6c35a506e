// The demo's music, each piece a two-bar intro and an eight-bar body that loops without a seam:
// the theme, gentle, in F major (pad chords over a falling bass, a bell arpeggio, a flute melody
// and a soft shaker, in a small room), and the rain, slow and quiet, in A minor (a lone piano
// over a pad and a low bass, in a larger room); and ten more for the story's scenes and the music
// room, each a score of the same form (MusicPiece.cpp lists them by name).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace rinto::gen {

class MusicPiece {
public:
    // The intro lasts `introFrames`, the loop `loopFrames`; the tempo follows from them, so they
    // must stand as 2 bars to 8. Interleaved stereo of introFrames + loopFrames frames, empty
    // when the lengths do not fit that form.
    static std::vector<float> Render(unsigned rate, size_t introFrames, size_t loopFrames);
    // Any piece, the theme among them, by its name ("theme", "rain", "room", ...); empty for a name that is
    // none.
    static std::vector<float> RenderPiece(const std::string& name, unsigned rate, size_t introFrames,
                                          size_t loopFrames);
    static bool IsPiece(const std::string& name);
};

}  // namespace rinto::gen
