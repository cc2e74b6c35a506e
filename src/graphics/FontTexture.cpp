/*
 * Shares one texture per font and character among all GlyphRef objects that name it. Acquire finds
 * or builds an entry in a sorted cache and counts the reference; Release drops the reference and,
 * with the last one, deletes the texture and the entry. Neither the cache nor the counts are
 * locked, so every GlyphRef must be created, copied and destroyed on the thread that has the GL
 * context.
 */
#include "graphics/FontTexture.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "graphics/Font.h"
#include "graphics/FontFile.h"
#include "host/Log.h"
#include "host/TextureUpload.h"

namespace rinto {
namespace {

using Glyph = FontTexture::Glyph;

// Sorted by (font hash, code point). Entries are heap nodes so that references stay valid while
// the vector grows.
std::vector<std::unique_ptr<Glyph>>& Cache() {
    static std::vector<std::unique_ptr<Glyph>> cache;
    return cache;
}

// Insertion and both searches depend on this one order; a change here must suit all of them.
bool Less(const std::unique_ptr<Glyph>& entry, u32 hash, char32_t code) {
    return entry->fontHash != hash ? entry->fontHash < hash : entry->code < code;
}

unsigned CreateTexture(const Font::GlyphInfo& info, const std::vector<u8>& bits) {
    const unsigned width = info.bitmapWidth;
    const unsigned height = info.bitmapHeight;
    // A glyph without a bitmap, such as a space, gets texture 0, which Release does not delete.
    if (width == 0 || height == 0) return 0;

    host::TextureUpload upload(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 1);

    // The file holds four levels; the mipmap chain must be complete down to 1 × 1 or GL samples
    // black, so the remaining levels (and a level the file cannot hold because one side halved
    // to 0) are filled with full coverage.
    std::vector<u8> filler;
    const u8* level = bits.data();
    // For a 16 × 4 bitmap the levels 16 × 4, 8 × 2 and 4 × 1 come from the file. Level 3 is stored
    // as 2 × 0, thus empty, but GL wants 2 × 1, so it is filled, as is the final 1 × 1.
    for (unsigned k = 0;; ++k) {
        const unsigned w = std::max(1u, width >> k);
        const unsigned h = std::max(1u, height >> k);
        const u8* pixels = nullptr;
        if (k < FontFile::kLevelCount) {
            const u32 stored = FontFile::LevelSize(width, height, k);
            if (stored == w * h) pixels = level;
            // These steps stay within the buffer, because LevelBytes rounds down once per level
            // and LevelSize once per side: 5 × 5 gives 32 bytes against 25 + 4 + 1 + 0 = 30.
            level += stored;
        }
        if (!pixels) {
            filler.assign(static_cast<size_t>(w) * h, 255);
            pixels = filler.data();
        }
        upload.Level(static_cast<int>(k), GL_LUMINANCE, GL_UNSIGNED_BYTE, static_cast<int>(w),
                     static_cast<int>(h), pixels);
        if (w == 1 && h == 1) break;
    }
    return upload.Release();
}

Glyph* Acquire(const Font* font, char32_t code) {
    if (!font) return nullptr;
    auto& cache = Cache();
    const u32 hash = font->GetHash();
    // On a miss this position is also where the new entry belongs. It stays valid until the
    // insertion because nothing in between changes the cache.
    auto it = std::lower_bound(cache.begin(), cache.end(), std::make_pair(hash, code),
                               [](const std::unique_ptr<Glyph>& entry, const std::pair<u32, char32_t>& key) {
                                   return Less(entry, key.first, key.second);
                               });
    if (it != cache.end() && (*it)->fontHash == hash && (*it)->code == code) {
        ++(*it)->refCount;
        return it->get();
    }

    Font::GlyphInfo info;
    if (!font->GetGlyphInfo(info, code)) return nullptr;
    std::vector<u8> bits(info.bitsBytes);
    // Nothing has been cached or created in GL yet, so a glyph that fails to decode can be given
    // up by returning.
    if (!font->GetGlyphBits(bits.data(), code)) return nullptr;

    auto glyph = std::make_unique<Glyph>();
    glyph->refCount = 1;
    glyph->fontHash = hash;
    glyph->code = code;
    glyph->offsetX = info.bearingX;
    // The bearing counts upwards from the baseline and the offset downwards: a bearing of 12
    // becomes -12.
    glyph->offsetY = -info.bearingY;
    glyph->width = info.width;
    glyph->height = info.height;
    glyph->advance = info.advance;
    glyph->ascent = font->Ascent();
    glyph->descent = font->Descent();
    // The share of the texture the glyph box covers: a box 13 wide in a bitmap 16 wide gives
    // 0.8125. The test avoids dividing by zero for an empty bitmap.
    glyph->uExtent = info.bitmapWidth ? static_cast<float>(info.width) / info.bitmapWidth : 0.0f;
    glyph->vExtent = info.bitmapHeight ? static_cast<float>(info.height) / info.bitmapHeight : 0.0f;
    glyph->texture = CreateTexture(info, bits);
    // Taken before the move empties `glyph`; the heap node itself keeps its address.
    Glyph* result = glyph.get();
    cache.insert(it, std::move(glyph));
    return result;
}

void Release(Glyph* glyph) {
    if (!glyph || --glyph->refCount > 0) return;
    auto& cache = Cache();
    // The search goes by key, and the address comparison then confirms that the entry found is
    // this very glyph.
    auto it = std::lower_bound(cache.begin(), cache.end(), glyph,
                               [](const std::unique_ptr<Glyph>& entry, const Glyph* key) {
                                   return Less(entry, key->fontHash, key->code);
                               });
    if (it == cache.end() || it->get() != glyph) {
        host::Log("FontTexture : released glyph U+%04X is not cached\n", static_cast<unsigned>(glyph->code));
        return;
    }
    // The texture name must be read before the erase, which frees the glyph.
    if (glyph->texture) {
        GLuint texture = glyph->texture;
        glDeleteTextures(1, &texture);
    }
    cache.erase(it);
}

}  // namespace

FontTexture::GlyphRef::GlyphRef(const Font* font, char32_t code) : glyph_(Acquire(font, code)) {}

FontTexture::GlyphRef::GlyphRef(const GlyphRef& other) : glyph_(other.glyph_) {
    if (glyph_) ++glyph_->refCount;
}

FontTexture::GlyphRef::GlyphRef(GlyphRef&& other) noexcept : glyph_(other.glyph_) {
    other.glyph_ = nullptr;
}

FontTexture::GlyphRef& FontTexture::GlyphRef::operator=(const GlyphRef& other) {
    if (other.glyph_) ++other.glyph_->refCount;  // first, so that self-assignment is safe
    Release(glyph_);
    glyph_ = other.glyph_;
    return *this;
}

FontTexture::GlyphRef& FontTexture::GlyphRef::operator=(GlyphRef&& other) noexcept {
    // A self-move would otherwise give up the reference and end with a null glyph.
    if (this != &other) {
        Release(glyph_);
        glyph_ = other.glyph_;
        other.glyph_ = nullptr;
    }
    return *this;
}

FontTexture::GlyphRef::~GlyphRef() {
    Release(glyph_);
}

bool FontTexture::GlyphRef::Create(const Font* font, char32_t code) {
    // Acquiring first keeps a glyph alive when the same one is requested again: its count goes 1,
    // 2, 1 and the texture is not rebuilt. If it fails, the old glyph is still released and the
    // reference ends up empty.
    Glyph* glyph = Acquire(font, code);
    Release(glyph_);
    glyph_ = glyph;
    return glyph_ != nullptr;
}

void FontTexture::GlyphRef::Destroy() {
    Release(glyph_);
    // Cleared so that the destructor or a second call does not release the same reference twice.
    glyph_ = nullptr;
}

std::size_t FontTexture::CachedGlyphCount() {
    return Cache().size();
}

}  // namespace rinto
