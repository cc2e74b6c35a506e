// A task driven by one closure per frame: opening and closing animations, waits. While it runs
// with `blocksInput`, nothing beneath it in the pool gets input.
#pragma once

#include <functional>

#include "app/Task.h"

namespace rinto {

class UpdateTask : public Task {
public:
    // `proc` gets the frame delta and returns whether to keep running.
    using Proc = std::function<bool(float frames)>;
    explicit UpdateTask(Proc proc, bool blocksInput = true);

    bool IsKilled() override { return !alive_; }
    bool UI(bool active) override { return active && !blocksInput_; }
    void Update(float frames) override;

private:
    Proc proc_;
    bool blocksInput_;
    bool alive_ = true;
};

}  // namespace rinto
