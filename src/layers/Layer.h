// The base of everything the scenario shows: 60 numbered animatable properties (each a Mover),
// six wave oscillators, the transform, colour and filter built from them, and the drawing
// machinery every layer kind shares: the two-pass stencil ordering of a layer list, clipping,
// post-processing of a render target and picture blocks.
//
// Layers live in a 960 x 540 space centred on the screen, y downwards. Property values are
// mostly thousandths (1000 = 1.0); the numbers are part of the scenario interface. Everything
// here is for the GL thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/Color.h"
#include "base/Matrix.h"
#include "base/Point.h"
#include "base/Rect.h"
#include "graphics/Mover.h"
#include "graphics/Shaders.h"

namespace rinto {

class PictureBlock;
class RenderTexture;

class Layer {
public:
    enum PROPERTY {
        PROP_X = 0,
        PROP_Y = 1,
        PROP_Z = 2,  // translation z = value - 1000, perspective scale 1000 / value
        PROP_OFFSET_X = 3,
        PROP_OFFSET_Y = 4,
        PROP_PRIORITY = 5,  // smaller is nearer the viewer
        PROP_COLOR_R = 6,   // 1000 neutral, up to 2000
        PROP_COLOR_G = 7,
        PROP_COLOR_B = 8,
        PROP_ALPHA = 9,
        PROP_PIVOT_X = 10,
        PROP_PIVOT_Y = 11,
        PROP_SCALE_X = 12,
        PROP_SCALE_Y = 13,
        PROP_ROTATE = 14,  // thousandths of a full turn
        PROP_ORIGIN_X = 15,
        PROP_ORIGIN_Y = 16,
        PROP_VISIBLE = 17,
        PROP_BLEND = 18,   // 0 alpha, 1 additive, 2 subtractive
        PROP_FILTER = 19,  // 0 none, 1 mono, 2 fill, 3 negative, 4 gamma
        PROP_FLAGS = 20,   // FLAG_*
        PROP_FILTER_R = 21,
        PROP_FILTER_G = 22,
        PROP_FILTER_B = 23,
        PROP_FILTER_A = 24,
        PROP_QUAKE_X_WAVE = 25,
        PROP_QUAKE_X_AMP = 26,
        PROP_QUAKE_X_PERIOD = 27,
        PROP_QUAKE_Y_WAVE = 28,
        PROP_QUAKE_Y_AMP = 29,
        PROP_QUAKE_Y_PERIOD = 30,
        PROP_ROTATE_WAVE = 31,
        PROP_ROTATE_AMP = 32,
        PROP_ROTATE_PERIOD = 33,
        PROP_SCALE_X_WAVE = 34,
        PROP_SCALE_X_AMP = 35,
        PROP_SCALE_X_PERIOD = 36,
        PROP_SCALE_Y_WAVE = 37,
        PROP_SCALE_Y_AMP = 38,
        PROP_SCALE_Y_PERIOD = 39,
        PROP_ALPHA_WAVE = 40,
        PROP_ALPHA_AMP = 41,
        PROP_ALPHA_PERIOD = 42,
        PROP_AFTERIMAGE = 43,
        PROP_AFTERIMAGE_SCALE = 44,
        PROP_AFTERIMAGE_ROTATE = 45,
        PROP_AFTERIMAGE_X = 46,
        PROP_AFTERIMAGE_Y = 47,
        PROP_CLIP_LEFT = 48,  // clip rectangle in the 960 x 544 target space
        PROP_CLIP_TOP = 49,
        PROP_CLIP_RIGHT = 50,
        PROP_CLIP_BOTTOM = 51,
        PROP_RESERVED = 52,  // kept and saved, read by no layer kind
        PROP_BLUR = 53,
        PROP_BLINK = 54,
        PROP_CAMERA_X = 55,
        PROP_CAMERA_Y = 56,
        PROP_CAMERA_Z = 57,
        PROP_SCROLL_X = 58,
        PROP_SCROLL_Y = 59,
        PROP_COUNT = 60,
    };

    // Bits of PROP_FLAGS.
    enum : unsigned {
        FLAG_NO_PARENT_TRANSFORM = 1,
        FLAG_NO_PARENT_QUAKE = 2,
    };

