/*
 * Runs one text-input dialog at a time on the current stage, connecting it to SDL's text events
 * and keys or to scripted answers. Show adds the dialog to the stage's root and returns a handle,
 * with 0 meaning that none was opened. HandleEvent feeds the open dialog, while Frame applies a
 * scripted answer or advances the blink. Closing only hides the dialog and queues it in closed_;
 * the next Frame takes it out of the tree.
 */
#include "host/TextInputService.h"

#include <SDL.h>

#include <memory>
#include <utility>

#include "host/Engine.h"
#include "host/Log.h"
#include "host/Stage.h"
#include "host/Surface.h"

namespace host {

TextInputService::TextInputService(Engine& engine) : engine_(engine) {}

TextInputService::~TextInputService() {
    StopTextInput();
}

int TextInputService::Show(const TextInputRequest& request, TextInputDialog::Answer answer) {
    Stage* stage = engine_.CurrentStage();
    if (!stage) {
        Log("text input : no stage to show the dialog on");
        return 0;
    }
    if (Current()) {
        Log("text input : a dialog is open already");
        return 0;
    }
    stage_ = stage;
    const int handle = nextHandle_++;
    auto dialog =
        std::make_unique<TextInputDialog>(request, stage->DesignWidth(), stage->DesignHeight(),
                                          [this, handle, answer = std::move(answer)](const char* text) {
                                              // The handle check keeps a late answer from closing
                                              // a newer dialog. Closing comes before the caller's
                                              // answer, so that answer may itself call Show.
                                              if (handle == handle_) Close();
                                              if (answer) answer(text);
                                          });
    dialog_ = stage->Root().AddChild(std::move(dialog));
    // Set before the headless cancel below, whose callback compares the handle. In that case the
    // answer has already run by the time Show returns.
    handle_ = handle;
    if (engine_.Options().headless) {
        if (!engine_.TextAnswersAhead()) {
            Log("text input : no answer scripted; the dialog \"%s\" is cancelled", request.title.c_str());
            dialog_->Cancel();
        }
    } else if (engine_.View()) {
        SDL_StartTextInput();
        textInputStarted_ = true;
        PlaceCandidates();
    }
    return handle;
}

void TextInputService::Dismiss(int handle) {
    // Zero also marks that no dialog is open, so it is ruled out first; a handle from an earlier
    // dialog is ignored. Closing this way does not call the answer.
    if (handle == 0 || handle != handle_) return;
    Close();
}

TextInputDialog* TextInputService::Current() {
    // A dialog on a stage that has gone went with it.
    if (dialog_ && stage_ != engine_.CurrentStage()) {
        // The pointers are dropped without being followed, since their widgets belonged to the
        // other stage.
        dialog_ = nullptr;
        handle_ = 0;
        closed_.clear();
        StopTextInput();
    }
    return dialog_;
}

void TextInputService::Close() {
    if (!dialog_) return;
    dialog_->SetVisible(false);
    // Removal waits for Frame because Close can run inside the dialog's own callback, with its
    // methods still on the call stack.
    closed_.push_back(dialog_);
    dialog_ = nullptr;
    handle_ = 0;
    StopTextInput();
}

void TextInputService::StopTextInput() {
    // The flag makes repeated calls harmless and leaves SDL's text input alone unless Show started
    // it.
    if (!textInputStarted_) return;
    SDL_StopTextInput();
    textInputStarted_ = false;
}

void TextInputService::Frame() {
    TextInputDialog* dialog = Current();
    // The closed dialogs are children of stage_, so they are removed only while it is the current
    // stage; otherwise the list is just forgotten.
    if (stage_ && stage_ == engine_.CurrentStage()) {
        for (const Widget* closed : closed_) stage_->Root().RemoveChild(closed);
    }
    closed_.clear();
    // Returning here leaves scripted answers in the queue until a dialog is open.
    if (!dialog) return;
    TextInputQueue::Answer scripted;
    if (engine_.TextInput().Take(&scripted)) {
        if (scripted.cancelled) {
            dialog->Cancel();
        } else {
            // As if typed into the empty field and confirmed: the field's limit applies.
            dialog->SetText(scripted.text);
            // SetText has ended any composition, so Confirm is not refused on that account.
            dialog->Confirm();
        }
        return;
    }
    dialog->Tick();
}

bool TextInputService::HandleEvent(const SDL_Event& event) {
    TextInputDialog* dialog = Current();
    if (!dialog) return false;
    switch (event.type) {
        case SDL_TEXTINPUT:
            dialog->Type(event.text.text);
            PlaceCandidates();
            return true;
        case SDL_TEXTEDITING:
            dialog->Compose(event.edit.text);
            return true;
        case SDL_KEYDOWN:
            return HandleKey(event);
        default:
            return false;
    }
}

bool TextInputService::HandleKey(const SDL_Event& event) {
    // Not null: HandleEvent has just checked it through Current.
    TextInputDialog* dialog = dialog_;
    // The input method's own keys.
    if (dialog->Field().Composing()) return true;
    const SDL_Keycode code = event.key.keysym.sym;
    const Uint16 mods = event.key.keysym.mod;
    const bool repeat = event.key.repeat != 0;
    switch (code) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // A key held since before the dialog opened must not answer it.
            if (!repeat) dialog->Confirm();
            break;
        case SDLK_ESCAPE:
            if (!repeat) dialog->Cancel();
            break;
        case SDLK_BACKSPACE:
            dialog->Backspace();
            break;
        case SDLK_DELETE:
            dialog->Delete();
            break;
        case SDLK_LEFT:
            dialog->MoveCaret(-1);
            break;
        case SDLK_RIGHT:
            dialog->MoveCaret(1);
            break;
        case SDLK_HOME:
            dialog->CaretToStart();
            break;
        case SDLK_END:
            dialog->CaretToEnd();
            break;
        // Without its modifier neither key edits anything here; a plain V arrives as
        // SDL_TEXTINPUT.
        case SDLK_v:
        case SDLK_INSERT:
            if ((code == SDLK_v && (mods & KMOD_CTRL)) || (code == SDLK_INSERT && (mods & KMOD_SHIFT))) {
                if (char* clipboard = SDL_GetClipboardText()) {
                    // The field drops line breaks and tabs, so a paste of several lines ends up as
                    // one.
                    dialog->Type(clipboard);
                    SDL_free(clipboard);
                }
            }
            break;
        default:
            break;
    }
    // Keys with no action here are taken too, so they go no further while the dialog is open.
    return true;
}

void TextInputService::PlaceCandidates() {
    Surface* view = engine_.View();
    if (!textInputStarted_ || !view || !dialog_) return;
    const RectF field = dialog_->FieldStageBounds();
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    // Node space has y up and the window y down, so the field's upper left and lower right corners
    // are converted; that keeps the rectangle's height positive.
    view->NodeToWindow(field.x, field.y + field.height, &left, &top);
    view->NodeToWindow(field.x + field.width, field.y, &right, &bottom);
    SDL_Rect rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                  static_cast<int>(bottom - top)};
    SDL_SetTextInputRect(&rect);
}

}  // namespace host
