/*
 * Assigns each character to a group that can share a draw call; the index runs stay empty until
 * Gather fills them.
 */
#include "message/GlyphBatches.h"

#include <map>
#include <tuple>

namespace rinto {

void GlyphBatches::Build(const std::vector<Key>& keys) {
    Clear();
    // With 16384 characters the last vertex is 65535, the largest number a 16-bit index can hold.
    batched_ = keys.size() <= kMaxChars;
    if (!batched_) return;
    std::map<std::tuple<unsigned, float, float>, int> found;
    groupOf_.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const Key& key = keys[i];
        if (key.texture == 0) {
            groupOf_.push_back(-1);
            continue;
        }
        // The next group number is stored only if the key is new, so groups are numbered by first
        // appearance.
        const auto [it, added] =
            found.try_emplace({key.texture, key.scaleX, key.scale}, static_cast<int>(groups_.size()));
        if (added) {
            Group group;
            group.texture = key.texture;
            group.firstChar = static_cast<int>(i);
            groups_.push_back(group);
        }
        groupOf_.push_back(it->second);
    }
}

void GlyphBatches::Clear() {
    batched_ = false;
    groupOf_.clear();
    groups_.clear();
    indices_.clear();
}

}  // namespace rinto
