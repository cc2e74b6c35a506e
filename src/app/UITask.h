// A task that runs one input closure per frame, typically a menu's main input function.
#pragma once

#include <functional>

#include "app/Task.h"

namespace rinto {

class UITask : public Task {
public:
    // `proc` gets the input-available flag by reference (it may clear it to take the input away
    // from what lies beneath) and returns whether to keep running.
    using Proc = std::function<bool(bool& active)>;
    explicit UITask(Proc proc);

    bool IsKilled() override { return !alive_; }
    bool UI(bool active) override;
    void Update(float) override {}

private:
    Proc proc_;
    bool alive_ = true;
};

}  // namespace rinto
