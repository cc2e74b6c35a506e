#include "layers/PictureLayer.h"

#include <algorithm>

#include "app/HostScene.h"
#include "host/Log.h"
#include "layers/PictureBlock.h"
#include "layers/PictureFile.h"

namespace rinto {

std::vector<std::unique_ptr<PictureLayer::Entry>> PictureLayer::_cache;
std::mutex PictureLayer::_mutex;

float PictureLayer::GetPixelScale() {
    const float resolutionScale =
        HostScene::_instance != nullptr && HostScene::_instance->resolutionScale > 0 ? HostScene::_instance->resolutionScale
                                                                                     : 2.0f;
    return resolutionScale * 960.0f / 1920.0f;
}

PictureLayer::PictureLayer(const void* data, unsigned size, const Layer* previous) : Layer(previous) {
    PictureFile file;
    if (!file.Open(data, size)) {
        host::Log("PictureLayer : the picture cannot be read (%u bytes)\n", size);
        return;
    }
    anchorX_ = file.GetAnchorX();
    anchorY_ = file.GetAnchorY();
    width_ = file.GetWidth();
    height_ = file.GetHeight();
    extra_ = file.GetExtra();
    entry_ = Acquire(data, size, file.GetKey());
}

PictureLayer::PictureLayer(const PictureLayer* source)
    : Layer(source),
      anchorX_(source->anchorX_),
      anchorY_(source->anchorY_),
      width_(source->width_),
      height_(source->height_),
      extra_(source->extra_) {
    if (source->entry_ != nullptr) {
        std::lock_guard<std::mutex> lock(_mutex);
        entry_ = source->entry_;
        ++entry_->references;
    }
}

PictureLayer::~PictureLayer() { Release(entry_); }

PictureLayer::Entry* PictureLayer::Acquire(const void* data, unsigned size, u32 key) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto at = std::lower_bound(_cache.begin(), _cache.end(), key,
                               [](const std::unique_ptr<Entry>& e, u32 k) { return e->key < k; });
    if (at != _cache.end() && (*at)->key == key) {
        ++(*at)->references;
        return at->get();
    }
    PictureFile file;
    file.Open(data, size);
    auto entry = std::make_unique<Entry>();
    entry->key = key;
    entry->references = 1;
    for (const PictureFile::Cell& cell : file.GetCells()) {
        entry->cells.push_back({cell.x, cell.y, cell.offset});
        if (entry->blocks.count(cell.offset) != 0) continue;
        Block& block = entry->blocks[cell.offset];
        // The reader checks the record against the file first; a broken one stays empty.
        PictureBlock record;
        u32 recordBytes = 0;
        const u8* bytes = file.GetRecord(cell.offset, recordBytes);
        if (file.OpenBlock(cell.offset, record)) InitBlock(block, bytes, recordBytes);
    }
    return _cache.insert(at, std::move(entry))->get();
}

void PictureLayer::Release(Entry* entry) {
    if (entry == nullptr) return;
    std::lock_guard<std::mutex> lock(_mutex);
    if (--entry->references > 0) return;
    auto at = std::find_if(_cache.begin(), _cache.end(), [&](const std::unique_ptr<Entry>& e) { return e.get() == entry; });
    if (at != _cache.end()) _cache.erase(at);
}

std::vector<PictureLayer::CacheInfo> PictureLayer::GetCacheInfo() {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<CacheInfo> info;
    for (const auto& entry : _cache) info.push_back({entry->key, entry->references, entry->blocks.size()});
    return info;
}

Rect PictureLayer::GetRect() const {
    const float s = GetPixelScale();
    return Rect(-anchorX_ * s, -anchorY_ * s, width_ * s, height_ * s);
}

void PictureLayer::Render(const RenderParam& parent, int order, bool opaquePass) {
    if (entry_ == nullptr || !IsVisible()) return;
    RenderState state;
    if (!SetupBlock(state, opaquePass, GetColor(), GetBlend(), GetFilter(), GetFilterParam())) return;
    const float s = GetPixelScale();
    const Matrix placement = Matrix::Translation(-anchorX_, -anchorY_, 0)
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

std::unique_ptr<Layer> PictureLayer::Clone() const { return std::make_unique<PictureLayer>(this); }

}  // namespace rinto
