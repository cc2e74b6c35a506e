/*
 * Keeps all listeners in one vector, in the order they were added, and calls those whose name
 * matches an event. While a dispatch runs, removal only marks an entry; the outermost dispatch
 * erases the marked ones when it ends, so the indices of running loops stay valid.
 */
#include "host/EventBus.h"

#include <algorithm>
#include <utility>

namespace host {

EventBus::ListenerId EventBus::AddListener(const std::string& eventName, std::function<void()> callback) {
    const ListenerId id = nextId_++;
    entries_.push_back({id, eventName, std::move(callback), false});
    return id;
}

void EventBus::RemoveListener(ListenerId id) {
    for (Entry& entry : entries_) {
        if (entry.id == id) entry.removed = true;
    }
    // Erasing during a dispatch would move the entries under the running loop.
    if (dispatchDepth_ == 0) {
        std::erase_if(entries_, [](const Entry& entry) { return entry.removed; });
    }
}

void EventBus::Dispatch(const std::string& eventName) {
    ++dispatchDepth_;
    // Taken before the loop, so an entry appended by a callback lies past the end of this
    // dispatch.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].removed || entries_[i].eventName != eventName || !entries_[i].callback) continue;
        // A copy, because the callback may add listeners and reallocate the vector.
        std::function<void()> callback = entries_[i].callback;
        callback();
    }
    // A callback may dispatch again, and the inner call must not erase entries the outer loop
    // still walks.
    if (--dispatchDepth_ == 0) {
        std::erase_if(entries_, [](const Entry& entry) { return entry.removed; });
    }
}

size_t EventBus::ListenerCount(const std::string& eventName) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return !entry.removed && entry.eventName == eventName;
    }));
}

}  // namespace host
