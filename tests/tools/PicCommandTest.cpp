// rinto-tool pic, bup and view on pictures: build from PNGs, list the structure, and render
// the result through the runtime's layers back to a PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "RomWriter.h"
#include "host/PngImage.h"

namespace rinto::tool {
namespace {

// Every byte starts at zero, so a pixel no Fill has touched reads back as 0, fully transparent.
// The bustup test relies on this at (2, 2). The cast to size_t comes first so that the whole
// product is worked out in that width.
host::PngImage Blank(int width, int height) {
    host::PngImage image;
    image.width = width;
    image.height = height;
    image.rgba.assign(size_t(width) * height * 4, 0);
    return image;
}

// Covers x0 to x1 - 1 and y0 to y1 - 1, and overwrites, alpha included, rather than blending.
// Colours are 0xRRGGBBAA: 0x20C0E0A0 is stored as the bytes 20 C0 E0 A0, so its alpha is A0.
// Nothing is clipped, so the caller must keep the rectangle inside the image.
void Fill(host::PngImage& image, int x0, int y0, int x1, int y1, uint32_t rgba) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
            p[0] = uint8_t(rgba >> 24), p[1] = uint8_t(rgba >> 16), p[2] = uint8_t(rgba >> 8),
            p[3] = uint8_t(rgba);
        }
    }
}

// Packs the four bytes in the order Fill unpacks them, so a filled colour compares equal to its
// literal whatever the host's byte order. The point must lie inside the image.
uint32_t PixelAt(const host::PngImage& image, int x, int y) {
    const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Compares each of the four channels, alpha too, so a large error in one cannot hide behind the
// others. The casts to int come before the subtraction, since an unsigned difference would wrap.
// With tolerance 4, 0x10 against 0x14 passes and 0x10 against 0x15 does not.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    }
    return true;
}

class PicCommandTest : public CommandFixture {
protected:
    // The capture has to be collected before another one starts, because googletest allows one
    // stdout capture at a time. The text replaces what an earlier run left in `out`, so each check
    // sees its own command's output.
    int RunCapturing(const std::vector<std::string>& args, std::string* out) {
        testing::internal::CaptureStdout();
        const int status = Run(args);
        *out = testing::internal::GetCapturedStdout();
        return status;
    }
};

// The source has three areas, so that the listing has different kinds of content to report: an
// opaque gradient in columns 0 to 39, one flat translucent colour in 40 to 79, and untouched
// transparent pixels in 80 to 99.
TEST_F(PicCommandTest, BuildListAndViewAPicture) {
    host::PngImage source = Blank(100, 60);
    for (int y = 0; y < 60; ++y) {
        // The largest channel values are 39 * 6 = 234 and 59 * 4 = 236. Both fit in a byte, so
        // neither spills into its neighbour, and no two pixels of the gradient share a colour.
        for (int x = 0; x < 40; ++x)
            Fill(source, x, y, x + 1, y + 1, uint32_t((x * 6) << 24 | (y * 4) << 16 | 0x80FF));
    }
    Fill(source, 40, 0, 80, 60, 0x20C0E0A0);  // translucent
    ASSERT_TRUE(source.Save(Path("in.png")));
    std::string out;
    // Neither side is a multiple of 32: 100 = 3 * 32 + 4 and 60 = 32 + 28. Both edges therefore
    // leave a remainder. Every later step reads a.pic, so a failure here ends the test.
    ASSERT_EQ(RunCapturing(
                  {"pic", "build", Path("a.pic"), Path("in.png"), "--block", "32", "--anchor", "5,6"}, &out),
              0)
        << errors;
    EXPECT_NE(out.find("100 x 60"), std::string::npos) << out;

    ASSERT_EQ(RunCapturing({"pic", "list", Path("a.pic")}, &out), 0) << errors;
    EXPECT_NE(out.find("anchor 5,6"), std::string::npos) << out;
    EXPECT_NE(out.find("direct"), std::string::npos) << out;
    EXPECT_NE(out.find("palette"), std::string::npos) << out;
    EXPECT_NE(out.find("opaque"), std::string::npos) << out;
    EXPECT_NE(out.find("translucent"), std::string::npos) << out;
    // The opposite of the checks above: this word must not appear.
    EXPECT_EQ(out.find("broken"), std::string::npos) << out;

    ASSERT_EQ(RunCapturing({"view", Path("a.pic"), "--out", Path("view.png")}, &out), 0) << errors;
    host::PngImage view;
    ASSERT_TRUE(host::PngImage::Load(Path("view.png"), &view));
    // The sizes are asserted before the loops, because PixelAt does no bounds check and the same
    // coordinates index both images.
    ASSERT_EQ(view.width, 100);
    ASSERT_EQ(view.height, 60);
    // Counting gives one failure with a total instead of up to 6000 separate ones.
    int misses = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x) {
            // Translucent colours come back through an alpha multiply and divide.
            misses += !Near(PixelAt(view, x, y), PixelAt(source, x, y), 4);
        }
    }
    EXPECT_EQ(misses, 0);

    // The same file from inside an archive.
    RomWriter rom;
    std::string error;
    const std::string pic = ReadFile("a.pic");
    ASSERT_TRUE(rom.AddFile("/picture/a.pic", std::vector<uint8_t>(pic.begin(), pic.end()), error)) << error;
    ASSERT_TRUE(rom.Write(Path("data.rom"), RomWriter::kDefaultUnitBytes, error)) << error;
    // The part before the colon names the archive on disk, the part after it the path inside.
    ASSERT_EQ(RunCapturing({"view", Path("data.rom") + ":/picture/a.pic", "--out", Path("rom.png")}, &out), 0)
        << errors;
    // Both images come from the same picture bytes through the same command, so the files must
    // match byte for byte, with no tolerance.
    EXPECT_EQ(ReadFile("rom.png"), ReadFile("view.png"));
    EXPECT_EQ(RunCapturing({"view", Path("data.rom") + ":/picture/none.pic", "--out", Path("x.png")}, &out),
              1);
}

