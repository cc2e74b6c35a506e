#include "layers/BustupLayer.h"

#include <algorithm>
#include <random>

#include "host/Log.h"
#include "layers/BustupFile.h"
#include "layers/PictureBlock.h"
#include "layers/PictureLayer.h"

namespace rinto {
namespace {

unsigned Random() {
    static std::mutex mutex;
    static std::minstd_rand engine{std::random_device{}()};
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<unsigned>(engine());
}

}  // namespace

std::vector<std::unique_ptr<BustupLayer::Entry>> BustupLayer::_cache;
std::mutex BustupLayer::_mutex;

void BustupLayer::DecodeBlock(const BustupFile& file, u32 offset, Block& block) {
    if (offset == 0) return;
    // The reader checks the record against the file first; a broken one stays empty.
    PictureBlock record;
    u32 recordBytes = 0;
    const u8* bytes = file.GetRecord(offset, recordBytes);
    if (file.OpenBlock(offset, record)) InitBlock(block, bytes, recordBytes);
}

BustupLayer::Entry* BustupLayer::Acquire(const BustupFile& file, u32 key, const std::vector<u32>& offsets) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto at = std::lower_bound(_cache.begin(), _cache.end(), key,
                               [](const std::unique_ptr<Entry>& e, u32 k) { return e->key < k; });
    if (at != _cache.end() && (*at)->key == key) {
        ++(*at)->references;
        return at->get();
    }
    auto entry = std::make_unique<Entry>();
    entry->key = key;
    entry->references = 1;
    entry->blocks.resize(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) DecodeBlock(file, offsets[i], entry->blocks[i]);
    return _cache.insert(at, std::move(entry))->get();
}

void BustupLayer::Release(Entry* entry) {
    if (entry == nullptr) return;
    std::lock_guard<std::mutex> lock(_mutex);
    if (--entry->references > 0) return;
    auto at = std::find_if(_cache.begin(), _cache.end(), [&](const std::unique_ptr<Entry>& e) { return e.get() == entry; });
    if (at != _cache.end()) _cache.erase(at);
}

std::vector<BustupLayer::CacheInfo> BustupLayer::GetCacheInfo() {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<CacheInfo> info;
    for (const auto& entry : _cache) info.push_back({entry->key, entry->references, entry->blocks.size()});
    return info;
}

BustupLayer::BustupLayer(const void* data, unsigned size, const char* expression, const Param& param,
                         const Layer* previous)
    : Layer(previous), charID_(param.charID) {
    blinkCountdown_ = int(Random() % 60);
    if (const auto* before = dynamic_cast<const BustupLayer*>(previous)) {
        listener_ = before->listener_;
        mouthLevel_ = before->mouthLevel_;
        eyeState_ = before->eyeState_;
        blinkCountdown_ = before->blinkCountdown_;
        blinkFrame_ = before->blinkFrame_;
    }
    BustupFile file;
    if (!file.Open(data, size)) {
        host::Log("BustupLayer : the bust-up cannot be read (%u bytes)\n", size);
        return;
    }
    anchorX_ = file.GetAnchorX();
    anchorY_ = file.GetAnchorY();
    width_ = file.GetWidth();
    height_ = file.GetHeight();
    extra_ = file.GetExtra();
    body_ = Acquire(file, file.GetBodyKey(), file.GetBodyBlocks());

    const BustupFile::Expression* found = file.FindExpression(expression);
    if (found == nullptr) {
        host::Log("BustupLayer : no expression \"%s\"\n", expression ? expression : "");
        return;
    }
    auto set = std::make_shared<ExpressionSet>();
    DecodeBlock(file, found->base, set->base);
    for (int i = 0; i < 3; ++i) {
        DecodeBlock(file, found->eyes[i], set->eyes[i]);
        DecodeBlock(file, found->mouths[i], set->mouths[i]);
    }
    expression_ = std::move(set);
    const BustupFile::Face* face = file.GetFace(found->face);
    if (face != nullptr && face->offset != 0) face_ = Acquire(file, face->key, {face->offset});
}

BustupLayer::BustupLayer(const BustupLayer* source)
    : Layer(source),
      listener_(source->listener_),
      anchorX_(source->anchorX_),
      anchorY_(source->anchorY_),
      width_(source->width_),
      height_(source->height_),
      extra_(source->extra_),
      charID_(source->charID_),
      expression_(source->expression_),
      mouthLevel_(source->mouthLevel_),
      eyeState_(source->eyeState_),
      blinkCountdown_(source->blinkCountdown_),
      blinkFrame_(source->blinkFrame_) {
    std::lock_guard<std::mutex> lock(_mutex);
    body_ = source->body_;
    face_ = source->face_;
    if (body_ != nullptr) ++body_->references;
    if (face_ != nullptr) ++face_->references;
}

BustupLayer::~BustupLayer() {
    Release(face_);
    Release(body_);
}

void BustupLayer::Skip() { Layer::Skip(); }

void BustupLayer::Update(float frames) {
    Layer::Update(frames);
    mouthLevel_ = listener_ != nullptr ? std::clamp(listener_->GetMouthLevel(this), 0, 2) : 0;
    if (blinkFrame_ < 0) {
        if (GetPropertyValue(PROP_BLINK) != 0 && blinkCountdown_-- <= 0) {
            blinkCountdown_ = 45 + int(Random() % 300);
            blinkFrame_ = 0;
        } else {
            eyeState_ = 0;
        }
    } else {
        ++blinkFrame_;
    }
    if (blinkFrame_ >= kBlinkFrames) {
        blinkFrame_ = -1;
        eyeState_ = 0;
    } else if (blinkFrame_ >= 0) {
        eyeState_ = blinkFrame_ < 4 ? 1 : blinkFrame_ < 9 ? 2 : 1;
    }
}

Rect BustupLayer::GetRect() const {
    const float s = PictureLayer::GetPixelScale();
    return Rect(-anchorX_ * s, -anchorY_ * s, width_ * s, height_ * s);
}

void BustupLayer::Render(const RenderParam& parent, int order, bool opaquePass) {
    if (body_ == nullptr || !IsVisible()) return;
    RenderState state;
    if (!SetupBlock(state, opaquePass, GetColor(), GetBlend(), GetFilter(), GetFilterParam())) return;
    const float s = PictureLayer::GetPixelScale();
    const Matrix placement = Matrix::Translation(-anchorX_, -anchorY_, 0)
                                 .Mul(Matrix::Scaling(s, s, 1))
                                 .Mul(GetWVP(UpdateRenderParam(parent)));
    BeginMask(order, false, Clip(GetClipRect()));
    // Under one stencil order the first block to touch a pixel keeps it, so the file gives each
    // pixel to one block and the order here only matters for what a file overlaps.
    for (const Block& block : body_->blocks) RenderBlock(state, block, placement);
    if (face_ != nullptr) {
        for (const Block& block : face_->blocks) RenderBlock(state, block, placement);
    }
    if (expression_ != nullptr) {
        RenderBlock(state, expression_->base, placement);
        RenderBlock(state, expression_->mouths[mouthLevel_], placement);
        RenderBlock(state, expression_->eyes[eyeState_], placement);
    }
    EndMask();
}

std::unique_ptr<Layer> BustupLayer::Clone() const { return std::make_unique<BustupLayer>(this); }

}  // namespace rinto
