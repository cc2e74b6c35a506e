/*
 * Checks a text overlay that works as a grid of character cells, first by reading cells back and
 * then by drawing them. The grid test runs without the GL fixture, while the render test builds
 * the shaders for its whole suite and compares draw counts and pixels.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "app/DebugInfo.h"
#include "graphics/Shaders.h"
#include "host/FrameStats.h"
#include "support/GLTest.h"

namespace rinto {
namespace {

TEST(DebugInfoTest, GridAndPrinting) {
    DebugInfo overlay(1920, 1080, 32);
    EXPECT_EQ(overlay.Columns(), 60);
    // A part cell is dropped: 1080 / 32 is 33.75, which gives 33 rows.
    EXPECT_EQ(overlay.Rows(), 33);

    overlay.Print(57, 0, "abcdef");
    EXPECT_EQ(overlay.CharAt(57, 0), 'A');
    EXPECT_EQ(overlay.CharAt(59, 0), 'C');
    EXPECT_EQ(overlay.CharAt(0, 1), ' ') << "text beyond the row end is cut, not wrapped";

    // "42~" starts two columns left of the grid, so only its third character lands in column 0.
    // The colour keeps its low 24 bits.
    overlay.PrintCF(-2, 2, 0x12345678, "%d~", 42);
    EXPECT_EQ(overlay.CharAt(0, 2), '?') << "characters past 95 have no glyph";
    EXPECT_EQ(overlay.ColorAt(0, 2), 0x345678u);

    overlay.Print(0, -1, "X");
    overlay.Print(0, 33, "X");
    for (int y = 0; y < overlay.Rows(); ++y) EXPECT_NE(overlay.CharAt(0, y), 'X');

    overlay.Clear();
    EXPECT_EQ(overlay.CharAt(57, 0), ' ');
}

class DebugInfoRenderTest : public test::GLTest {
protected:
    static void SetUpTestSuite() {
        GLTest::SetUpTestSuite();
        ASSERT_TRUE(Shaders::Initialize());
    }
    static void TearDownTestSuite() {
        Shaders::Finalize();
        GLTest::TearDownTestSuite();
    }
};

TEST_F(DebugInfoRenderTest, DrawsOnlyWhatIsPrintedAtItsCell) {
    DebugInfo overlay(256, 256, 32);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    host::FrameStats::EndFrame();
    overlay.Print(0, 0, "   ");
    overlay.Render();
    EXPECT_EQ(host::FrameStats::Current().drawCalls, 0u) << "blank cells draw nothing";

    // 'H' lights the glyph's second pixel column from the top row down.
    overlay.PrintC(0, 0, 0x00FF00, "H");
    // No frame has ended since the blank render, so a total of 1 also proves that render added
    // nothing. One cell is two triangles, 6 vertices.
    overlay.Render();
    EXPECT_EQ(host::FrameStats::Current().drawCalls, 1u);
    EXPECT_EQ(host::FrameStats::Current().vertices, 6u);
    // Cell (0, 0) is the top-left 32 x 32 square; 4 units per glyph pixel. GL rows count up.
    EXPECT_EQ(ReadPixel(4 + 2, kHeight - 1 - 2), 0xFF00FF00u);
    EXPECT_EQ(ReadPixel(0, kHeight - 1 - 2), 0xFF000000u);
    EXPECT_EQ(ReadPixel(100, 100), 0xFF000000u);
}

}  // namespace
}  // namespace rinto
