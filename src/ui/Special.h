// The special stories page: per character a profile, a portrait and eight buttons the story
// unlocks through system values (three voices, two short stories, a free talk, a picture story
// and a novel chapter), behind eight character tabs. A voice plays in place with the music
// ducked to silence around it; a story or the novel leaves the page and comes back to it on the
// same character. GL thread only.
//
// Keys: up/down change the character, left/right move the cursor along the buttons, Enter
// presses the one under it, Escape or the right button goes back to the extras.
#pragma once

#include <memory>
#include <string>

#include "app/GestureRecognizer.h"
#include "app/Scene.h"
#include "app/TaskPool.h"
#include "base/Rect.h"
#include "graphics/Mover.h"
#include "sound/VoicePlayer.h"

namespace rinto {

class TXA4;

class Special : public Scene, public GestureRecognizer::Listener {
public:
    static constexpr int kCharCount = 8;
    static constexpr int kButtonCount = 8;
    static constexpr int kValueCount = 9;

    struct Button {
        bool enabled = false;
        Mover press{0};
        // Set once the button has been chosen on this visit.
        bool on = false;
    };
    struct PageInfo {
        Mover tabPress{0};
        Button buttons[kButtonCount];
    };
    struct Row {
        int values[kValueCount];
        const char* voices[3];
        int stories[2];
        const char* freeTalk;
        int pictureStory;
    };

    static const char* const _chrtbl[kCharCount];
    static const Row _table[kCharCount];

    // GetTouchItem: tab j is j, button i is kButtonBase + i.
    static constexpr int kButtonBase = 10;
    static constexpr int kBack = 100;
    enum VoiceState { VOICE_IDLE = -1, VOICE_WAITING = 0, VOICE_PLAYING = 1 };

    // `character` -1 (or one past the eight) opens character 0 and brings the page in; a
    // character opens on it at once.
    explicit Special(int character);
    ~Special() override;

    void Update(float frames) override;
    void Render() override;

    void Prepare();
    void Start();
    // The action of button `button` of the current character.
    void Decide(int button);
    void Exit();
    void StartADV(int selector);
    // Ducks the music and plays "special/" + name once it is silent.
    void StartVoice(const char* name);
    void ChangeChar(int character);
    int GetTouchItem(int x, int y) const;
    static Rect GetButtonBounds(int button);

    bool OnBegin(GestureRecognizer* recognizer, int x, int y) override;
    void OnEnd(GestureRecognizer* recognizer) override;
    void OnShowPress(GestureRecognizer* recognizer, int x, int y) override;
    void OnTap(GestureRecognizer* recognizer, int x, int y) override;
    void OnLongPress(GestureRecognizer* recognizer, int x, int y) override;
    void OnScroll(GestureRecognizer* recognizer, int x0, int y0, int x1, int y1) override;
    void OnFling(GestureRecognizer* recognizer, int vx, int vy) override;
    void OnCancel(GestureRecognizer* recognizer) override;

    TaskPool& GetTaskPool() { return pool_; }
    const TXA4* GetAtlas() const { return atlas_.get(); }
    void SetAtlas(std::unique_ptr<TXA4>&& atlas);
    int GetCurrent() const { return current_; }
    const PageInfo& GetPage(int character) const { return pages_[character]; }
    float GetPagePos() const { return page_.GetCurrentPos(); }
    float GetHangingPos() const { return hanging_.GetCurrentPos(); }
    int GetVoiceState() const { return voiceState_; }
    const std::string& GetVoicePath() const { return voicePath_; }
    const VoicePlayer& GetVoicePlayer() const { return voice_; }
    bool IsStarted() const { return started_; }
    bool IsLeaving() const { return leaving_; }

private:
    // Page mover 0 → 1 and hanging mover held, then to 1; input blocked until both are still.
    void BringIn();
    void ReadKeys();
    void Press(int target);
    void PressButton(int button);
    Mover* PressOf(int target);
    void RenderPage(const TXA4* atlas) const;

    GestureRecognizer recognizer_;
    std::unique_ptr<TXA4> atlas_;
    Mover backPress_{0};
    PageInfo pages_[kCharCount];
    Mover page_{0};
    Mover hanging_{1};
    Mover black_{0};
    Mover bands_{0};
    VoicePlayer voice_{false};
    std::string voicePath_;
    int voiceState_ = VOICE_IDLE;
    int current_ = -1;
    int target_ = -1;
    int cursor_ = 0;
    bool started_ = false;
    bool leaving_ = false;
    // Last: its tasks go first, while the scene they point at is whole.
    TaskPool pool_;
};

SceneFactory CreateSpecial(int character);

}  // namespace rinto
