// Decoded block sets shared by every layer showing the same key (a picture or a bust-up's body
// or face), so clones for wipes, saved states and thumbnails never decode twice; the last user
// frees the entry, and the GL objects in it with it.
//
// `Entry` has `u32 key`, `int references` and `blocks` (a container with size()); the cache
// owns both. Every call locks, so layers may be made on several threads sharing one GL context;
// an entry is decoded and freed on the thread whose call needs it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "base/Types.h"

namespace rinto {

// Developer aid: one cached entry and its users.
struct BlockCacheInfo {
    u32 key = 0;
    int references = 0;
    size_t blocks = 0;
};

template <typename Entry>
class BlockCache {
public:
    // The entry of `key` with one more user. Without one, `fill(entry)` decodes a new entry
    // under the lock, so one key is decoded once.
    template <typename Fill>
    Entry* Acquire(u32 key, Fill&& fill) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const std::unique_ptr<Entry>& e, u32 k) { return e->key < k; });
        if (at != entries_.end() && (*at)->key == key) {
            ++(*at)->references;
            return at->get();
        }
        auto entry = std::make_unique<Entry>();
        entry->key = key;
        entry->references = 1;
        fill(*entry);
        return entries_.insert(at, std::move(entry))->get();
    }

    // One more user of an entry already held; null is passed through.
    Entry* AddReference(Entry* entry) {
        if (entry == nullptr) return nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        ++entry->references;
        return entry;
    }

    // One user fewer; the last one frees the entry. Null is ignored.
    void Release(Entry* entry) {
        if (entry == nullptr) return;
        std::lock_guard<std::mutex> lock(mutex_);
        if (--entry->references > 0) return;
        auto at = std::find_if(entries_.begin(), entries_.end(),
                               [&](const std::unique_ptr<Entry>& e) { return e.get() == entry; });
        if (at != entries_.end()) entries_.erase(at);
    }

    // In key order.
    std::vector<BlockCacheInfo> GetInfo() const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<BlockCacheInfo> info;
        for (const auto& entry : entries_)
            info.push_back({entry->key, entry->references, entry->blocks.size()});
        return info;
    }

private:
    std::vector<std::unique_ptr<Entry>> entries_;  // sorted by key
    mutable std::mutex mutex_;
};

}  // namespace rinto
