/*
 * Swaps in an alert factory that answers save and load dialogs without a player. Confirm stores
 * the message and returns a task whose first Update makes both callback calls and closes it.
 */
#include "support/ConfirmingAlert.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "app/Task.h"
#include "ui/AlertDialogParam.h"
#include "ui/SaveAlert.h"

namespace rinto::test {
namespace {

// Global because Confirm is a free function with no object to reach. It is cleared when a
// ConfirmingAlert is constructed, not when one is destroyed.
std::vector<std::string> g_messages;

class ConfirmedAlert : public Task {
public:
    explicit ConfirmedAlert(AlertDialogParam::Callback callback) : callback_(std::move(callback)) {}
    bool IsKilled() override { return closed_; }
    bool UI(bool /*active*/) override { return false; }
    void Update(float /*frames*/) override {
        if (closed_) return;
        // Set before the callbacks, so an Update reached from inside them cannot answer twice.
        closed_ = true;
        callback_(0, 0);
        callback_(1, 0);
    }

private:
    AlertDialogParam::Callback callback_;
    bool closed_ = false;
};

std::unique_ptr<Task> Confirm(const AlertDialogParam& param) {
    g_messages.push_back(param.message);
    EXPECT_EQ(param.GetButtonCount(), 1);
    return std::make_unique<ConfirmedAlert>(param.callback);
}

}  // namespace

ConfirmingAlert::ConfirmingAlert() {
    g_messages.clear();
    SetSaveAlertFactory(&Confirm);
}

ConfirmingAlert::~ConfirmingAlert() {
    SetSaveAlertFactory(nullptr);
}

const std::vector<std::string>& ConfirmingAlert::Messages() const {
    return g_messages;
}

}  // namespace rinto::test
