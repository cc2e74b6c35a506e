// The movie player the runtime drives, in place of the platform's media player: it prepares a
// movie from a byte range of an archive file on a thread of its own, delivers the newest due
// picture to the runtime's texture on the GL thread, and hands its sound, as interleaved 16-bit
// stereo at kSoundRate, to whoever pulls it (the runtime plays it as a voice of its mixer).
//
// Contract: preparing begins at construction; Start may come while preparing (playback then
// begins once prepared); IsPlaying is true from Start until the end or Stop, also while
// preparing or suspended; a movie that is missing or cannot be decoded ends neither preparing
// nor playing; GetVideoSize knows the size by the first picture UpdateTexture delivers; the
// player's time is in milliseconds and stands still while suspended or stopped.
//
// Threads: everything but ReadAudio is for the GL thread. ReadAudio may be called from the audio
// thread. Destruction releases synchronously: the decoding thread has ended when it returns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace host {

class MovieClock;

class MoviePlayer {
public:
    static constexpr unsigned kSoundRate = 48000;
    static constexpr unsigned kSoundChannels = 2;

    // Where the movie's bytes are. An empty path names no movie: the player ends at once.
    struct Source {
        std::string path;
        uint64_t offsetBytes = 0;
        uint64_t sizeBytes = 0;
    };

    struct Options {
        // The runtime's texture: GL_TEXTURE_EXTERNAL_OES when `external`, else GL_TEXTURE_2D.
        unsigned texture = 0;
        bool external = false;
        // Null: MovieClock::ForRun().
        std::shared_ptr<MovieClock> clock;
    };

    // The FFmpeg player.
    static std::unique_ptr<MoviePlayer> Create(const Source& source, const Options& options);

    virtual ~MoviePlayer() = default;

    virtual bool IsPreparing() = 0;
    virtual bool IsPlaying() = 0;
    // Milliseconds played.
    virtual int64_t GetTime() = 0;
    // Start after Stop goes on from where it stopped.
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // The application went to the background and came back.
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    // Width and height of the last picture delivered; 0 x 0 before the first.
    virtual void GetVideoSize(int* size) = 0;
    // True when a picture newer than the last one reached the texture; `matrix` (16 floats,
    // column-major) then maps texture coordinates with v = 0 at the bottom of the picture to the
    // texture's own, as a platform decoder's transform does.
    virtual bool UpdateTexture(float* matrix) = 0;
    // Copies up to `frames` frames of sound that are due to be heard next; 0 before Start, while
    // stopped or suspended, and once the sound has all been taken. Any thread.
    virtual unsigned ReadAudio(int16_t* out, unsigned frames) = 0;
};

}  // namespace host
