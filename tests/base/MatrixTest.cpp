/*
 * Checks the matrix and vector types against values worked out by hand, all for row vectors: the
 * point stands left of the matrix, so in A.Mul(B) the effect of A comes first and a translation
 * sits in elements 12 to 14. Whole matrices and transformed points go through the two ExpectNear
 * overloads, while the remaining checks compare single elements directly. The projection kScreen
 * is shared by the transform table and the inverse test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/Matrix.h"
#include "base/Vector3.h"
#include "base/Vector4.h"

namespace rinto {
namespace {

constexpr float kPi = 3.14159265f;

// The tolerance is absolute, so it suits expected values of about this size; the index in the
// message tells which component is off.
void ExpectNear(const Vector4& actual, const Vector4& expected) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "component " << i;
}

void ExpectNear(const Matrix& actual, const Matrix& expected) {
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(actual[k], expected[k], 1e-4f) << "element " << k;
}

// The third argument is the bottom edge, so y runs downwards as in pixels: y = 0 lands on 1 and y
// = 1080 on -1. For x, 960 * 2 / 1920 - 1 = 0.
const Matrix kScreen = Matrix::OrthoOffCenter(0, 1920, 1080, 0, -1, 1);

TEST(MatrixTest, TransformsRowVectorsInProductOrder) {
    struct Case {
        const char* name;
        Matrix m;
        Vector3 in;
        Vector4 expected;
    };
    // The two mixed pairs use the same factors in opposite order, so a swapped product shows: x
    // goes (0 + 1) * 2 = 2 in one and 1 * 2 + 1 = 3 in the other.
    const Case cases[] = {
        {"screen centre", kScreen, {960, 540, 0}, {0, 0, 0, 1}},
        {"screen top left", kScreen, {0, 0, 0}, {-1, 1, 0, 1}},
        {"screen bottom right", kScreen, {1920, 1080, 0}, {1, -1, 0, 1}},
        {"translate then scale",
         Matrix::Translation(1, 2, 3).Mul(Matrix::Scaling(2, 2, 2)),
         {0, 0, 0},
         {2, 4, 6, 1}},
        {"scale then translate",
         Matrix::Scaling(2, 2, 2).Mul(Matrix::Translation(1, 2, 3)),
         {1, 1, 1},
         {3, 4, 5, 1}},
        {"quarter turn", Matrix::RotationZ(kPi / 2), {1, 0, 0}, {0, 1, 0, 1}},
        {"turn then move",
         Matrix::RotationZ(kPi / 2).Mul(Matrix::Translation(10, 0, 0)),
         {0, 1, 0},
         {9, 0, 0, 1}},
        {"identity", Matrix(), {3, -4, 5}, {3, -4, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(c.in.Transform(c.m), c.expected);
        // A Vector3 must transform as if it had w = 1, or translations would be lost, so the
        // widened point has to give the same result.
        ExpectNear(Vector4(c.in, 1).Transform(c.m), c.expected);
    }
}

TEST(MatrixTest, GetValueAddressesColumnThenRow) {
    const Matrix t = Matrix::Translation(5, 6, 7);
    EXPECT_EQ(t[12], 5);
    EXPECT_EQ(t[13], 6);
    EXPECT_EQ(t[14], 7);
    // GetValue(i, j) is element 4j + i: column i of row j.
    EXPECT_EQ(t.GetValue(0, 3), 5);
    EXPECT_EQ(t.GetValue(2, 3), 7);
    EXPECT_EQ(t.GetValue(3, 0), 0);

    Matrix m;
    // The element is 4 * 2 + 1 = 9; after the transpose, column and row swap and it is 4 * 1 + 2 =
    // 6.
    m.SetValue(1, 2, 42);
    EXPECT_EQ(m[9], 42);
    EXPECT_EQ(m.Transpose()[6], 42);

    const Matrix r = Matrix::RotationZ(0.5f);
    // The signs fix the direction of the turn: with row vectors the positive sine belongs in row
    // 0, and swapped signs would turn the other way.
    EXPECT_FLOAT_EQ(r[1], std::sin(0.5f));
    EXPECT_FLOAT_EQ(r[4], -std::sin(0.5f));
}

TEST(MatrixTest, OrthoOffCenterElements) {
    const Matrix m = Matrix::OrthoOffCenter(-2, 6, 1, 5, 0.5f, 10);
    // A default matrix is the identity, so the elements not assigned below are checked too, as 0
    // or as 1 in the last place.
    Matrix expected;
    expected[0] = 2.0f / 8;
    expected[5] = 2.0f / 4;
    // Dividing by near minus far flips the depth: z = -0.5 comes out as -1 and z = -10 as 1.
    expected[10] = 2.0f / (0.5f - 10);
    expected[12] = 4.0f / -8;
    expected[13] = 6.0f / -4;
    expected[14] = 10.5f / (0.5f - 10);
    ExpectNear(m, expected);
}

TEST(MatrixTest, InverseUndoesTheMatrix) {
    const Matrix m = Matrix::Scaling(2, 3, 4)
                         .Mul(Matrix::RotationZ(0.7f))
                         .Mul(Matrix::Translation(10, -20, 5))
                         .Mul(kScreen);
    ExpectNear(m.Mul(m.Inverse()), Matrix());
    ExpectNear(m.Inverse().Mul(m), Matrix());
    // The bounds on x and y are looser because undoing kScreen scales rounding errors by 960 and
    // 540.
    const Vector3 p(123, 456, 0.25f);
    const Vector3 back = p.TransformCoord(m).TransformCoord(m.Inverse());
    EXPECT_NEAR(back.x, p.x, 1e-2f);
    EXPECT_NEAR(back.y, p.y, 1e-2f);
    EXPECT_NEAR(back.z, p.z, 1e-4f);

    // A zero scale leaves no inverse, and the agreed answer is then the identity.
    ExpectNear(Matrix::Scaling(1, 0, 1).Inverse(), Matrix());
}

TEST(MatrixTest, TransformCoordDividesByW) {
    Matrix m;
    m[3] = 1;  // w' = x + 1
    // Here w' = 3 + 1 = 4, which gives 3 / 4, 8 / 4 and 12 / 4.
    const Vector3 out = Vector3(3, 8, 12).TransformCoord(m);
    EXPECT_FLOAT_EQ(out.x, 0.75f);
    EXPECT_FLOAT_EQ(out.y, 2);
    EXPECT_FLOAT_EQ(out.z, 3);
}

TEST(VectorTest, Arithmetic) {
    const Vector3 a(1, 2, 3);
    const Vector3 b(4, -5, 6);
    const Vector3 cross = a.Cross(b);
    EXPECT_EQ(cross.x, 2 * 6 - 3 * -5);
    EXPECT_EQ(cross.y, 3 * 4 - 1 * 6);
    EXPECT_EQ(cross.z, 1 * -5 - 2 * 4);
    EXPECT_EQ(a.Dot(b), 4 - 10 + 18);
    EXPECT_FLOAT_EQ(Vector3(3, 4, 0).Length(), 5);
    EXPECT_FLOAT_EQ(Vector3(0, 0, -7).Normalize().z, -1);
    // A zero vector has no direction; it must stay zero, where a division by its length would give
    // NaN.
    const Vector3 zero = Vector3().Normalize();
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.Length(), 0);
    // The result is a + (b - a) * 0.25, so y is 2 + (-7) * 0.25 = 0.25.
    const Vector3 mid = a.Lerp(b, 0.25f);
    EXPECT_FLOAT_EQ(mid.x, 1.75f);
    EXPECT_FLOAT_EQ(mid.y, 0.25f);
    EXPECT_FLOAT_EQ(mid.z, 3.75f);
    EXPECT_EQ(a.Sub(b).Add(b).Mul(2).Div(2).y, 2);

    Vector3 v;
    v.SetY(9);
    v[2] = 4;
    EXPECT_EQ(v.GetY(), 9);
    EXPECT_EQ(v.GetZ(), 4);

    const Vector4 all(2.5f);
    EXPECT_EQ(all.GetW(), 2.5f);
    EXPECT_EQ(Vector4(a, 7).Dot(Vector4(1, 1, 1, 1)), 13);
}

}  // namespace
}  // namespace rinto
