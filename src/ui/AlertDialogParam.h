// What the owner of an alert dialog asks: the message, the buttons, how the dialog may close
// and whom it tells. Filled by the caller; the dialog keeps a copy.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Color.h"

namespace rinto {

class AlertDialogParam {
public:
    // The two calls of every dialog: phase 0 when the answer is given, phase 1 once the window
    // has gone. `button` is the index of the chosen button, or kClosed.
    using Callback = std::function<void(int phase, int button)>;
    static constexpr int kClosed = -2;

    // Labels in order, each ended by a NUL character.
    void AddButton(const char* label);
    // "はい" (button 0) and "いいえ" (button 1) in place of any labels; `selected` is the one the
    // keys start on.
    void SetYesNoButton(int selected);
    // The single label "確認", selected.
    void SetConfirmButton();
    std::vector<std::string> GetButtonLabels() const;
    int GetButtonCount() const;

    Callback callback;
    // Polled once a frame while the dialog is open; true closes it with kClosed. May be empty.
    std::function<bool()> closeCondition;
    // Message markup ("@r" breaks a line).
    std::string message;
    std::string buttons;
    // Laid over the screen behind the dialog.
    Color backdrop = Color(0, 0, 0, 0.5f);
    // The button the keys start on; out of range means 0.
    int selected = 0;
    // Non-zero: the cancel key chooses the last button.
    int cancellable = 1;
};

}  // namespace rinto
