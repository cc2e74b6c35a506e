/*
 * Pairs an origin with a size, and lets the parts themselves carry the unset state instead of
 * keeping a separate flag.
 */
#pragma once

#include "base/Point.h"
#include "base/Size.h"

namespace rinto {

class Rect {
public:
    Rect() = default;
    Rect(const Point& origin, const Size& size) : origin(origin), size(size) {}
    Rect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}

    // Null when either part is null.
    bool IsNull() const { return origin.IsNull() || size.IsNull(); }

    static const Rect Null;

    Point origin;
    Size size;
};

}  // namespace rinto
