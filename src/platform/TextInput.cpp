#include "platform/TextInput.h"

#include <utility>

#include "host/Log.h"

namespace rinto {

std::mutex TextInput::_mutex;
std::unordered_map<TextInput::Token, TextInput::Answer> TextInput::_answers;
// Zero is never a token: it stays free to mean "none".
TextInput::Token TextInput::_nextToken = 1;

TextInput::TextInput(const TextInputParam& param, TextInputDialogs* dialogs)
    : callback_(param.callback), dialogs_(dialogs) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        token_ = _nextToken++;
        _answers.emplace(token_, Answer{});
    }
    // Outside the lock: a dialog may answer before Show returns.
    if (dialogs_) dialog_ = dialogs_->Show(token_, param);
    if (dialog_ == 0) {
        host::Log("TextInput : no text-input dialog can be shown; cancelled");
        Notify(token_, nullptr);
    }
}

TextInput::~TextInput() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _answers.erase(token_);
    }
    // The token is gone first, so whatever the dialog says while it closes is dropped.
    if (dialog_ != 0 && dialogs_) dialogs_->Dismiss(dialog_);
}

bool TextInput::Notify(Token token, const char* text) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _answers.find(token);
    if (found == _answers.end() || found->second.answered) return false;
    found->second.answered = true;
    if (text) found->second.text = text;
    return true;
}

bool TextInput::UI(bool /*active*/) {
    return false;
}

void TextInput::Update(float /*frames*/) {
    if (killed_) return;
    Answer answer;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto found = _answers.find(token_);
        if (found == _answers.end() || !found->second.answered) return;
        answer = std::move(found->second);
    }
    killed_ = true;
    if (callback_) callback_(answer.text ? answer.text->c_str() : nullptr);
}

std::unique_ptr<Task> CreateTextInput(const TextInputParam& param) {
    return CreateTextInput(param, TextInputDialogs::Host());
}

std::unique_ptr<Task> CreateTextInput(const TextInputParam& param, TextInputDialogs* dialogs) {
    return std::make_unique<TextInput>(param, dialogs);
}

}  // namespace rinto
