/*
 * Builds and combines 4 x 4 transforms stored as 16 floats, row after row. The factories start
 * from the identity and overwrite only the elements they need. Products, transposes and inverses
 * are built in a separate result, so the operands stay intact and a matrix may be multiplied by
 * itself.
 */
#include "base/Matrix.h"

#include <cmath>

namespace rinto {

Matrix::Matrix() : m_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

Matrix::Matrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
               float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
    : m_{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33} {}

Matrix Matrix::Identity() {
    return Matrix();
}

Matrix Matrix::Translation(float x, float y, float z) {
    Matrix m;
    m.m_[12] = x;
    m.m_[13] = y;
    m.m_[14] = z;
    return m;
}

// Row 0 is where +x ends up: (1, 0) becomes (c, s), which at a quarter turn is (0, 1) up to
// rounding.
Matrix Matrix::RotationZ(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Matrix m;
    m.m_[0] = c;
    m.m_[1] = s;
    m.m_[4] = -s;
    m.m_[5] = c;
    return m;
}

Matrix Matrix::Scaling(float x, float y, float z) {
    Matrix m;
    m.m_[0] = x;
    m.m_[5] = y;
    m.m_[10] = z;
    return m;
}

// Maps left ... right and bottom ... top to -1 ... 1. For left = 0 and right = 800 the scale is
// 0.0025 and the offset -1, so x = 800 gives 2 - 1 = 1. In depth, z = -zNear goes to -1 and z =
// -zFar to 1. The two bounds of each pair must differ, or the divisions have a zero divisor.
Matrix Matrix::OrthoOffCenter(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix m;
    m.m_[0] = 2.0f / (right - left);
    m.m_[5] = 2.0f / (top - bottom);
    m.m_[10] = 2.0f / (zNear - zFar);
    m.m_[12] = (left + right) / (left - right);
    m.m_[13] = (bottom + top) / (bottom - top);
    m.m_[14] = (zNear + zFar) / (zNear - zFar);
    return m;
}

Matrix Matrix::Mul(const Matrix& other) const {
    Matrix out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += m_[4 * r + k] * other.m_[4 * k + c];
            out.m_[4 * r + c] = sum;
        }
    }
    return out;
}

Matrix Matrix::Transpose() const {
    Matrix out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) out.m_[4 * r + c] = m_[4 * c + r];
    }
    return out;
}

Matrix Matrix::Inverse() const {
    const float* m = m_;
    float inv[16];
    // Cofactor expansion; the 2 x 2 minors of the lower and upper halves are shared.
    const float s0 = m[0] * m[5] - m[4] * m[1];
    // The s minors come from rows 0 and 1, the c minors from rows 2 and 3, both numbered by column
    // pair: 01, 02, 03, 12, 13, 23. The determinant multiplies each s by the c of the
    // complementary columns, hence s0 with c5.
    const float s1 = m[0] * m[6] - m[4] * m[2];
    const float s2 = m[0] * m[7] - m[4] * m[3];
    const float s3 = m[1] * m[6] - m[5] * m[2];
    const float s4 = m[1] * m[7] - m[5] * m[3];
    const float s5 = m[2] * m[7] - m[6] * m[3];
    const float c5 = m[10] * m[15] - m[14] * m[11];
    const float c4 = m[9] * m[15] - m[13] * m[11];
    const float c3 = m[9] * m[14] - m[13] * m[10];
    const float c2 = m[8] * m[15] - m[12] * m[11];
    const float c1 = m[8] * m[14] - m[12] * m[10];
    const float c0 = m[8] * m[13] - m[12] * m[9];
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Only an exact zero counts as singular; a nearly singular matrix is still inverted. The
    // second test catches elements that are NaN or overflow the determinant.
    if (det == 0.0f || !std::isfinite(det)) return Matrix();
    const float d = 1.0f / det;
    // In each row of the result the first two elements use the c minors and the last two the s
    // minors, with signs alternating like a chessboard.
    inv[0] = (m[5] * c5 - m[6] * c4 + m[7] * c3) * d;
    inv[1] = (-m[1] * c5 + m[2] * c4 - m[3] * c3) * d;
    inv[2] = (m[13] * s5 - m[14] * s4 + m[15] * s3) * d;
    inv[3] = (-m[9] * s5 + m[10] * s4 - m[11] * s3) * d;
    inv[4] = (-m[4] * c5 + m[6] * c2 - m[7] * c1) * d;
    inv[5] = (m[0] * c5 - m[2] * c2 + m[3] * c1) * d;
    inv[6] = (-m[12] * s5 + m[14] * s2 - m[15] * s1) * d;
    inv[7] = (m[8] * s5 - m[10] * s2 + m[11] * s1) * d;
    inv[8] = (m[4] * c4 - m[5] * c2 + m[7] * c0) * d;
    inv[9] = (-m[0] * c4 + m[1] * c2 - m[3] * c0) * d;
    inv[10] = (m[12] * s4 - m[13] * s2 + m[15] * s0) * d;
    inv[11] = (-m[8] * s4 + m[9] * s2 - m[11] * s0) * d;
    inv[12] = (-m[4] * c3 + m[5] * c1 - m[6] * c0) * d;
    inv[13] = (m[0] * c3 - m[1] * c1 + m[2] * c0) * d;
    inv[14] = (-m[12] * s3 + m[13] * s1 - m[14] * s0) * d;
    inv[15] = (m[8] * s3 - m[9] * s1 + m[10] * s0) * d;
    Matrix out;
    for (int k = 0; k < 16; ++k) out.m_[k] = inv[k];
    return out;
}

}  // namespace rinto
