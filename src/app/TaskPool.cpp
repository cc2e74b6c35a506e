#include "app/TaskPool.h"

#include <utility>

namespace rinto {

TaskPool::~TaskPool() {
    active_.clear();
    // In the order added. Taken out of the vector first: a destructor that adds a task to this
    // pool must not grow the vector being walked; what it adds is deleted in the next round.
    while (!tasks_.empty()) {
        std::vector<std::unique_ptr<Task>> dying;
        dying.swap(tasks_);
        for (std::unique_ptr<Task>& task : dying) task.reset();
    }
}

void TaskPool::AddTask(std::unique_ptr<Task>& task) {
    if (task) tasks_.push_back(std::move(task));
    task.reset();
}

void TaskPool::AddTask(std::unique_ptr<Task>&& task) {
    std::unique_ptr<Task> owned = std::move(task);
    AddTask(owned);
}

bool TaskPool::IsKilled() {
    return tasks_.empty();
}

void TaskPool::Prepare() {
    // By index and by count: a task's Prepare may add tasks. Those are kept but belong to the
    // next frame, so they are neither prepared nor part of this frame's snapshot.
    const size_t preparedCount = tasks_.size();
    killed_.assign(preparedCount, 0);
    for (size_t i = 0; i < preparedCount; ++i) {
        tasks_[i]->Prepare();
        killed_[i] = tasks_[i]->IsKilled() ? 1 : 0;
    }

    // Stable compaction in place; the killed tasks are deleted only once the vector is
    // consistent again, in case a destructor adds a task.
    size_t kept = 0;
    size_t survivors = 0;
    for (size_t i = 0; i < tasks_.size(); ++i) {
        const bool prepared = i < preparedCount;
        if (prepared && killed_[i]) {
            removed_.push_back(std::move(tasks_[i]));
            continue;
        }
        if (prepared) ++survivors;
        if (kept != i) tasks_[kept] = std::move(tasks_[i]);
        ++kept;
    }
    tasks_.resize(kept);

    active_.clear();
    for (size_t i = 0; i < survivors; ++i) active_.push_back(tasks_[i].get());
    removed_.clear();
}

bool TaskPool::UI(bool active) {
    for (size_t i = active_.size(); i-- > 0;) active = active_[i]->UI(active);
    return active;
}

void TaskPool::Update(float frames) {
    for (Task* task : active_) task->Update(frames);
}

void TaskPool::Render() {
    for (Task* task : active_) task->Render();
}

}  // namespace rinto
