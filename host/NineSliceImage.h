// A PNG picture stretched to any size by nine slices: the corners keep their size, the edges
// stretch along one axis and the middle along both. The inset rectangle (in the picture's
// pixels, origin top left) is the part that stretches. Optionally filled only from the left up
// to a percentage, as a loading bar. GL thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/Texture.h"
#include "host/Widget.h"

namespace host {

struct Insets {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

class NineSliceImage : public Widget {
public:
    // `name` is looked up through Files::FullPath. Null with a log line when the file is missing
    // or broken. The widget starts at the picture's size.
    static std::unique_ptr<NineSliceImage> FromFile(const std::string& name, const Insets& insets);

    void SetTint(uint32_t argb) { tint_ = argb; }
    // 0..100 of the width is drawn; 100 (the default) draws all of it.
    void SetPercent(float percent) { percent_ = percent < 0 ? 0 : (percent > 100 ? 100 : percent); }
    float Percent() const { return percent_; }

protected:
    NineSliceImage() = default;
    void Draw(Painter& painter, const RectF& bounds) override;

private:
    Texture texture_;
    Insets insets_;
    uint32_t tint_ = 0xFFFFFFFF;
    float percent_ = 100;
};

}  // namespace host
