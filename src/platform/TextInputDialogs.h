// Where the text-input dialog is shown: the platform's own dialog (the host's desktop dialog), or
// a test's. The dialog answers through TextInput::Notify with the token it was given, never with
// a pointer to the task. GL thread only.
#pragma once

#include <cstdint>

namespace rinto {

struct TextInputParam;

class TextInputDialogs {
public:
    using Token = int64_t;

    virtual ~TextInputDialogs() = default;
    // Opens a dialog for `param` (its callback is not used) whose answer goes to
    // TextInput::Notify(token, ...), possibly before Show returns. A handle for Dismiss, or 0
    // when no dialog can be shown.
    virtual int Show(Token token, const TextInputParam& param) = 0;
    // Closes a dialog that is still open without answering; a handle already answered or 0 is
    // ignored.
    virtual void Dismiss(int handle) = 0;

    // The host's dialogs: the running engine's text-input service; none without an engine.
    static TextInputDialogs* Host();
};

}  // namespace rinto
