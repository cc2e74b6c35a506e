// Groups the characters of one glyph list by glyph texture and size, so that every character of
// a group that is fully shown goes out in one indexed draw call rather than one call each: a page
// of Japanese text repeats its kana and punctuation often, and the calls are what costs. Quads are
// the 4-vertex strips of GlyphVertexBuffer, character i at vertex 4 i. GL thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "base/Types.h"

namespace rinto {

class GlyphBatches {
public:
    // 16-bit indices reach this many characters; longer lists are not batched.
    static constexpr size_t kMaxChars = 0x10000 / 4;

    struct Key {
        unsigned texture = 0;  // 0: the character has no quad
        float scaleX = 0.0f;
        float scale = 0.0f;
    };
    struct Group {
        unsigned texture = 0;
        int firstChar = 0;  // whose outline samples the group uses
        size_t firstIndex = 0;
        size_t indexCount = 0;  // of the last Gather
    };

    // One key per character, in list order.
    void Build(const std::vector<Key>& keys);
    void Clear();
    bool IsBatched() const { return batched_; }

    // Collects the characters for which `shown(i)` holds into their groups' index runs: two
    // triangles, six indices, each.
    template <typename Shown>
    void Gather(Shown&& shown) {
        for (Group& group : groups_) group.indexCount = 0;
        if (!batched_) return;
        for (size_t i = 0; i < groupOf_.size(); ++i) {
            if (groupOf_[i] >= 0 && shown(i)) groups_[static_cast<size_t>(groupOf_[i])].indexCount += 6;
        }
        size_t offset = 0;
        for (Group& group : groups_) {
            group.firstIndex = offset;
            offset += group.indexCount;
            group.indexCount = 0;
        }
        indices_.resize(offset);
        for (size_t i = 0; i < groupOf_.size(); ++i) {
            if (groupOf_[i] < 0 || !shown(i)) continue;
            Group& group = groups_[static_cast<size_t>(groupOf_[i])];
            const u16 v = static_cast<u16>(4 * i);
            const u16 quad[6] = {v,
                                 static_cast<u16>(v + 1),
                                 static_cast<u16>(v + 2),
                                 static_cast<u16>(v + 2),
                                 static_cast<u16>(v + 1),
                                 static_cast<u16>(v + 3)};
            for (int k = 0; k < 6; ++k) indices_[group.firstIndex + group.indexCount++] = quad[k];
        }
    }

    const std::vector<Group>& GetGroups() const { return groups_; }
    // Client-side indices for glDrawElements(GL_TRIANGLES, ..., GL_UNSIGNED_SHORT, ...).
    const u16* GetIndices(const Group& group) const { return indices_.data() + group.firstIndex; }

private:
    bool batched_ = false;
    std::vector<int> groupOf_;  // per character; -1 without a quad
    std::vector<Group> groups_;
    std::vector<u16> indices_;
};

}  // namespace rinto
