// rinto-tool view --layer: a layer built by the runtime's loaders from archives made here, drawn
// over a picture or black, the same for one seed, and the usage errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "CommandFixture.h"
#include "TXAWriter.h"
#include "ToolFiles.h"
#include "host/PngImage.h"

namespace rinto::tool {
namespace {

// Prepares an archive folder that holds an effect atlas and one picture, then renders single
// frames from it with the view command and counts pixels of exact colours in the PNG.
class ViewLayerCommandTest : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        // The effect atlas: white sprites, so whatever a layer draws shows as white.
        std::vector<TXAWriter::Sprite> sprites;
        for (const auto& [name, width, height] :
             {std::tuple{"kirakira", 8u, 8u}, std::tuple{"sakura", 64u, 256u}}) {
            // Four bytes per pixel, all 255, make each sprite opaque white. The cast comes first
            // so that the product is computed as size_t.
            sprites.push_back({name, width, height, std::vector<u8>(size_t(width) * height * 4, 0xFF)});
        }
        std::vector<u8> atlas;
        std::string error;
        ASSERT_TRUE(TXAWriter::Build(sprites, {}, &atlas, &error)) << error;
        // create_directories returns true only when it made a folder, so this also fails if the
        // stage is already there.
        ASSERT_TRUE(std::filesystem::create_directories(Path("stage/picture")));
        ASSERT_TRUE(std::filesystem::create_directories(Path("archives")));
        ASSERT_EQ(WriteWholeFile(Path("stage/effects.txa"), atlas), FILE_OK);
        host::PngImage picture;
        picture.width = 96;
        picture.height = 54;
        for (int i = 0; i < picture.width * picture.height; ++i)
            picture.rgba.insert(picture.rgba.end(), {40, 90, 160, 255});
        // Saved beside the stage, not in it, so the archive gets only the converted picture.
        ASSERT_TRUE(picture.Save(Path("bg.png")));
        ASSERT_EQ(Run({"pic", "build", Path("stage/picture/bg.pic"), Path("bg.png")}), 0) << errors;
        // Has to come last: it packs the stage folder as it stands, with the atlas and the picture
        // already written. The path inside the stage is the one the layer tests use,
        // /picture/bg.pic.
        ASSERT_EQ(Run({"rom", "build", Path("archives/first-common.rom"), Path("stage")}), 0) << errors;
    }

    // Puts the command name in front and the archive folder and output file behind, so a test
    // states only the options it is about. What the command prints is captured and thrown away.
    int View(std::vector<std::string> args, const std::string& out) {
        args.insert(args.begin(), "view");
        args.insert(args.end(), {"--archives", Path("archives"), "--out", Path(out)});
        testing::internal::CaptureStdout();
        const int status = Run(args);
        testing::internal::GetCapturedStdout();
        return status;
    }

    // Pixels of a rendered frame that are exactly `rgb` (alpha ignored).
    int Count(const std::string& png, uint32_t rgb) {
        host::PngImage image;
        // EXPECT is used because a function that returns a value cannot hold an ASSERT.
        EXPECT_TRUE(host::PngImage::Load(Path(png), &image));
        EXPECT_EQ(image.width, 960);
        EXPECT_EQ(image.height, 540);
        int count = 0;
        for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
            // Packs red, green and blue into one number: the background's 40, 90, 160 becomes
            // 0x285AA0.
            const uint32_t p =
                uint32_t(image.rgba[i]) << 16 | uint32_t(image.rgba[i + 1]) << 8 | image.rgba[i + 2];
            count += p == rgb ? 1 : 0;
        }
        return count;
    }
};

TEST_F(ViewLayerCommandTest, DrawsTheLayerOverThePictureOrBlack) {
    ASSERT_EQ(View({"--layer", "7:1,0", "--frame", "30"}, "snow.png"), 0) << errors;
    EXPECT_GT(Count("snow.png", 0xFFFFFF), 100);
    // The frame has 518400 pixels, so more than three quarters must have stayed pure black.
    EXPECT_GT(Count("snow.png", 0x000000), 400000);

    ASSERT_EQ(View({"--layer", "4:5", "--frame", "20", "--over", "/picture/bg.pic"}, "sparkles.png"), 0)
        << errors;
    // Pixels with the picture's exact colour show that it was drawn and that the layer left part
    // of it uncovered.
    EXPECT_GT(Count("sparkles.png", 0x285AA0), 1000);
    EXPECT_GT(Count("sparkles.png", 0xFFFFFF), 20);

    // A property set on the command line: the flakes' red taken away.
    ASSERT_EQ(View({"--layer", "7:1,0", "--frame", "30", "--prop", "6=0"}, "cyan.png"), 0) << errors;
    EXPECT_EQ(Count("cyan.png", 0xFFFFFF), 0);
    // Both runs use the same frame and no seed option, so the flakes fall in the same places.
    // White without red is 0x00FFFF, and the two counts must agree exactly.
    EXPECT_EQ(Count("cyan.png", 0x00FFFF), Count("snow.png", 0xFFFFFF));
}

TEST_F(ViewLayerCommandTest, OneSeedGivesOnePicture) {
    ASSERT_EQ(View({"--layer", "7:0,1", "--frame", "12"}, "a.png"), 0) << errors;
    ASSERT_EQ(View({"--layer", "7:0,1", "--frame", "12"}, "b.png"), 0) << errors;
    ASSERT_EQ(View({"--layer", "7:0,1", "--frame", "12", "--seed", "2"}, "c.png"), 0) << errors;
    // Compares the PNG files byte for byte. Leaving out the seed must therefore give a fixed one,
    // not one that changes with each run.
    EXPECT_EQ(ReadFile("a.png"), ReadFile("b.png"));
    EXPECT_NE(ReadFile("a.png"), ReadFile("c.png"));
}

TEST_F(ViewLayerCommandTest, RefusesWhatMakesNoLayer) {
    // Status 1 is for requests that are well formed but cannot be built from these archives.
    // Status 2 is for wrong usage: an empty or ninth parameter, a negative frame, a property
    // without a value or with number 60, or no layer at all.
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--layer", "4:99"}, 1},
        {{"--layer", "7:4,0"}, 1},
        {{"--layer", "2:0"}, 1},  // no scenario for the picture table
        {{"--layer", "4:0", "--over", "/picture/none.pic"}, 1},
        {{"--layer", "x"}, 2},
        {{"--layer", "4"}, 2},
        {{"--layer", "4:1,,2"}, 2},
        {{"--layer", "4:1,2,3,4,5,6,7,8,9"}, 2},
        {{"--layer", "4:0", "--frame", "-1"}, 2},
        {{"--layer", "4:0", "--prop", "60=1"}, 2},
        {{"--layer", "4:0", "--prop", "9"}, 2},
        {{"--frame", "3"}, 2},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& arg : c.args) joined += arg + " ";
        SCOPED_TRACE(joined);
        EXPECT_EQ(View(c.args, "x.png"), c.status) << errors;
    }
}

}  // namespace
}  // namespace rinto::tool