    // The six oscillators, each driven by a (wave, amplitude, period) property triple.
    enum WAVE {
        WAVE_QUAKE_X,
        WAVE_QUAKE_Y,
        WAVE_ROTATE,
        WAVE_SCALE_X,
        WAVE_SCALE_Y,
        WAVE_ALPHA,
        WAVE_COUNT,
    };

    static constexpr int kBlendCount = 3;
    static constexpr int kFilterCount = 5;
    // The stencil buffer has 8 bits: one list uses at most this many order numbers.
    static constexpr int kMaxOrders = 255;

    // What a parent hands its children.
    struct RenderParam {
        Matrix world;
        Matrix camera;
        Point offset;
        Point quake;
    };

    // How the blocks of one layer are drawn in one pass; filled by SetupBlock.
    struct RenderState {
        bool opaquePass = false;
        // The opaque rectangles were drawn in the opaque pass; the translucent pass draws only
        // the translucent ones.
        bool onlyTranslucent = false;
        Color color;
        int blend = 0;
        int filter = 0;
        Color param;
    };

    // A decoded picture block: a texture with the rectangles worth drawing, opaque ones first.
    // Owns its GL objects; a block without rectangles has none.
    struct Block {
        Block() = default;
        ~Block();
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
        Block(Block&& other) noexcept;
        Block& operator=(Block&& other) noexcept;

        uint16_t flags = 0;
        uint16_t vertexCount = 0;
        uint16_t opaqueIndexCount = 0;
        uint16_t translucentIndexCount = 0;
        int16_t originX = 0;
        int16_t originY = 0;
        uint16_t textureWidth = 0;
        uint16_t textureHeight = 0;
        unsigned vertexBuffer = 0;
        unsigned indexBuffer = 0;
        unsigned texture = 0;
    };

    // Bits of Block::flags.
    enum : unsigned {
        BLOCK_NO_ALPHA_PLANE = 1,  // with BLOCK_PALETTE
        BLOCK_PALETTE = 2,
    };

    // With a source: its seeds, properties (with queued moves), phases, tag and sub-Z. Without:
    // fresh random seeds and default properties.
    explicit Layer(const Layer* source);
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // Null for an index outside 0 ... 59 (a caller error, also asserted).
    virtual Mover* GetProperty(int index);
    virtual const Mover* GetProperty(int index) const;
    virtual void Skip();
    virtual void Update(float frames);
    // Stencil order numbers the layer consumes in a list.
    virtual int GetUsingOrders() const { return 1; }
    // Groups and effects draw their offscreen targets here, before any list is rendered.
    virtual void PreRender(const RenderParam& /*parent*/) {}
    virtual void Render(const RenderParam& parent, int order, bool opaquePass) = 0;
    // An independent copy; null for kinds that are never copied.
    virtual std::unique_ptr<Layer> Clone() const = 0;

    void ResetProperties();
    // All 60 movers whole (with their queues) and the six phases; not the seeds.
    void CopyProperties(const Layer* source);
    static float GetDefaultPropertyValue(int index);
    // 0 for an index outside 0 ... 59.
    float GetPropertyValue(int index) const;

    void SetTag(int tag) { tag_ = tag; }
    int GetTag() const { return tag_; }
    // Breaks ties of PROP_PRIORITY: at equal priority the larger sub-Z is in front.
    void SetSubZ(int subZ) { subZ_ = subZ; }
    int GetSubZ() const { return subZ_; }

    unsigned GetSeed(int wave) const { return seeds_[wave]; }
    float GetPhase(int wave) const { return phases_[wave]; }

    bool IsVisible() const;
    Color GetColor() const;
    Matrix GetTransform() const;
    Matrix GetCameraTransform() const;
    Point GetQuakePos() const;
    int GetBlend() const;
    int GetFilter() const;
    Color GetFilterParam() const;
    Matrix GetMotionBlurTransform() const;
    // Rect::Null when the rectangle covers the whole 960 x 544 target.
    Rect GetClipRect() const;
    RenderParam UpdateRenderParam(const RenderParam& parent) const;
    Matrix GetWVP(const RenderParam& param) const;

