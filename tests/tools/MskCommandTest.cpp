/*
 * Builds MSK1 mask files with the msk command, from a PNG or from a named generator, and reads
 * them back with MaskFile, the class that parses the format. The PNG test compares every pixel,
 * with and without compression, and then turns the mask back into a picture. Generated masks are
 * checked by shape instead: which side is dark, what repeats, what is symmetric. Refused input
 * must give the right status and leave an error message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandFixture.h"
#include "graphics/MaskFile.h"
#include "host/PngImage.h"

namespace rinto::tool {
namespace {

class MskCommandTest : public CommandFixture {
protected:
    // Parses a file the command wrote. The file's bytes die on return, so the tests rely on the
    // returned mask holding its own pixels.
    MaskFile ReadMask(const std::string& name) {
        const std::string bytes = ReadFile(name);
        MaskFile mask;
        EXPECT_TRUE(mask.Parse(bytes.data(), bytes.size())) << name;
        return mask;
    }
    // Pixels are stored row after row at the mask's true width, without the padding the file has.
    unsigned At(const MaskFile& mask, unsigned x, unsigned y) {
        return mask.GetPixels()[size_t(y) * mask.GetWidth() + x];
    }
};

TEST_F(MskCommandTest, BuildFromPngAndViewRoundTrip) {
    host::PngImage image;
    image.width = 21;  // not a multiple of 16: padded rows
    image.height = 5;
    std::vector<uint8_t> grey;
    for (int i = 0; i < image.width * image.height; ++i) {
        const uint8_t v = uint8_t(i * 7);
        grey.push_back(v);
        // The alpha value varies from pixel to pixel and is absent from grey, so a build that let
        // alpha affect the mask would fail.
        image.rgba.insert(image.rgba.end(), {v, v, v, uint8_t(i)});
    }
    // A coloured pixel becomes its luma.
    image.rgba[0] = 255;
    image.rgba[1] = 0;
    image.rgba[2] = 0;
    // Pure red weighs 0.299 in Rec. 601 luma, and 0.299 * 255 is about 76.
    grey[0] = 76;
    ASSERT_TRUE(image.Save(Path("in.png")));

    for (const bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        std::vector<std::string> args = {"msk", "build", Path("out.msk"), Path("in.png")};
        if (compress) args.push_back("--compress");
        ASSERT_EQ(Run(args), 0) << errors;
        const std::string bytes = ReadFile("out.msk");
        EXPECT_EQ(bytes.substr(0, 4), "MSK1");
        // These two bytes, low byte first, are zero for raw rows and nonzero for compressed ones.
        const uint32_t packed = uint8_t(bytes[16]) | uint8_t(bytes[17]) << 8;
        EXPECT_EQ(packed != 0, compress);
        if (!compress) {
            // A row of 21 pixels is padded to the next multiple of 16, so five rows take 32 * 5 =
            // 160 bytes after the header.
            EXPECT_EQ(bytes.size(), MaskFile::kHeaderBytes + 32u * 5u);
        }
        const MaskFile mask = ReadMask("out.msk");
        EXPECT_EQ(mask.GetWidth(), 21u);
        EXPECT_EQ(mask.GetHeight(), 5u);
        EXPECT_EQ(mask.GetPixels(), grey);

        ASSERT_EQ(Run({"msk", "view", Path("out.msk"), Path("view.png")}), 0) << errors;
        host::PngImage view;
        ASSERT_TRUE(host::PngImage::Load(Path("view.png"), &view));
        ASSERT_EQ(view.width, 21);
        ASSERT_EQ(view.height, 5);
        for (size_t i = 0; i < grey.size(); ++i) {
            ASSERT_EQ(view.rgba[i * 4], grey[i]) << i;
            ASSERT_EQ(view.rgba[i * 4 + 3], 0xFF) << i;
        }
    }
}

TEST_F(MskCommandTest, GeneratedMasks) {
    ASSERT_EQ(Run({"msk", "build", Path("l0.msk"), "--gen", "linear:0", "--size", "64x32"}), 0);
    MaskFile m = ReadMask("l0.msk");
    EXPECT_EQ(m.GetWidth(), 64u);
    EXPECT_EQ(m.GetHeight(), 32u);
    // Angle 0 brightens from left to right. Each of the 64 columns is a step of about 4 levels,
    // which the limits of 5 and 250 allow for.
    EXPECT_LT(At(m, 0, 10), 5u);
    EXPECT_GT(At(m, 63, 10), 250u);
    EXPECT_EQ(At(m, 20, 0), At(m, 20, 31));

    ASSERT_EQ(Run({"msk", "build", Path("l90.msk"), "--gen", "linear:90", "--size", "64x32", "--compress"}),
              0);
    m = ReadMask("l90.msk");
    // Angle 90 brightens downwards. With only 32 rows a step is about 8 levels, hence the wider
    // limits.
    EXPECT_LT(At(m, 30, 0), 10u);
    EXPECT_GT(At(m, 30, 31), 245u);
    EXPECT_EQ(At(m, 0, 12), At(m, 63, 12));

    ASSERT_EQ(Run({"msk", "build", Path("r.msk"), "--gen", "radial", "--size", "64x32"}), 0);
    m = ReadMask("r.msk");
    // The radial mask is darkest in the middle and brightest in the corners, and opposite corners
    // must agree.
    EXPECT_LT(At(m, 32, 16), 10u);
    EXPECT_GT(At(m, 0, 0), 245u);
    EXPECT_EQ(At(m, 0, 0), At(m, 63, 31));

    ASSERT_EQ(Run({"msk", "build", Path("b.msk"), "--gen", "blinds:4", "--size", "16x32"}), 0);
    m = ReadMask("b.msk");
    // Four blinds over 32 rows are bands 8 rows high, so a row equals those 8 and 24 below it.
    // Within a band the value rises, as the check after the loop shows.
    for (unsigned y = 0; y < 8; ++y) {
        EXPECT_EQ(At(m, 3, y), At(m, 3, y + 8));
        EXPECT_EQ(At(m, 3, y), At(m, 3, y + 24));
    }
    EXPECT_LT(At(m, 3, 8), At(m, 3, 15));

    // Default size, and the same seed gives the same mask.
    ASSERT_EQ(Run({"msk", "build", Path("n1.msk"), "--gen", "noise:7"}), 0);
    ASSERT_EQ(Run({"msk", "build", Path("n2.msk"), "--gen", "noise:7"}), 0);
    ASSERT_EQ(Run({"msk", "build", Path("n3.msk"), "--gen", "noise:8"}), 0);
    EXPECT_EQ(ReadMask("n1.msk").GetWidth(), 480u);
    EXPECT_EQ(ReadMask("n1.msk").GetHeight(), 270u);
    EXPECT_EQ(ReadMask("n1.msk").GetPixels(), ReadMask("n2.msk").GetPixels());
    EXPECT_NE(ReadMask("n1.msk").GetPixels(), ReadMask("n3.msk").GetPixels());
}

TEST_F(MskCommandTest, RefusedInput) {
    // Forty zero bytes do not begin with the MSK1 mark, so the parser must turn them down.
    WriteFile("broken.msk", std::string(40, '\0'));
    WriteFile("notpng.png", "not a png");
    // Status 2 covers anything wrong in the arguments themselves, including a size out of range; 1
    // is for files that are absent or cannot be read as their format.
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"msk"}, 2},
        {{"msk", "frobnicate"}, 2},
        {{"msk", "build", "out.msk"}, 2},
        {{"msk", "build", "out.msk", "in.png", "--gen", "radial"}, 2},
        {{"msk", "build", "out.msk", "--gen", "spiral"}, 2},
        {{"msk", "build", "out.msk", "--gen", "linear:abc"}, 2},
        {{"msk", "build", "out.msk", "--gen", "blinds:0"}, 2},
        {{"msk", "build", "out.msk", "--gen", "noise:-1"}, 2},
        {{"msk", "build", "out.msk", "--gen", "radial", "--size", "0x10"}, 2},
        {{"msk", "build", "out.msk", "--gen", "radial", "--size", "70000x10"}, 2},
        {{"msk", "build", "out.msk", "--gen", "radial", "--size", "10"}, 2},
        {{"msk", "build", "out.msk", "missing.png"}, 1},
        {{"msk", "build", "out.msk", "notpng.png"}, 1},
        {{"msk", "view", "broken.msk", "out.png"}, 1},
        {{"msk", "view", "missing.msk", "out.png"}, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args;
        std::string line;
        for (const std::string& a : c.args) {
            // The table is built without the fixture's folder, so file names are recognised by
            // their dot and expanded here. Excluding a colon leaves generator specifications
            // alone, even one with a decimal number. The size 70000x10 has neither and passes
            // unchanged.
            const bool file = a.find('.') != std::string::npos && a.find(':') == std::string::npos;
            args.push_back(file ? Path(a) : a);
            line += a + " ";
        }
        SCOPED_TRACE(line);
        EXPECT_EQ(Run(args), c.status);
        EXPECT_FALSE(errors.empty());
    }
}

}  // namespace
}  // namespace rinto::tool
