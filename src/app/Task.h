// A task lives in exactly one TaskPool and takes part in its owner's frame: Prepare, UI (top
// down), Update and Render (bottom up). GL thread only, like every task, pool and scene.
#pragma once

#include <memory>

namespace rinto {

class Task {
public:
    Task() = default;
    virtual ~Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // True once the task is finished; its pool deletes it at the next Prepare. A killed task
    // still gets the remaining passes of the frame in which it reported killed.
    virtual bool IsKilled() = 0;
    // Called once per frame before anything else, killed or not.
    virtual void Prepare() {}
    // Input pass. `active` says whether input reaches this task; the result says whether it
    // still reaches the tasks beneath and the owner (false = modal).
    virtual bool UI(bool active) = 0;
    // `frames` is the elapsed time in 1/60 s, at most 5.
    virtual void Update(float frames) = 0;
    // Draws into the current target.
    virtual void Render() {}
};

}  // namespace rinto
