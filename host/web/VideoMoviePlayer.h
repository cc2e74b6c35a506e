// The browser's MoviePlayer: the movie's byte range handed to a video element of the page as an
// MP4, its pictures copied into the runtime's 2D texture as they come. The element keeps its own
// clock (the run's MovieClock is not used) and plays the movie's sound itself, so ReadAudio
// gives nothing and the mixer's movie volume does not apply. GL thread only.
#pragma once

#include "host/movie/MoviePlayer.h"

namespace host {

class VideoMoviePlayer final : public MoviePlayer {
public:
    VideoMoviePlayer(const Source& source, const Options& options);
    ~VideoMoviePlayer() override;
    VideoMoviePlayer(const VideoMoviePlayer&) = delete;
    VideoMoviePlayer& operator=(const VideoMoviePlayer&) = delete;

    bool IsPreparing() override;
    bool IsPlaying() override;
    int64_t GetTime() override;
    void Start() override;
    void Stop() override;
    void Suspend() override;
    void Resume() override;
    void GetVideoSize(int* size) override;
    bool UpdateTexture(float* matrix) override;
    unsigned ReadAudio(int16_t* out, unsigned frames) override;

private:
    struct State {
        bool failed = true;
        bool ready = false;
        bool ended = false;
        double timeMs = 0;
        int width = 0;
        int height = 0;
    };
    State Query() const;

    int id_ = 0;
    unsigned texture_ = 0;
    bool started_ = false;
    bool stopped_ = false;
    bool suspended_ = false;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace host
