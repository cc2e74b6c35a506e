// The position indicator of scrolling lists: a track and a thumb, each a three-part strip 32
// units wide cut from the system atlas (sprite "scroll", or "scroll2" for type 1; the track is
// the sprite's upper half, the thumb its lower half; 20-unit caps). The bar is vertical as the
// save menu uses it, or the same bar turned on its side. GL thread only for the drawing.
#pragma once

#include "base/Matrix.h"
#include "base/Point.h"

namespace rinto {

class Size;

class ScrollBar {
public:
    struct Info {
        float position = 0.0f;
        float view = 0.0f;
        float minimum = 0.0f;
        float total = 0.0f;
    };
    // Where a strip begins and ends along the bar, in units from the location.
    struct Span {
        float begin = 0.0f;
        float end = 0.0f;
    };

    static constexpr float kWidth = 32.0f;
    static constexpr float kCap = 20.0f;
    static constexpr float kMinLength = 32.0f;
    // The thumb of a bar shorter than this would not fit its caps.
    static constexpr float kMinThumbLength = 2 * kCap;

    // Orientation 1 runs down the screen from the location, 0 to its right.
    void SetLength(float length, int orientation);
    void SetType(int type) { type_ = type; }
    void SetLocation(const Point& location) { location_ = location; }
    // A total not above the minimum is kept but shows the track alone.
    void SetInfo(const Info& info) { info_ = info; }
    const Info& GetInfo() const { return info_; }
    float GetLength() const { return length_; }

    // The track covers the whole length.
    Span GetTrack() const;
    // False when only the track is drawn: a total not above the minimum, or a bar too short for
    // a thumb. The thumb stays inside the track when the position or the view overshoot.
    bool GetThumb(Span& thumb) const;

    // In a screen of `size` units, origin at the top left.
    void Render(const Size& size) const;
    void RenderWithWVP(const Matrix& wvp) const;

private:
    float length_ = kMinLength;
    bool vertical_ = true;
    int type_ = 0;
    Point location_ = Point(0, 0);
    Info info_;
};

}  // namespace rinto
