// Custom events by name ("suspend", "resume", ...) with any number of listeners. GL thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

class EventBus {
public:
    using ListenerId = unsigned;

    // Returns an id for RemoveListener; never 0.
    ListenerId AddListener(const std::string& eventName, std::function<void()> callback);
    // Safe from inside a callback; an unknown id is ignored.
    void RemoveListener(ListenerId id);
    // Calls the listeners of `eventName` in the order they were added. Listeners added during the
    // dispatch are not called by it; listeners removed during it are not called after removal.
    void Dispatch(const std::string& eventName);
    size_t ListenerCount(const std::string& eventName) const;

private:
    struct Entry {
        ListenerId id;
        std::string eventName;
        std::function<void()> callback;
        bool removed;
    };
    std::vector<Entry> entries_;
    ListenerId nextId_ = 1;
    int dispatchDepth_ = 0;
};

}  // namespace host
