// 4 x 4 float matrix for row vectors: v' = v x M, translation in row 3, A.Mul(B) applies A first.
#pragma once

namespace rinto {

class Matrix {
public:
    // Identity.
    Matrix();
    // Elements in array order: row 0 first (m00 m01 m02 m03, m10 ...).
    Matrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
           float m21, float m22, float m23, float m30, float m31, float m32, float m33);

    static Matrix Identity();
    static Matrix Translation(float x, float y, float z);
    // Radians; positive turns +x towards +y.
    static Matrix RotationZ(float angle);
    static Matrix Scaling(float x, float y, float z);
    static Matrix OrthoOffCenter(float left, float right, float bottom, float top, float zNear, float zFar);

    Matrix Mul(const Matrix& other) const;
    Matrix Transpose() const;
    // A singular matrix has no inverse; the identity is returned for it.
    Matrix Inverse() const;

    // Column i of row j: array element 4j + i.
    float GetValue(int i, int j) const { return m_[4 * j + i]; }
    void SetValue(int i, int j, float value) { m_[4 * j + i] = value; }

    float operator[](int k) const { return m_[k]; }
    float& operator[](int k) { return m_[k]; }
    // The 16 elements in array order, ready for upload after Transpose().
    const float* Data() const { return m_; }

private:
    float m_[16];
};

}  // namespace rinto
