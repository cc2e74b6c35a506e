// The replay behind a thumbnail: a story context that is never live, stepped through the same
// command decode as live play and loads (so a thumbnail shows what a load shows), with limits
// that a menu's worker needs: it stops at an abort flag and after kIdleBudgets instruction
// budgets in a row without a story command, or kCommandBudget commands in all.
//
// One thread at a time; it touches only itself, the read-only script and its flag copy.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "adv/CommandBuilder.h"
#include "adv/Context.h"
#include "ui/ThumbMaker.h"

namespace rinto {

class ThumbMaker::StateBuilder {
public:
    static constexpr int kIdleBudgets = 8;
    static constexpr uint64_t kCommandBudget = 1000000;

    StateBuilder(const GameData& data, const Script* script, std::shared_ptr<const StoryFlags> flags,
                 const std::atomic<bool>& abort);
    ~StateBuilder();

    // Replays to the data's position (or as far as the limits allow).
    void Run();
    // True when the run stopped at a limit or the abort flag, not at the position.
    bool WasStopped() const { return stop_.load(std::memory_order_relaxed); }
    std::unique_ptr<State> GetState() const;

private:
    class Watch;

    ADV::CommandBuilder commands_;
    std::unique_ptr<ADV::Context> context_;
    const std::atomic<bool>& abort_;
    std::atomic<bool> stop_{false};
};

}  // namespace rinto
