// The movie room's player: the full-screen movie task with the room's settings (the music
// volume, a 20-frame cover, a 30-frame fade on a tap, the decide sound) that gives the input back
// to the room when it ends. GL thread only.
#pragma once

#include "sound/MovieTask.h"
#include "ui/MovieMode.h"

namespace rinto {

class MovieMode::Viewer : public MovieTask {
public:
    static constexpr float kCoverFrames = 20;
    static constexpr float kFadeFrames = 30;

    // Plays the movie at `path` for `mode`, which must outlive it.
    Viewer(MovieMode* mode, const std::string& path);

    // The movie and its sound fade out over kFadeFrames, then the cover lifts.
    void Cancel() { Skip(); }
};

}  // namespace rinto
