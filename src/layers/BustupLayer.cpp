/*
 * Shows a bust-up as layered blocks: a body, a face, and an expression with three mouths and three
 * eye states. The constructor decodes them from the file, taking body and face from a cache shared
 * by all bust-ups, while clones share the expression through its pointer. Update() turns the
 * listener's mouth level and a blink timer into two indices, and Render() uses these to choose the
 * blocks it draws.
 */
#include "layers/BustupLayer.h"

#include <algorithm>

#include "base/RunSeed.h"
#include "host/Log.h"
#include "layers/BustupFile.h"
#include "layers/PictureBlock.h"
#include "layers/PictureLayer.h"

namespace rinto {

BlockCache<BustupLayer::Entry> BustupLayer::_cache;

void BustupLayer::DecodeBlock(const BustupFile& file, u32 offset, Block& block) {
    // Offset 0 means no block. The block stays empty but keeps its place in the list.
    if (offset == 0) return;
    // The reader checks the record against the file first; a broken one stays empty.
    PictureBlock record;
    if (file.OpenBlock(offset, record)) InitBlock(block, record);
}

BustupLayer::Entry* BustupLayer::Acquire(const BustupFile& file, u32 key, const std::vector<u32>& offsets) {
    // The function runs only when the key is not cached yet. On a hit the file and offsets are
    // ignored, so equal keys must stand for equal pictures.
    return _cache.Acquire(key, [&](Entry& entry) {
        entry.blocks.resize(offsets.size());
        for (size_t i = 0; i < offsets.size(); ++i) DecodeBlock(file, offsets[i], entry.blocks[i]);
    });
}

std::vector<BustupLayer::CacheInfo> BustupLayer::GetCacheInfo() {
    return _cache.GetInfo();
}

BustupLayer::BustupLayer(const void* data, unsigned size, const char* expression, const Param& param,
                         const Layer* previous)
    : Layer(previous), charID_(param.charID), random_(RunSeed::Draw()) {
    // The first blink waits 0 to 59 counts, so bust-ups created together need not blink in step.
    blinkCountdown_ = int(random_() % 60);
    // A bust-up that replaces another continues its mouth and blink, so a change of expression
    // does not interrupt them.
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
    header_ = file.GetHeader();
    // Acquired before the expression is looked up, so an unknown expression name still leaves a
    // body to draw.
    body_ = Acquire(file, file.GetBodyKey(), file.GetBodyBlocks());

    const BustupFile::Expression* found = file.FindExpression(expression);
    if (found == nullptr) {
        host::Log("BustupLayer : no expression \"%s\"\n", expression ? expression : "");
        return;
    }
    auto set = std::make_shared<ExpressionSet>();
    DecodeBlock(file, found->base, set->base);
    // All eye and mouth states are decoded up front, so Update() only has to switch indices.
    for (int i = 0; i < 3; ++i) {
        DecodeBlock(file, found->eyes[i], set->eyes[i]);
        DecodeBlock(file, found->mouths[i], set->mouths[i]);
    }
    expression_ = std::move(set);
    const BustupFile::Face* face = file.GetFace(found->face);
    // A face index outside the table gives null and an offset of 0 means no picture; in both cases
    // no face is acquired.
    if (face != nullptr && face->offset != 0) face_ = Acquire(file, face->key, {face->offset});
}

// Nothing is decoded for a clone: it shares the expression and becomes one more user of each cache
// entry. The random generator is copied with its state, so both layers draw the same numbers from
// here on.
BustupLayer::BustupLayer(const BustupLayer* source)
    : Layer(source),
      listener_(source->listener_),
      header_(source->header_),
      charID_(source->charID_),
      expression_(source->expression_),
      mouthLevel_(source->mouthLevel_),
      eyeState_(source->eyeState_),
      blinkCountdown_(source->blinkCountdown_),
      blinkFrame_(source->blinkFrame_),
      random_(source->random_) {
    body_ = _cache.AddReference(source->body_);
    face_ = _cache.AddReference(source->face_);
}

// Gives back the references that the constructors took; the last user of an entry frees it.
BustupLayer::~BustupLayer() {
    _cache.Release(face_);
    _cache.Release(body_);
}

void BustupLayer::Skip() {
    Layer::Skip();
}

void BustupLayer::Update(float frames) {
    Layer::Update(frames);
    // The level indexes three mouth blocks, so it is clamped to 0 ... 2. Without a listener the
    // mouth is closed.
    mouthLevel_ = listener_ != nullptr ? std::clamp(listener_->GetMouthLevel(this), 0, 2) : 0;
    if (blinkFrame_ < 0) {
        // A negative blinkFrame_ means that no blink is running. The countdown moves only while
        // PROP_BLINK is set, as the second test is skipped otherwise. From 2, the blink starts on
        // the third update.
        if (GetPropertyValue(PROP_BLINK) != 0 && blinkCountdown_-- <= 0) {
            // The next wait is 45 to 344 counts and begins once this blink has ended.
            blinkCountdown_ = 45 + int(random_() % 300);
            blinkFrame_ = 0;
        } else {
            eyeState_ = 0;
        }
    } else {
        // Advances by one per update, whatever `frames` is. A blink that has begun runs to its end
        // even if PROP_BLINK is cleared meanwhile.
        ++blinkFrame_;
    }
    if (blinkFrame_ >= kBlinkFrames) {
        blinkFrame_ = -1;
        eyeState_ = 0;
    } else if (blinkFrame_ >= 0) {
        // Frames 0 to 3 show the half-closed eyes, 4 to 8 the closed ones, and from 9 until
        // kBlinkFrames the half-closed ones again.
        eyeState_ = blinkFrame_ < 4 ? 1 : blinkFrame_ < 9 ? 2 : 1;
    }
}

Rect BustupLayer::GetRect() const {
    const float s = PictureLayer::GetPixelScale();
    // The anchor is the layer's origin: an anchor of (100, 200) at scale 0.5 puts the top left
    // corner at (-50, -100).
    return Rect(-header_.anchorX * s, -header_.anchorY * s, header_.width * s, header_.height * s);
}

void BustupLayer::Render(const RenderParam& parent, int order, bool opaquePass) {
    if (body_ == nullptr || !IsVisible()) return;
    RenderState state;
    // Decided before BeginMask(), so this return leaves no mask open.
    if (!SetupBlock(state, opaquePass, GetColor(), GetBlend(), GetFilter(), GetFilterParam())) return;
    const float s = PictureLayer::GetPixelScale();
    // The anchor is moved to the origin in picture pixels and scaled afterwards, which keeps it on
    // the layer's position at any scale and agrees with GetRect().
    const Matrix placement = Matrix::Translation(-header_.anchorX, -header_.anchorY, 0)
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

std::unique_ptr<Layer> BustupLayer::Clone() const {
    return std::make_unique<BustupLayer>(this);
}

}  // namespace rinto
