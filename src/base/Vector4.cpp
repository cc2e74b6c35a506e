/*
 * Multiplies the four components, as a row vector, by a matrix stored row after row.
 */
#include "base/Vector4.h"

#include "base/Matrix.h"

namespace rinto {

Vector4 Vector4::Transform(const Matrix& m) const {
    Vector4 out;
    for (int c = 0; c < 4; ++c) {
        out[c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + w * m[12 + c];
    }
    return out;
}

}  // namespace rinto
