#pragma once

#include <cmath>

namespace rinto {

class Size {
public:
    Size() = default;
    Size(float width, float height) : width(width), height(height) {}

    // Null means "not set" and is recognised by NaN.
    bool IsNull() const { return std::isnan(width) || std::isnan(height); }

    static const Size Empty;
    static const Size Null;

    float width = 0.0f;
    float height = 0.0f;
};

}  // namespace rinto
