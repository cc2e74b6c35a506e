#pragma once

namespace rinto {

class Matrix;
class Vector4;

class Vector3 {
public:
    Vector3() = default;
    Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

    float GetX() const { return x; }
    float GetY() const { return y; }
    float GetZ() const { return z; }
    void SetX(float value) { x = value; }
    void SetY(float value) { y = value; }
    void SetZ(float value) { z = value; }
    // 0 x, 1 y, 2 z.
    float operator[](int i) const { return (&x)[i]; }
    float& operator[](int i) { return (&x)[i]; }

    Vector3 Add(const Vector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Vector3 Sub(const Vector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    Vector3 Mul(float s) const { return {x * s, y * s, z * s}; }
    Vector3 Div(float s) const { return {x / s, y / s, z / s}; }
    float Dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    Vector3 Cross(const Vector3& v) const;
    float Length() const;
    // The zero vector stays zero rather than becoming NaN.
    Vector3 Normalize() const;
    // this + (v - this) x t
    Vector3 Lerp(const Vector3& v, float t) const;
    // (x, y, z, 1) x m
    Vector4 Transform(const Matrix& m) const;
    // Transform divided by its w.
    Vector3 TransformCoord(const Matrix& m) const;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

}  // namespace rinto
