/*
 * Supplies the room's options to the general movie task and routes its end callback to
 * ViewerEnded, which is what lets the room take input again after a movie.
 */
#include "ui/MovieModeViewer.h"

#include "layers/MovieLayer.h"
#include "sound/SystemSound.h"

namespace rinto {
namespace {

MovieTask::Options RoomOptions(MovieMode* mode) {
    MovieTask::Options options;
    options.volumeKind = MovieLayer::VOLUME_MUSIC;
    options.skipSound = SYSSE_DECIDE;
    options.coverFrames = MovieMode::Viewer::kCoverFrames;
    options.fadeFrames = MovieMode::Viewer::kFadeFrames;
    options.onEnd = [mode] { mode->ViewerEnded(); };
    return options;
}

}  // namespace

MovieMode::Viewer::Viewer(MovieMode* mode, const std::string& path) : MovieTask(path, RoomOptions(mode)) {}

}  // namespace rinto
