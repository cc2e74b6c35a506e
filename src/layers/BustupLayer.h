// A character bust-up from a ".bup" file (BustupFile.h): the body, an optional face shared by
// several expressions, and one expression's base with blinking eyes and a mouth that follows
// the voice. Bodies and faces are decoded once into a cache shared by every bust-up layer; the
// expression's own blocks are shared by the layer's clones.
//
// Construction, Update, Render and destruction are for the GL thread; the cache locks.
#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/Rect.h"
#include "base/Types.h"
#include "layers/BlockCache.h"
#include "layers/Layer.h"
#include "layers/PictureHeader.h"

namespace rinto {

class BustupLayer : public Layer {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // Mouth level 0 (closed) ... 2 (open) for the layer's character. Called from Update on
        // the GL thread; values outside 0 ... 2 are clamped.
        virtual int GetMouthLevel(BustupLayer* layer) = 0;
    };

    struct Param {
        int charID = 0;
    };

    static constexpr int kBlinkFrames = 14;

    // `data` is the whole file; it is not kept. An expression name the file lacks shows the body
    // alone; a file that cannot be read logs a line and gives a layer that draws nothing. A
    // previous bust-up hands over its listener, mouth, eyes and blink, so an expression change
    // does not restart a blink.
    BustupLayer(const void* data, unsigned size, const char* expression, const Param& param,
                const Layer* previous);
    explicit BustupLayer(const BustupLayer* source);
    ~BustupLayer() override;

    void Skip() override;
    // One blink step per call, whatever `frames` is.
    void Update(float frames) override;
    void Render(const RenderParam& parent, int order, bool opaquePass) override;
    std::unique_ptr<Layer> Clone() const override;

    // Not owned; null for none (the mouth stays closed).
    void SetListener(Listener* listener) { listener_ = listener; }
    Listener* GetListener() const { return listener_; }
    int GetCharID() const { return charID_; }
    // The bust-up in layer units, relative to the layer's position.
    Rect GetRect() const;
    bool HasBody() const { return body_ != nullptr; }
    bool HasExpression() const { return expression_ != nullptr; }

    // 0 open, 1 half-closed, 2 closed.
    int GetEyeState() const { return eyeState_; }
    int GetMouthLevel() const { return mouthLevel_; }
    // -1 when no blink is running.
    int GetBlinkFrame() const { return blinkFrame_; }
    int GetBlinkCountdown() const { return blinkCountdown_; }

    // Developer aid: cached bodies and faces and their users.
    using CacheInfo = BlockCacheInfo;
    static std::vector<CacheInfo> GetCacheInfo();

private:
    struct Entry {
        u32 key = 0;
        int references = 0;
        std::vector<Block> blocks;
    };
    struct ExpressionSet {
        Block base;
        Block eyes[3];
        Block mouths[3];
    };

    // Finds the entry of `key` or decodes `offsets` of the file into a new one.
    static Entry* Acquire(const class BustupFile& file, u32 key, const std::vector<u32>& offsets);
    static void DecodeBlock(const class BustupFile& file, u32 offset, Block& block);

    static BlockCache<Entry> _cache;

    Listener* listener_ = nullptr;
    PictureHeader header_;  // its extra word is kept for tools
    int charID_ = 0;
    Entry* body_ = nullptr;
    Entry* face_ = nullptr;
    std::shared_ptr<const ExpressionSet> expression_;
    int mouthLevel_ = 0;
    int eyeState_ = 0;
    int blinkCountdown_ = 0;
    int blinkFrame_ = -1;
    // The blink intervals; seeded from the run seed, a clone continues the same sequence.
    std::minstd_rand random_;
};

}  // namespace rinto
