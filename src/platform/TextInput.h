// The task that asks the player for a line of text through the platform's dialog (the heroine's
// names). While it lives it takes the input away from everything beneath it; the answer is handed
// to the owner's callback once, on the GL thread, and the task is removed the frame after.
//
// The dialog answers on its own thread (the platform's UI thread) through Notify with a token the
// task registered: an answer whose task is gone finds no token and is dropped, so a late answer
// never reaches freed memory. A platform that cannot show the dialog answers "cancelled" at once.
// Everything but Notify is for the GL thread.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/Task.h"
#include "platform/TextInputDialogs.h"
#include "platform/TextInputParam.h"

namespace rinto {

class TextInput : public Task {
public:
    using Token = TextInputDialogs::Token;

    // Opens the dialog through `dialogs` (null: none can be shown).
    TextInput(const TextInputParam& param, TextInputDialogs* dialogs);
    // Dismisses a dialog that has not answered; its answer, if one comes, is dropped.
    ~TextInput() override;

    // The dialog's answer: `text` is UTF-8, null when cancelled. Thread-safe. False when no task
    // holds the token (gone, or never made) or it was answered before: the answer is dropped.
    static bool Notify(Token token, const char* text);

    bool IsKilled() override { return killed_; }
    // Modal: always false.
    bool UI(bool active) override;
    // Hands an answer that has come over to the callback, outside the lock.
    void Update(float frames) override;

    Token GetToken() const { return token_; }
    // The dialog's handle; 0 when none was shown.
    int GetDialog() const { return dialog_; }

private:
    struct Answer {
        bool answered = false;
        // Empty when cancelled.
        std::optional<std::string> text;
    };

    // Guards _answers (the registry: one entry per live task) and every entry in it.
    static std::mutex _mutex;
    static std::unordered_map<Token, Answer> _answers;
    static Token _nextToken;

    std::function<void(const char*)> callback_;
    TextInputDialogs* dialogs_;
    Token token_ = 0;
    int dialog_ = 0;
    bool killed_ = false;
};

// Task factory: the dialog of the host (TextInputDialogs::Host()).
std::unique_ptr<Task> CreateTextInput(const TextInputParam& param);
std::unique_ptr<Task> CreateTextInput(const TextInputParam& param, TextInputDialogs* dialogs);

}  // namespace rinto
