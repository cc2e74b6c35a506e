/*
 * Hands the log its own address as user data, so the static Hold can find the object again.
 */
#include "ReaderLog.h"

#include "host/Log.h"

namespace rinto::tool {

ReaderLog::ReaderLog() {
    host::SetLogSink(&ReaderLog::Hold, this);
}

ReaderLog::~ReaderLog() {
    host::SetLogSink(nullptr, nullptr);
}

void ReaderLog::Hold(const char* line, void* user) {
    auto* self = static_cast<ReaderLog*>(user);
    std::lock_guard<std::mutex> lock(self->mutex_);
    // Later lines are dropped once one is kept. A line of nothing but line ends is stripped to
    // empty, so the next one takes its place.
    if (!self->first_.empty()) return;
    self->first_ = line;
    while (!self->first_.empty() && (self->first_.back() == '\n' || self->first_.back() == '\r')) {
        self->first_.pop_back();
    }
}

std::string ReaderLog::FirstLine() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return first_;
}

std::string ReaderLog::Explain(const std::string& message) const {
    const std::string line = FirstLine();
    return line.empty() ? message : message + " (" + line + ")";
}

}  // namespace rinto::tool
