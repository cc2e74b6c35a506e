// The host's own small renderer for its widgets: solid and textured rectangles in design units
// (origin bottom left, y up) over the current viewport. It owns its GL program, so it lives and
// dies with one context. GL thread only.
#pragma once

#include <memory>
#include <vector>

namespace host {

class Texture;

struct RectF {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool Contains(float px, float py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

class Painter {
public:
    // Null (with a log line) when the program cannot be built.
    static std::unique_ptr<Painter> Create();
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Maps the design area onto the current viewport for the draws that follow.
    void Begin(float designWidth, float designHeight);

    // Colours are 0xAARRGGBB, not premultiplied.
    void FillRect(const RectF& rect, uint32_t argb);
    // `uv` picks the part of the texture, v = 0 at the top. The tint multiplies every texel; an
    // alpha-only texture (text) is drawn in the tint's colour.
    void DrawTexture(const Texture& texture, const RectF& rect, uint32_t tintArgb,
                     const RectF& uv = {0, 0, 1, 1});

    // Draws outside the innermost clip are dropped; clips nest by intersection.
    void PushClip(const RectF& rect);
    void PopClip();

private:
    Painter() = default;
    void Draw(const RectF& rect, const RectF& uv, uint32_t argb, unsigned texture, bool alphaOnly);
    void ApplyClip();

    unsigned program_ = 0;
    static constexpr unsigned kPositionAttribute = 0;
    static constexpr unsigned kUvAttribute = 1;
    int transformLocation_ = -1;
    int colorLocation_ = -1;
    int modeLocation_ = -1;
    int samplerLocation_ = -1;
    float designWidth_ = 1;
    float designHeight_ = 1;
    int viewport_[4] = {0, 0, 1, 1};
    std::vector<RectF> clips_;
};

}  // namespace host
