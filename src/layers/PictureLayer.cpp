/*
 * Shows a picture made of block textures placed by cells. The constructor reads the header and
 * key, then Acquire fetches the entry for that key, with a callback that decodes the blocks. Each
 * layer holds one reference to its entry, taken on construction or cloning and given back in the
 * destructor. Render walks the cells in file order and draws the block of each, so one block can
 * appear in several places.
 */
#include "layers/PictureLayer.h"

#include "app/HostScene.h"
#include "host/Log.h"
#include "layers/PictureBlock.h"
#include "layers/PictureFile.h"

namespace rinto {

BlockCache<PictureLayer::Entry> PictureLayer::_cache;

// A scale of 2 gives 1, and a scale of 3 gives 1.5. A missing scene or a scale that is not
// positive counts as 2, which keeps the result above zero.
float PictureLayer::GetPixelScale() {
    const float resolutionScale = HostScene::_instance != nullptr && HostScene::_instance->resolutionScale > 0
                                      ? HostScene::_instance->resolutionScale
                                      : 2.0f;
    return resolutionScale * 960.0f / 1920.0f;
}

// On failure entry_ stays null, which is what HasPicture reports and Render tests before drawing.
PictureLayer::PictureLayer(const void* data, unsigned size, const Layer* previous) : Layer(previous) {
    PictureFile file;
    if (!file.Open(data, size)) {
        host::Log("PictureLayer : the picture cannot be read (%u bytes)\n", size);
        return;
    }
    header_ = file.GetHeader();
    entry_ = Acquire(data, size, file.GetKey());
}

// Takes another reference to the source's entry instead of parsing or decoding, so the file bytes
// are not needed for a copy.
PictureLayer::PictureLayer(const PictureLayer* source) : Layer(source), header_(source->header_) {
    entry_ = _cache.AddReference(source->entry_);
}

PictureLayer::~PictureLayer() {
    _cache.Release(entry_);
}

PictureLayer::Entry* PictureLayer::Acquire(const void* data, unsigned size, u32 key) {
    return _cache.Acquire(key, [&](Entry& entry) {
        PictureFile file;
        // The result can be ignored: the constructor has already opened the same bytes
        // successfully.
        file.Open(data, size);
        for (const PictureFile::Cell& cell : file.GetCells()) {
            entry.cells.push_back({cell.x, cell.y, cell.offset});
            // The cell is recorded before this test, so a repeated offset still gets drawn at its
            // own position while its block is decoded once.
            if (entry.blocks.count(cell.offset) != 0) continue;
            // Creates the map entry before the record is opened, so a broken record is not tried
            // again for later cells with the same offset.
            Block& block = entry.blocks[cell.offset];
            // The reader checks the record against the file first; a broken one stays empty.
            PictureBlock record;
            if (file.OpenBlock(cell.offset, record)) InitBlock(block, record);
        }
    });
}

std::vector<PictureLayer::CacheInfo> PictureLayer::GetCacheInfo() {
    return _cache.GetInfo();
}

Rect PictureLayer::GetRect() const {
    const float s = GetPixelScale();
    return Rect(-header_.anchorX * s, -header_.anchorY * s, header_.width * s, header_.height * s);
}

void PictureLayer::Render(const RenderParam& parent, int order, bool opaquePass) {
    if (entry_ == nullptr || !IsVisible()) return;
    RenderState state;
    // Returns before BeginMask, so no mask is left open.
    if (!SetupBlock(state, opaquePass, GetColor(), GetBlend(), GetFilter(), GetFilterParam())) return;
    const float s = GetPixelScale();
    // Factors apply from left to right: the anchor shift is in picture pixels and comes before
    // scaling. With a scale of 1.5, a cell at x 20 and an anchor of 100 land at (20 - 100) x 1.5 =
    // -120, in the units of GetRect.
    const Matrix placement = Matrix::Translation(-header_.anchorX, -header_.anchorY, 0)
                                 .Mul(Matrix::Scaling(s, s, 1))
                                 .Mul(GetWVP(UpdateRenderParam(parent)));
    BeginMask(order, false, Clip(GetClipRect()));
    for (const Cell& cell : entry_->cells) {
        const auto block = entry_->blocks.find(cell.offset);
        if (block == entry_->blocks.end()) continue;
        RenderBlock(state, block->second, Matrix::Translation(cell.x, cell.y, 0).Mul(placement));
    }
    EndMask();
}

std::unique_ptr<Layer> PictureLayer::Clone() const {
    return std::make_unique<PictureLayer>(this);
}

}  // namespace rinto