TEST_F(PicCommandTest, BuildListAndViewABustupInEveryEyeAndMouthState) {
    host::PngImage body = Blank(64, 64), base = Blank(64, 64);
    Fill(body, 8, 8, 56, 64, 0xC0A090FF);
    Fill(base, 16, 16, 48, 40, 0xF0D0C0FF);
    ASSERT_TRUE(body.Save(Path("body.png")));
    ASSERT_TRUE(base.Save(Path("base.png")));
    // The three colours differ, so one sampled pixel tells which eye image was drawn. All are
    // opaque, which is why the checks below can be exact.
    const uint32_t eyeColours[3] = {0x2040FFFF, 0x20FF40FF, 0xFF2040FF};
    for (int k = 0; k < 3; ++k) {
        host::PngImage eye = Blank(64, 64), mouth = Blank(64, 64);
        Fill(eye, 20, 20, 28, 24, eyeColours[k]);
        // Mouth k covers rows 32 to 32 + 2k: row 32 alone for 0, rows 32 to 34 for 1, rows 32 to
        // 36 for 2. Row 34 is thus covered in states 1 and 2 but not in 0.
        Fill(mouth, 28, 32, 36, 33 + 2 * k, 0x902020FF);
        ASSERT_TRUE(eye.Save(Path("eye" + std::to_string(k) + ".png")));
        ASSERT_TRUE(mouth.Save(Path("mouth" + std::to_string(k) + ".png")));
    }
    // The order of the files after eyes= and mouth= sets the state numbers: the loop below expects
    // --eyes 1 to show eye1.png.
    const std::string spec = "smile:base=" + Path("base.png") + ",eyes=" + Path("eye0.png") + "," +
                             Path("eye1.png") + "," + Path("eye2.png") + ",mouth=" + Path("mouth0.png") +
                             "," + Path("mouth1.png") + "," + Path("mouth2.png");
    std::string out;
    ASSERT_EQ(RunCapturing({"bup", "build", Path("c.bup"), "--body", Path("body.png"), "--expression", spec,
                            "--face", Path("base.png")},
                           &out),
              0)
        << errors;
    ASSERT_EQ(RunCapturing({"bup", "list", Path("c.bup")}, &out), 0) << errors;
    EXPECT_NE(out.find("expression \"smile\" face 0"), std::string::npos) << out;
    EXPECT_NE(out.find("eyes closed @"), std::string::npos) << out;
    EXPECT_NE(out.find("mouth open @"), std::string::npos) << out;

    // Goes through all nine pairs, so a mix-up between the two options would show. Each pass
    // overwrites v.png, and the assertion on the status keeps a stale image from being checked.
    for (int eyes = 0; eyes < 3; ++eyes) {
        for (int mouth = 0; mouth < 3; ++mouth) {
            SCOPED_TRACE("eyes " + std::to_string(eyes) + " mouth " + std::to_string(mouth));
            ASSERT_EQ(RunCapturing({"view", Path("c.bup"), "--eyes", std::to_string(eyes), "--mouth",
                                    std::to_string(mouth), "--out", Path("v.png")},
                                   &out),
                      0)
                << errors;
            host::PngImage view;
            ASSERT_TRUE(host::PngImage::Load(Path("v.png"), &view));
            // (24, 22) lies inside the eye rectangle, x 20 to 27 and y 20 to 23.
            EXPECT_EQ(PixelAt(view, 24, 22), eyeColours[eyes]);
            // Where the mouth does not reach row 34, the face base must show through.
            EXPECT_EQ(PixelAt(view, 30, 34), mouth >= 1 ? 0x902020FFu : 0xF0D0C0FFu);
            // (10, 60) is on the body but outside the face base, and (2, 2) is outside both.
            EXPECT_EQ(PixelAt(view, 10, 60), 0xC0A090FFu);
            EXPECT_EQ(PixelAt(view, 2, 2), 0u);
        }
    }
    EXPECT_EQ(RunCapturing({"view", Path("c.bup"), "--expression", "cry", "--out", Path("v.png")}, &out), 1);
}

