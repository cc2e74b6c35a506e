// Voices: the message window's player, and the global one for system voices. Several voices
// named together ("a|b") start in the same frame, once all of them have decoded their first
// buffer. Main thread only; the streams lock themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rinto {

class VoicePlayer {
public:
    // Play flags.
    static constexpr unsigned FLAG_LIPSYNC = 1;       // keep the voice's character mask for GetMouth
    static constexpr unsigned FLAG_VOICE_SWITCH = 2;  // skip characters whose voices are switched off

    // A system player follows the system volume, any other the voice volume.
    explicit VoicePlayer(bool system);
    ~VoicePlayer();
    VoicePlayer(const VoicePlayer&) = delete;
    VoicePlayer& operator=(const VoicePlayer&) = delete;

    // Stops what plays, then starts "/voice/" + name + ".ogg" for every name of `names` (UTF-8,
    // separated by '|') from `start` seconds for `length` seconds. True when at least one voice
    // was started.
    bool Play(const std::string& names, float volume, unsigned flags);
    bool Play(const std::string& names, float volume, unsigned flags, float start, float length);
    // Voices still starting are dropped; playing ones fall silent within a frame.
    void Stop();
    void Skip() { Stop(); }
    void Reset();
    void Suspend(bool suspended);
    void Update(float frames);

    // 3 while a voice is starting, 2 while one plays, else 0.
    int GetStatus() const;
    // Milliseconds into the first voice that is not stopping, counted from the file's start.
    uint64_t GetTime() const;
    // The mouth level (0, 1, 2) of the first playing voice that moves bust-up `bustup` (0–31).
    int GetMouth(int bustup) const;

private:
    class Channel;

    const bool system_;
    bool suspended_ = false;
    float startSeconds_ = 0.0f;
    std::vector<std::unique_ptr<Channel>> channels_;
};

// The player of the system voices, created at start-up; null before.
extern std::unique_ptr<VoicePlayer> g_sysVoice;

}  // namespace rinto
