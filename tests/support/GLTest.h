// Test fixture with a real headless GLES 2.0 context, shared by every test of the suite.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/OffscreenContext.h"

namespace rinto::test {

class GLTest : public ::testing::Test {
public:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 256;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // Pixels of the bound framebuffer as 0xAARRGGBB, row 0 at the bottom as GL reads them.
    static std::vector<uint32_t> ReadPixels(int x, int y, int width, int height);
    static uint32_t ReadPixel(int x, int y);

private:
    static std::unique_ptr<host::OffscreenContext> context_;
};

}  // namespace rinto::test