TEST_F(PicCommandTest, ViewsAMaskWipeAtAGivenTime) {
    std::string out;
    ASSERT_EQ(RunCapturing({"msk", "build", Path("left.msk"), "--gen", "linear:0", "--size", "64x36"}, &out),
              0)
        << errors;
    struct Case {
        const char* time;
        bool oldShown, newShown;
    } cases[] = {{"0", true, false}, {"30", true, true}, {"60", false, true}};
    // Black stands for the old picture and white for the new one: only black at time 0, both
    // halfway through the 60 frames, only white at the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        ASSERT_EQ(
            RunCapturing(
                {"view", Path("left.msk"), "--frames", "60", "--time", c.time, "--out", Path("w.png")}, &out),
            0)
            << errors;
        host::PngImage view;
        ASSERT_TRUE(host::PngImage::Load(Path("w.png"), &view));
        ASSERT_EQ(view.width, 960);
        bool black = false, white = false;
        // Samples 120 points along one row. Only pure black and pure white count, so in-between
        // shades at the edge of the wipe prove neither.
        for (int x = 0; x < 960; x += 8) {
            black = black || PixelAt(view, x, 270) == 0x000000FFu;
            white = white || PixelAt(view, x, 270) == 0xFFFFFFFFu;
        }
        EXPECT_EQ(black, c.oldShown);
        EXPECT_EQ(white, c.newShown);
    }
}

TEST_F(PicCommandTest, RefusesBadArguments) {
    host::PngImage image = Blank(8, 8);
    ASSERT_TRUE(image.Save(Path("p.png")));
    std::string out;
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"pic", "build", Path("a.pic"), Path("p.png"), "--block", "12"}, 1},
        {{"pic", "build", Path("a.pic"), Path("missing.png")}, 1},
        {{"pic", "build", Path("a.pic"), Path("p.png"), "--anchor", "x"}, 2},
        {{"pic", "list", Path("p.png")}, 1},
        {{"pic", "frobnicate"}, 2},
        {{"bup", "build", Path("a.bup"), "--body", Path("p.png")}, 2},
        {{"bup", "build", Path("a.bup"), "--body", Path("p.png"), "--expression", "x:base=" + Path("p.png")},
         1},
        {{"bup", "list", Path("p.png")}, 1},
        {{"view", Path("p.png")}, 1},
        {{"view", Path("a.pic"), "--eyes", "3"}, 2},
    };
    // No row builds a.pic successfully, so the last one expects the bad --eyes value to decide the
    // status, not the picture. The trace reads args[1], so each row needs at least two arguments.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        EXPECT_EQ(RunCapturing(c.args, &out), c.status) << errors;
    }
}

}  // namespace
}  // namespace rinto::tool
