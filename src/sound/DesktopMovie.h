// The Movie of the desktop host: the host's movie player decodes into an external-image texture
// (or a plain 2D texture where the context cannot bind EGL images, or the program that samples
// them failed to build), and each new picture is copied from there into one of two frame
// textures. The sound plays as a voice of the audio engine. The host's "suspend" and "resume"
// events suspend and resume the player. GL thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/EventBus.h"
#include "host/movie/MoviePlayer.h"
#include "sound/Movie.h"

namespace rinto {

class MovieSound;

class DesktopMovie final : public Movie {
public:
    using PlayerFactory = std::function<std::unique_ptr<host::MoviePlayer>(
        const host::MoviePlayer::Source&, const host::MoviePlayer::Options&)>;

    struct Options {
        // Null: host::MoviePlayer::Create.
        PlayerFactory createPlayer;
        // Where "suspend" and "resume" come from; null: the running engine's events, none without
        // an engine.
        host::EventBus* events = nullptr;
    };

    // A path the archives do not hold is logged; the movie then ends at once.
    explicit DesktopMovie(const std::string& path);
    DesktopMovie(const std::string& path, Options options);
    ~DesktopMovie() override;

    bool IsPrepare() override;
    bool IsPlaying() override;
    int64_t GetTime() override;
    void SetVolume(float volume) override;
    void Start() override;
    void Stop() override;
    void Update() override;
    void Render() override;
    Size GetFrameSize() const override;
    unsigned GetTexture() const override;

    // The player renders into an EGL image texture (else a plain one).
    bool IsExternal() const { return external_; }
    // Pictures copied so far.
    int GetFrameCount() const { return frameCount_; }

private:
    bool AllocateFrameTextures(int width, int height);
    void CopyFrame(const float* matrix, bool sameSize);

    bool external_ = false;
    unsigned playerTexture_ = 0;
    unsigned framebuffer_ = 0;
    unsigned frameTextures_[2] = {};  // made at the first size the player knows
    int frameWidth_ = 0;              // 0 until the frame textures have storage
    int frameHeight_ = 0;
    int frameCount_ = 0;
    int current_ = 0;
    std::unique_ptr<host::MoviePlayer> player_;
    std::unique_ptr<MovieSound> sound_;
    host::EventBus* events_ = nullptr;
    host::EventBus::ListenerId suspendListener_ = 0;
    host::EventBus::ListenerId resumeListener_ = 0;
};

}  // namespace rinto
