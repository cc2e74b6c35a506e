/*
 * Holds pending answers first in, first out; each method keeps the mutex locked for its whole
 * body, so one thread can push while another takes.
 */
#include "host/TextInputQueue.h"

#include <utility>

namespace host {

void TextInputQueue::Push(Answer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(std::move(answer));
}

bool TextInputQueue::Take(Answer* answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    // On an empty queue `answer` is left untouched.
    if (answers_.empty()) return false;
    *answer = std::move(answers_.front());
    answers_.pop_front();
    return true;
}

size_t TextInputQueue::Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return answers_.size();
}

void TextInputQueue::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.clear();
}

}  // namespace host
