// Shows the desktop's text-input dialog (TextInputDialog) over the running stage, one at a time,
// and feeds it: SDL's text input with the input method's composition, the editing keys, the
// clipboard, and the answers of an input script (TextInputQueue). The engine passes it every SDL
// event first and calls Frame once per tick before the stage's update, so the answer is given on
// the GL thread before the frame that sees it. GL thread only.
//
// Keys while a dialog is open: Enter confirms (not while composing), Escape cancels, Backspace and
// Delete remove one code point, Left, Right, Home and End move the caret, Ctrl+V (or Shift+Insert)
// pastes. Key releases still reach the stage, so no key stays down behind the dialog.
#pragma once

#include <vector>

#include "host/TextInputDialog.h"

union SDL_Event;

namespace host {

class Engine;
class Stage;
class Widget;

class TextInputService {
public:
    explicit TextInputService(Engine& engine);
    ~TextInputService();
    TextInputService(const TextInputService&) = delete;
    TextInputService& operator=(const TextInputService&) = delete;

    // Opens the dialog over the engine's current stage; `answer` gets the text (null when
    // cancelled) once, from Frame or HandleEvent. A handle for Dismiss, or 0 when no dialog can be
    // shown (no stage, or a dialog is open). A headless run with no answer queued or still to come
    // from its input script answers "cancelled" before Show returns, with a log line.
    int Show(const TextInputRequest& request, TextInputDialog::Answer answer);
    // Closes that dialog without an answer; a handle already answered, another one or 0 is
    // ignored.
    void Dismiss(int handle);
    // The dialog waiting for its answer, else null.
    TextInputDialog* Current();

    // Engine hooks. True when the event was the dialog's and must not reach the stage.
    bool HandleEvent(const SDL_Event& event);
    // A queued scripted answer, the caret's blink, and the removal of closed dialogs.
    void Frame();

private:
    bool HandleKey(const SDL_Event& event);
    void Close();
    void PlaceCandidates();
    void StopTextInput();

    Engine& engine_;
    Stage* stage_ = nullptr;
    TextInputDialog* dialog_ = nullptr;
    int handle_ = 0;
    int nextHandle_ = 1;
    // Hidden dialogs still in the stage's tree: an answer may come from inside a button's click,
    // where the button cannot be deleted.
    std::vector<const Widget*> closed_;
    bool textInputStarted_ = false;
};

}  // namespace host