    static Matrix GetProjMatrix();
    static Matrix GetOrthoMatrix();
    // Value of a wave of `type` at `phase`; type 0 draws its strength per whole cycle from
    // `seed`, the same for every frame of that cycle.
    static float CalcPos(float phase, int type, unsigned seed);
    // Phase advanced by `delta` cycles; the cycle count is kept modulo 1000.
    static float UpdatePos(float phase, float delta);
    // Perspective: scales by 1000 / (z + 1000) and flattens z.
    static Matrix ModifyTransform(const Matrix& m);

    // Renders one layer with order 1, optionally with the black fill between the passes. The
    // bound target needs a stencil buffer.
    static void RenderLayer(const RenderParam& param, Layer* layer, bool fillBG);
    // `layers` sorted back to front (the last is in front): the opaque pass front to back under
    // the stencil order test, the black fill where nothing was drawn, then the translucent pass
    // back to front. Orders beyond 255 are clamped (and logged): such layers may overdraw.
    static void RenderLayers(const RenderParam& param, const std::vector<Layer*>& layers, int firstOrder);
    static void FillBG();
    // Pixels drawn after this keep only where the stored order is below `order` (or equal, when
    // inclusive), and stamp `order`. With useClip, only inside the rectangle of Clip().
    static void BeginMask(int order, bool inclusive, bool useClip);
    static void EndMask();
    // Prepares the depth buffer so that BeginMask(..., true) draws only inside `rect`. False
    // (nothing done) for a null rectangle.
    static bool Clip(const Rect& rect);
    // Applies a colour and filter to the whole bound target of _targetWidth x _targetHeight.
    static void PostProcess(const Color& color, int filter, const Color& param);
    // The filter of the layer programs on one colour.
    static Color ApplyFilter(const Color& color, int filter, const Color& param);
    static bool IsFilterNone(int filter, const Color& param);

    // Decodes a block record of `recordBytes` bytes (the rest of its file). False, with a log
    // line and `block` left empty, when the counts or the pixel data do not fit.
    static bool InitBlock(Block& block, const void* record, size_t recordBytes);
    // Uploads a record already checked by PictureBlock::Open; false (logged) when its pixel data
    // do not decode. `record`'s bytes need only live for the call.
    static bool InitBlock(Block& block, const PictureBlock& record);
    static void FreeBlock(Block& block);
    // False when the layer draws nothing in this pass.
    static bool SetupBlock(RenderState& state, bool opaquePass, const Color& color, int blend, int filter,
                           const Color& param);
    // False when nothing was drawn.
    static bool RenderBlock(RenderState& state, const Block& block, const Matrix& wvp);
    // `rect` is left, top, right, bottom in the space `m` maps to (clip space for culling).
    static bool IsIntersectsBlock(const Block& block, const Matrix& m, const float* rect);

    // Draws an effect's full-target texture in the opaque pass.
    void RenderPreparedTexture(int order, bool opaquePass, RenderTexture* texture);
    // (0, 0) ... (960, 544) with texture coordinates 0 ... 1 as a strip, for the current program
    // (x, y, u, v vertices); through GetOrthoMatrix it covers the target.
    static void DrawTargetQuad();
    // A texture over the full 960 x 544 target, opaque, under BeginMask(order, false, false).
    static void DrawTargetTexture(unsigned texture, Shaders::SHADER shader, const Color& color,
                                  const Color& param, int order);

    static const float _defaultPropValues[PROP_COUNT];
    static const Shaders::BLENDFUNC _blendFuncs[kBlendCount];
    static const Shaders::SHADER _shaders[kFilterCount];
    // Pixel size of the target bound by a group or screen; post-processing copies this much.
    static unsigned _targetWidth;
    static unsigned _targetHeight;

private:
    float Wave(int wave) const;

    int tag_ = 0;
    int subZ_ = 0;
    Mover props_[PROP_COUNT];
    unsigned seeds_[WAVE_COUNT] = {};
    float phases_[WAVE_COUNT] = {};
};

}  // namespace rinto
