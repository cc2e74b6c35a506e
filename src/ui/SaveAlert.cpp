#include "ui/SaveAlert.h"

#include <memory>
#include <utility>

#include "host/Log.h"

namespace rinto {
namespace {

const char* const kMessages[SAVE_MESSAGE_COUNT] = {
    "セーブデータの保存に失敗しました。@rストレージの空き容量などを確認してください。",
    "セーブデータのバージョンエラーです。@rこのままゲームを始めた場合、このセーブデータは失われます。",
    "セーブデータが破損しています。@rこのままゲームを始めた場合、このセーブデータは失われます。",
};

// Stands in for the alert dialog: logs the message and answers as a player who confirms at once,
// with the dialog's two calls.
class LoggedAlert : public Task {
public:
    LoggedAlert(std::string message, std::function<void(int, int)> callback)
        : message_(std::move(message)), callback_(std::move(callback)) {}

    bool IsKilled() override { return closed_; }
    bool UI(bool /*active*/) override { return false; }
    void Update(float /*frames*/) override {
        if (closed_) return;
        closed_ = true;
        host::Log("Alert : %s [確認]", message_.c_str());
        callback_(0, 0);
        callback_(1, 0);
    }

private:
    std::string message_;
    std::function<void(int, int)> callback_;
    bool closed_ = false;
};

}  // namespace

const char* GetSaveMessage(int index) {
    return index >= 0 && index < SAVE_MESSAGE_COUNT ? kMessages[index] : "";
}

std::function<void(int phase, int button)> ConfirmOnClose(std::function<void()> confirmed) {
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
    return std::make_unique<LoggedAlert>(message, ConfirmOnClose(std::move(confirmed)));
}

}  // namespace rinto
