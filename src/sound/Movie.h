// A movie from the archives, decoded by the platform's player into a texture that the movie
// layer and the movie room draw like any other. Each Update copies the newest picture into one of
// two textures of its own, so the texture being drawn is never the one being written. Its sound
// plays through the audio engine at the volume given here. GL thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/Size.h"

namespace rinto {

class Movie {
public:
    // CreateMovie(path).
    static std::unique_ptr<Movie> Create(const std::string& path);

    Movie() = default;
    virtual ~Movie() = default;
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    // The player is still preparing.
    virtual bool IsPrepare() = 0;
    // From Start until the end or Stop, also while preparing or suspended. A movie that is
    // missing or cannot be played is neither preparing nor playing.
    virtual bool IsPlaying() = 0;
    // Milliseconds played.
    virtual int64_t GetTime() = 0;
    // 0…1, as amplitude.
    virtual void SetVolume(float volume) = 0;
    virtual void Start() = 0;
    // Start again goes on from here.
    virtual void Stop() = 0;
    // Once per update: takes the player's newest picture, if there is one.
    virtual void Update() = 0;
    // The newest picture over the whole viewport, opaque; nothing before the first.
    virtual void Render() = 0;
    // Pixels of the player's newest picture; 0 x 0 before the first.
    virtual Size GetFrameSize() const = 0;
    // The 2D texture holding the newest picture (v = 0 at its top), or 0 before the first.
    virtual unsigned GetTexture() const = 0;
};

// The platform's movie for `path` ("/movie/NAME.mp4"). Never null: a path the archives do not
// hold gives a movie that has already ended.
std::unique_ptr<Movie> CreateMovie(const std::string& path);

}  // namespace rinto
