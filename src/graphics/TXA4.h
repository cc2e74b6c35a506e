// A texture atlas: every sprite of a ".txa" file (TXAFile.h) as its own GL texture, found by
// name or by the sprite index the file gives it. Drawing is the caller's: bind the texture with
// Shaders::SetTexture2D and draw a quad. GL thread only.
#pragma once

#include <memory>
#include <vector>

namespace rinto {

class TXA4 {
public:
    struct Source {
        char name[32];
        // 0 when the entry's data were broken.
        unsigned texture;
    };

    // Decodes every entry into a BGRA texture (linear filtering, clamped to the edge); the 2D
    // texture bound before is bound again. A broken entry logs one line and keeps its name with
    // texture 0; a broken entry table ends the atlas at the last good entry.
    TXA4(const void* data, unsigned size);
    ~TXA4();
    TXA4(const TXA4&) = delete;
    TXA4& operator=(const TXA4&) = delete;

    unsigned GetCount() const { return static_cast<unsigned>(sources_.size()); }
    // The record of sprite `index`; one with an empty name and texture 0 for an index the file
    // does not give.
    const Source& GetName(unsigned index) const;
    // Exactly that name (case matters), else End().
    std::vector<Source>::const_iterator FindSource(const char* name) const;
    std::vector<Source>::const_iterator End() const { return sources_.end(); }
    // 0 when the name is not present.
    unsigned GetTextureByName(const char* name) const;
    // 0 for an index the file does not give.
    unsigned GetTextureByIndex(unsigned index) const;
    // Entries that got no texture, counting those lost with a broken entry table.
    unsigned GetFailedCount() const { return failedCount_; }

private:
    // Sprite index -> position in sources_; kNone where the file gives no sprite.
    std::vector<unsigned> positions_;
    // In name order.
    std::vector<Source> sources_;
    unsigned failedCount_ = 0;
};

// The system atlases, loaded at start-up and kept for the whole run; empty until then.
extern std::unique_ptr<TXA4> g_sysTex;
extern std::unique_ptr<TXA4> g_msgTex;
extern std::unique_ptr<TXA4> g_effectTex;
extern std::unique_ptr<TXA4> g_sdTex;

}  // namespace rinto
