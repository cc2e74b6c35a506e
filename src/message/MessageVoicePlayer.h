// Hears the voices of one stored message again without showing it: the backlog hands it the
// marked-up text of an entry. Every `@v` of the text, with the `@o` volume in force at that
// point, plays in markup order through a voice player of its own, each after a pause of
// kPauseFrames (counted in frames, whatever the frame rate): the first that long after Play, each
// further one that long after the previous one has ended. The timing marks of the text (`@x`,
// `@w`, `@k`) play no part. Characters whose voices the player switched off are skipped, as in
// the message window.
//
// Main thread only, like the voice player it owns.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sound/VoicePlayer.h"

namespace rinto {

class MessageVoicePlayer {
public:
    class Layouter;

    struct Voice {
        std::string name;  // as written in the markup
        float volume = 1.0f;
    };

    static constexpr float kPauseFrames = 10.0f;

    MessageVoicePlayer();
    ~MessageVoicePlayer();
    MessageVoicePlayer(const MessageVoicePlayer&) = delete;
    MessageVoicePlayer& operator=(const MessageVoicePlayer&) = delete;

    // The voices of `text` (UTF-8 markup) in order. False when it holds none; what plays then
    // goes on. Otherwise what played stops and these voices follow.
    bool Play(const std::string& text);
    // Silence, and nothing more to come.
    void Stop();
    // A voice is starting or sounding.
    bool IsPlaying() const;
    // Once per frame.
    void Update(float frames);

    // The voices of `text`, without playing them.
    static std::vector<Voice> Extract(const std::string& text);

    const std::vector<Voice>& GetVoices() const { return voices_; }
    size_t GetNext() const { return next_; }
    bool IsActive() const { return active_; }

private:
    std::vector<Voice> voices_;
    size_t next_ = 0;
    // Frames since the player fell silent with voices left.
    float pauseFrames_ = 0.0f;
    bool active_ = false;
    VoicePlayer player_;
};

}  // namespace rinto
