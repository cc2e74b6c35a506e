#include <GLES2/gl2.h>

#include "graphics/Shaders.h"
#include "support/GLTest.h"

namespace rinto::test {
namespace {

using ShadersTest = GLTest;

TEST_F(ShadersTest, BuildsEveryProgram) {
    ASSERT_TRUE(Shaders::Initialize());
    for (int i = 0; i < Shaders::SHADER_COUNT; ++i) {
        EXPECT_NE(Shaders::GetProgram(static_cast<Shaders::SHADER>(i)), 0u) << i;
    }
    Shaders::Finalize();
}

}  // namespace
}  // namespace rinto::test
