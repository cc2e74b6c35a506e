// An ordered stack of owned tasks (index 0 is the bottom). The three passes after Prepare walk a
// snapshot taken at the end of Prepare, so a task added or killed during a pass changes nothing
// for the rest of the frame: a new task first runs after the next Prepare, a killed one is still
// updated and drawn in this frame. GL thread only.
#pragma once

#include <memory>
#include <vector>

#include "app/Task.h"

namespace rinto {

class TaskPool : public Task {
public:
    TaskPool() = default;
    // Deletes the tasks in the order they were added.
    ~TaskPool() override;

    // The pool takes ownership; the caller's pointer becomes empty. A null task is ignored.
    void AddTask(std::unique_ptr<Task>& task);
    void AddTask(std::unique_ptr<Task>&& task);

    // Killed when it holds no task.
    bool IsKilled() override;
    // Prepares every task bottom up, deletes the killed ones (keeping the order of the rest) and
    // takes the snapshot for the other passes.
    void Prepare() override;
    // Top down: flag = task->UI(flag), starting with `active`; returns the final flag.
    bool UI(bool active) override;
    void Update(float frames) override;
    void Render() override;

    size_t TaskCount() const { return tasks_.size(); }

private:
    std::vector<std::unique_ptr<Task>> tasks_;
    std::vector<Task*> active_;
    // Scratch of Prepare, kept to avoid an allocation per frame.
    std::vector<char> killed_;
    std::vector<std::unique_ptr<Task>> removed_;
};

}  // namespace rinto
