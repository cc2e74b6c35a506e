/*
 * Connects text-input tasks to the dialog service of whichever engine is running, copying the
 * request's texts and limit out of the param.
 */
#include "platform/TextInputDialogs.h"

#include "host/Engine.h"
#include "platform/TextInput.h"
#include "platform/TextInputParam.h"

namespace rinto {
namespace {

// The running engine's dialog; its answer carries the token alone back to the task registry.
class HostDialogs : public TextInputDialogs {
public:
    int Show(Token token, const TextInputParam& param) override {
        host::Engine* engine = host::Engine::Current();
        // On 0 the TextInput constructor answers its own token as cancelled, so the task still
        // ends.
        if (!engine) return 0;
        host::TextInputRequest request;
        request.title = param.title;
        request.message = param.message;
        request.placeholder = param.placeholder;
        request.text = param.text;
        request.maxLength = param.maxLength;
        return engine->TextInputs().Show(request,
                                         [token](const char* text) { TextInput::Notify(token, text); });
    }
    void Dismiss(int handle) override {
        if (host::Engine* engine = host::Engine::Current()) engine->TextInputs().Dismiss(handle);
    }
};

}  // namespace

TextInputDialogs* TextInputDialogs::Host() {
    // Built on the first call and shared by every caller; it holds no state.
    static HostDialogs dialogs;
    return &dialogs;
}

}  // namespace rinto
