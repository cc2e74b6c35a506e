#include "ui/SaveAlert.h"

#include <memory>
#include <utility>

#include "host/Log.h"
#include "ui/AlertDialog.h"

namespace rinto {
namespace {

const char* const kMessages[SAVE_MESSAGE_COUNT] = {
    "セーブデータの保存に失敗しました。@rストレージの空き容量などを確認してください。",
    "セーブデータのバージョンエラーです。@rこのままゲームを始めた場合、このセーブデータは失われます。",
    "セーブデータが破損しています。@rこのままゲームを始めた場合、このセーブデータは失われます。",
};

SaveAlertFactory g_factory = nullptr;

}  // namespace

const char* GetSaveMessage(int index) {
    return index >= 0 && index < SAVE_MESSAGE_COUNT ? kMessages[index] : "";
}

AlertDialogParam::Callback ConfirmOnClose(std::function<void()> confirmed) {
    // Shared, so that copies of the callback (a dialog keeps a copy of its parameters) still
    // confirm once between them.
    auto pending = std::make_shared<std::function<void()>>(std::move(confirmed));
    return [pending](int phase, int /*button*/) {
        if (phase != 1 || !*pending) return;
        const std::function<void()> confirm = std::move(*pending);
        *pending = nullptr;
        confirm();
    };
}

std::unique_ptr<Task> CreateSaveAlert(const std::string& message, std::function<void()> confirmed) {
    // The log says why a headless run waits.
    host::Log("SaveAlert : %s", message.c_str());
    AlertDialogParam param;
    param.message = message;
    param.SetConfirmButton();
    param.callback = ConfirmOnClose(std::move(confirmed));
    return g_factory ? g_factory(param) : CreateAlertDialog(param);
}

void SetSaveAlertFactory(SaveAlertFactory factory) {
    g_factory = factory;
}

}  // namespace rinto
