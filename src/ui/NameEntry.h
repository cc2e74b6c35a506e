// The name entry: the heroine's family and given names in large type over the screen's picture,
// each tapped to be changed through the platform's text-input dialog, a button that puts both
// back to the defaults, one that keeps them (written to the save file when they changed) and one
// that leaves without keeping them. It slides in from the right over the title. Its pictures are
// "/name.txa". GL thread only.
//
// A name is taken only with 1 to kMaxNameLength characters that the system font can draw and not
// all of them spaces: anything else keeps the old name and plays the error sound, so the story
// never shows a name it cannot draw and no name is too long for the save file.
//
// Keys: up/down (or left/right) move a cursor over the two names and the three buttons, Enter
// chooses, Escape (or the right button) leaves without keeping.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GestureRecognizer.h"
#include "app/Task.h"
#include "app/TaskPool.h"
#include "base/Point.h"
#include "base/Rect.h"
#include "graphics/Mover.h"
#include "graphics/Text.h"
#include "platform/TextInputParam.h"

namespace rinto {

class TXA4;

class NameEntry : public Task, public GestureRecognizer::Listener {
public:
    class First;

    enum BUTTON {
        BUTTON_DECIDE = 0,
        BUTTON_INIT = 1,
        BUTTON_BACK = 2,
        BUTTON_FAMILY_NAME = 3,
        BUTTON_GIVEN_NAME = 4,
        BUTTON_COUNT = 5,
    };

    struct BtnInfo {
        // Null: the button has no picture of its own (a name field).
        const char* sprite;
        const char* flash;
        Rect rect;
        // The point of the rectangle (0 ... 1 of its size) a press zooms about.
        Point pivot;
    };
    static const BtnInfo _btnInfos[BUTTON_COUNT];

    static constexpr int kMaxNameLength = 4;
    static constexpr float kOpenRate = 0.1f;
    static constexpr float kPressRate = 0.2f;
    // The system voice of keeping the names.
    static constexpr int kDecideVoice = 5;

    // How the dialog of a name is made; the platform's (CreateTextInput) when empty.
    using TextInputFactory = std::function<std::unique_ptr<Task>(const TextInputParam&)>;

    // `callback` gets 0 when the screen starts closing and 1 once it has gone. The names start
    // as the save data's.
    explicit NameEntry(std::function<void(int)> callback, TextInputFactory textInput = {});
    ~NameEntry() override;

    bool IsKilled() override { return killed_; }
    void Prepare() override;
    // Modal: always false. The own pool (dialogs, steps) goes first; the screen's gestures and
    // keys only when it leaves the input free.
    bool UI(bool active) override;
    void Update(float frames) override;
    void Render() override;

    bool OnBegin(GestureRecognizer* recognizer, int x, int y) override;
    void OnEnd(GestureRecognizer* recognizer) override;
    void OnShowPress(GestureRecognizer* recognizer, int x, int y) override;
    void OnTap(GestureRecognizer* recognizer, int x, int y) override;
    void OnLongPress(GestureRecognizer* recognizer, int x, int y) override;
    void OnScroll(GestureRecognizer* recognizer, int x0, int y0, int x1, int y1) override;
    void OnFling(GestureRecognizer* recognizer, int vx, int vy) override;
    void OnCancel(GestureRecognizer* recognizer) override;

    // Called by First: the pictures, then the opening.
    void SetAtlas(std::unique_ptr<TXA4>&& atlas);
    void Start();
    // Called by First when the pictures never come: the error sound, and the screen is gone.
    void Fail();
    // What button `index` does, after its flash and sound.
    void Decide(int index);
    // Keeps the names: writes them when either changed, then closes.
    void CloseWithSave();
    void Close();
    // Opens the dialog for name `index` (0 family, 1 given).
    void TextInput(int index);

    // The button under a point, or -1.
    static int GetTouchButton(int x, int y);
    // Whether `name` (UTF-8) can be a name; see above.
    static bool IsValidName(const std::string& name);

    const std::string& GetName(int index) const { return names_[index]; }
    float GetOpening() const { return opening_; }
    int GetPressed() const { return pressed_; }
    // The keys' cursor (a button).
    int GetCursor() const { return cursor_; }
    float GetPress(int button) const { return buttons_[static_cast<size_t>(button)].press.GetCurrentPos(); }
    TaskPool& GetTaskPool() { return pool_; }
    const TXA4* GetAtlas() const { return atlas_.get(); }

private:
    struct Button {
        const BtnInfo* info = nullptr;
        // 0 at rest, 1 pressed.
        Mover press;
    };

    // The answer of the dialog of name `index`: null when cancelled.
    void TakeName(int index, const char* text);
    void SetNameText(int index);
    void ReadKeys();
    void Release();
    // Runs `action` once in a step of its own that takes the input away for that frame.
    void Then(std::function<void()> action);

    std::function<void(int)> callback_;
    TextInputFactory textInput_;
    GestureRecognizer recognizer_;
    std::unique_ptr<TXA4> atlas_;
    std::string names_[2];
    Text texts_[2];
    std::vector<Button> buttons_;
    int pressed_ = -1;
    // The keys' cursor, a button; drawn once a key moved it.
    int cursor_ = BUTTON_FAMILY_NAME;
    bool keysUsed_ = false;
    float opening_ = 0;
    bool closing_ = false;
    bool killed_ = false;
    // Last: its tasks (dialogs holding callbacks into this screen) go first.
    TaskPool pool_;
};

// Task factory (see NameEntry).
std::unique_ptr<Task> CreateNameEntry(std::function<void(int)> callback);

}  // namespace rinto
