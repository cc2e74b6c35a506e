/*
 * Holds the vector operations that need a square root, a matrix or more than a line of arithmetic.
 */
#include "base/Vector3.h"

#include <cmath>

#include "base/Matrix.h"
#include "base/Vector4.h"

namespace rinto {

Vector3 Vector3::Cross(const Vector3& v) const {
    return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
}

float Vector3::Length() const {
    return std::sqrt(Dot(*this));
}

Vector3 Vector3::Normalize() const {
    const float length = Length();
    if (length == 0.0f) return *this;
    return Div(length);
}

Vector3 Vector3::Lerp(const Vector3& v, float t) const {
    // t is not clamped: 0 gives this vector, and values outside 0 to 1 extrapolate along the same
    // line.
    return Add(v.Sub(*this).Mul(t));
}

Vector4 Vector3::Transform(const Matrix& m) const {
    return Vector4(*this, 1.0f).Transform(m);
}

Vector3 Vector3::TransformCoord(const Matrix& m) const {
    const Vector4 h = Transform(m);
    return {h.x / h.w, h.y / h.w, h.z / h.w};
}

}  // namespace rinto
