// A movie played full screen over the scene, for the opening movie and the movie room: a black
// cover fades in, the movie plays, and when it ends the cover fades out again and the task ends.
// A tap, Enter or Escape skips: the picture and the sound fade out together first. The task
// takes all input while it runs. GL thread only, like every task.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/Task.h"
#include "graphics/Mover.h"

namespace rinto {

class Movie;

class MovieTask : public Task {
public:
    struct Options {
        // Which configured volume scales the sound (MovieLayer::VOLUMEKIND), and by how much.
        int volumeKind = 1;
        float volume = 1.0f;
        bool skippable = true;
        // The system sound a skip plays; null for none.
        const char* skipSound = nullptr;
        float coverFrames = 20;
        float fadeFrames = 30;
        // Called once, in the update in which the task reports itself killed.
        std::function<void()> onEnd;
    };

    // CreateMovie(path); a path the archives do not hold shows only the cover.
    MovieTask(const std::string& path, Options options);
    MovieTask(std::shared_ptr<Movie> movie, Options options);
    ~MovieTask() override;

    bool IsKilled() override { return state_ == STATE_DONE; }
    // Never lets input through to the tasks beneath.
    bool UI(bool active) override;
    void Update(float frames) override;
    // Draws in the 1920 x 1080 logical screen, y down.
    void Render() override;

    // What a tap does while the movie plays: fade it out and end.
    void Skip();
    bool IsPlayingMovie() const { return state_ == STATE_PLAYING; }

private:
    enum STATE { STATE_COVERING, STATE_PLAYING, STATE_FADING, STATE_UNCOVERING, STATE_DONE };

    void Uncover();

    Options options_;
    std::shared_ptr<Movie> movie_;
    STATE state_ = STATE_COVERING;
    Mover cover_;    // opacity of the black cover
    Mover fade_{1};  // opacity and volume factor of the movie
};

// Task factory for a full-screen movie.
std::unique_ptr<Task> CreateMovieTask(const std::string& path, MovieTask::Options options);

}  // namespace rinto
