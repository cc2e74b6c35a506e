// Answers to the text-input dialog that have not been taken yet: what a player typed (UTF-8) or
// that the dialog was cancelled. Scripted runs put their answers here at the frame they name; the
// desktop text-input service takes them in order. Thread-safe.
#pragma once

#include <deque>
#include <mutex>
#include <string>

namespace host {

class TextInputQueue {
public:
    struct Answer {
        // A cancelled dialog has no text.
        bool cancelled = false;
        std::string text;
    };

    void Push(Answer answer);
    // The oldest answer; false when there is none.
    bool Take(Answer* answer);
    size_t Size() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::deque<Answer> answers_;
};

}  // namespace host
