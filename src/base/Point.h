#pragma once

#include <cmath>

namespace rinto {

class Point {
public:
    Point() = default;
    Point(float x, float y) : x(x), y(y) {}

    // Null means "not set" and is recognised by NaN.
    bool IsNull() const { return std::isnan(x) || std::isnan(y); }

    static const Point Zero;
    static const Point Null;

    float x = 0.0f;
    float y = 0.0f;
};

}  // namespace rinto
