/*
 * Holds four floats that are reached by name or by position. Transform writes its result through
 * the index operator, so the order of the fields is part of the interface.
 */
#pragma once

#include "base/Vector3.h"

namespace rinto {

class Matrix;

class Vector4 {
public:
    Vector4() = default;
    Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    // All four components.
    explicit Vector4(float all) : x(all), y(all), z(all), w(all) {}
    Vector4(const Vector3& v, float w) : x(v.x), y(v.y), z(v.z), w(w) {}

    float GetX() const { return x; }
    float GetY() const { return y; }
    float GetZ() const { return z; }
    float GetW() const { return w; }
    void SetX(float value) { x = value; }
    void SetY(float value) { y = value; }
    void SetZ(float value) { z = value; }
    void SetW(float value) { w = value; }
    // 0 x, 1 y, 2 z, 3 w.
    float operator[](int i) const { return (&x)[i]; }
    // The index counts on from x, so i must be 0 to 3.
    float& operator[](int i) { return (&x)[i]; }

    float Dot(const Vector4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }
    // this x m
    Vector4 Transform(const Matrix& m) const;

    // Keep these four in index order with nothing between them: index 2 has to land on z.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

}  // namespace rinto
