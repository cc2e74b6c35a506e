// Background music: one piece at a time, cross-fading to the next, ducked while voices speak.
// Main thread only; the streams lock themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/Mover.h"

namespace rinto {

class StreamSound;

class BGMPlayer {
public:
    // GetStatus bits.
    static constexpr int STATUS_STARTING = 1;
    static constexpr int STATUS_PRESENT = 2;
    static constexpr int STATUS_VOLUME_MOVING = 4;

    BGMPlayer();
    ~BGMPlayer();
    BGMPlayer(const BGMPlayer&) = delete;
    BGMPlayer& operator=(const BGMPlayer&) = delete;

    // Plays music `music` of the scenario's table `loops` times (0 = for ever), fading in to
    // `volume` over `frames` while what played fades out. 1 when a piece was started; when the
    // piece already plays only its volume moves and 0 is returned; with no such piece, what
    // Stop returned.
    int Play(int music, int loops, float volume, int frames);
    // Fades out over max(frames, 4) frames; pieces still starting end at once. Whether anything
    // was ended or began to fade.
    bool Stop(int frames);
    void SetVolume(float volume, int frames);
    // The ducking target, 0…1; the factor moves there by 0.04 per frame.
    void Mute(float factor);
    // The next Update counts its frames this many times over (fast-forward); then 1 again.
    void SetStep(float step);
    void Skip();
    void Update(float frames);

    // Of the first piece that is not fading out; 0 without one.
    int GetStatus() const;
    uint64_t GetTime() const;  // milliseconds
    int GetLoops() const;
    // The music number of the piece that is not fading out and the volume it is going to;
    // false without one.
    bool GetPlaying(int& music, float& volume) const;

private:
    struct Channel;

    const Channel* Current() const;

    std::vector<std::unique_ptr<Channel>> channels_;
    float ducking_ = 1.0f;
    float duckingTarget_ = 1.0f;
    float step_ = 1.0f;
};

// The music player, created at start-up; null before.
extern std::unique_ptr<BGMPlayer> g_bgmPlayer;

}  // namespace rinto
