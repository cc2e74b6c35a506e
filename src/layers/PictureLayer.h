// A background or event picture from a ".pic" file (PictureFile.h). The decoded blocks live in
// a cache shared by every layer showing the same picture key, so clones for wipes, saved
// states and thumbnails never decode a picture twice; the last layer to go frees it.
//
// Construction, Render and destruction are for the GL thread (they create, draw and delete GL
// objects); the cache itself is guarded by _mutex, so layers may be made on several threads
// that share one context.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "base/Rect.h"
#include "base/Types.h"
#include "layers/Layer.h"

namespace rinto {

class PictureLayer : public Layer {
public:
    // `data` is the whole file; it is not kept. A file that cannot be read logs a line and gives
    // a layer that draws nothing; a broken block draws nothing of its own.
    PictureLayer(const void* data, unsigned size, const Layer* previous);
    explicit PictureLayer(const PictureLayer* source);
    ~PictureLayer() override;

    void Render(const RenderParam& parent, int order, bool opaquePass) override;
    std::unique_ptr<Layer> Clone() const override;

    // The picture in layer units, relative to the layer's position.
    Rect GetRect() const;
    // False when the file could not be read.
    bool HasPicture() const { return entry_ != nullptr; }

    // Layer units per picture pixel: resolution scale x 960 / 1920 (1 without a host scene,
    // whose assets are made for 960 pixels).
    static float GetPixelScale();

    // Developer aid: decoded pictures and their users.
    struct CacheInfo {
        u32 key = 0;
        int references = 0;
        size_t blocks = 0;
    };
    static std::vector<CacheInfo> GetCacheInfo();

private:
    struct Cell {
        s16 x;
        s16 y;
        u32 offset;
    };
    struct Entry {
        u32 key = 0;
        int references = 0;
        std::vector<Cell> cells;
        std::map<u32, Block> blocks;  // by record offset
    };

    static Entry* Acquire(const void* data, unsigned size, u32 key);
    static void Release(Entry* entry);

    // Sorted by key.
    static std::vector<std::unique_ptr<Entry>> _cache;
    static std::mutex _mutex;

    s16 anchorX_ = 0;
    s16 anchorY_ = 0;
    u16 width_ = 0;
    u16 height_ = 0;
    u32 extra_ = 0;  // the header word at offset 20, kept for tools
    Entry* entry_ = nullptr;
};

}  // namespace rinto
