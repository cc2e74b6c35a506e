/*
 * Builds sprite atlases from generated PNGs with the txa command, lists them and extracts them
 * again, checking status, output and pixels. The fixture makes pictures with a chosen number of
 * colours, since that number decides between palette and direct storage. Each test writes its
 * inputs to the test folder, runs build first, and then gives the resulting atlas to list or
 * extract. Refused input is checked by exit status and by a fragment of the error text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "host/PngImage.h"

namespace rinto::tool {
namespace {

namespace fs = std::filesystem;

class TxaCommandTest : public CommandFixture {
protected:
    // A picture with `colors` distinct RGBA values (alpha varying too).
    host::PngImage Picture(int width, int height, unsigned colors) {
        // The colour count is an upper limit: a picture with fewer pixels than colours cannot show
        // them all.
        host::PngImage image;
        image.width = width;
        image.height = height;
        for (int i = 0; i < width * height; ++i) {
            // Stepping by 31, plus one more per row, spreads the colour numbers over the picture,
            // so neighbouring pixels mostly differ.
            const unsigned k = unsigned(i * 31 + i / width) % colors;
            // Red, green and blue repeat after 256 colours, so alpha drops by 60 to keep the later
            // ones apart. Colours 44 and 300 both give 44, 132, 211, but with alpha 255 and 195.
            image.rgba.insert(image.rgba.end(), {uint8_t(k), uint8_t(k * 3), uint8_t(255 - k),
                                                 uint8_t((k & 1 ? 128 : 255) - (k >> 8) * 60)});
        }
        return image;
    }
    // The ASSERT leaves only this helper: after a failed save the test is marked as failed, but
    // its body goes on.
    void SavePng(const std::string& name, const host::PngImage& image) {
        ASSERT_TRUE(image.Save(Path(name)));
    }

    // Returns the exit status and hands over the printed text through out. The capture is ended
    // before returning, so that the next one can start.
    int RunCapturing(const std::vector<std::string>& args, std::string* out) {
        testing::internal::CaptureStdout();
        const int status = Run(args);
        *out = testing::internal::GetCapturedStdout();
        return status;
    }
};

TEST_F(TxaCommandTest, BuildListExtractRoundTrip) {
    const host::PngImage touch = Picture(13, 9, 40);
    // With 561 pixels and up to 500 colours, this is the picture that does not fit a palette of
    // 256.
    const host::PngImage rich = Picture(33, 17, 500);
    const host::PngImage tiny = Picture(1, 1, 1);
    SavePng("touch.png", touch);
    SavePng("rich.png", rich);
    SavePng("tiny.png", tiny);
    // The encoding is expected on every line of the listing. In the third case the one rich
    // picture therefore makes its two small neighbours direct as well.
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> pngs;
        const char* encoding;
    } cases[] = {
        {{}, {"touch.png", "tiny.png"}, "palette"},
        {{"--compress"}, {"touch.png", "tiny.png"}, "palette+lzss2"},
        {{}, {"touch.png", "rich.png", "tiny.png"}, "direct"},
        {{"--palette", "off", "--compress"}, {"touch.png", "tiny.png"}, "direct+lzss2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        std::vector<std::string> args = {"txa", "build", Path("out.txa")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        for (const std::string& png : c.pngs) args.push_back(Path(png));
        ASSERT_EQ(Run(args), 0) << errors;

        std::string listing;
        ASSERT_EQ(RunCapturing({"txa", "list", Path("out.txa")}, &listing), 0) << errors;
        std::string expected;
        // Lines are numbered in the order of the arguments and named by the file's stem, so the
        // first reads 0, touch, 13, 9 and the encoding, separated by tabs.
        for (size_t i = 0; i < c.pngs.size(); ++i) {
            host::PngImage image;
            ASSERT_TRUE(host::PngImage::Load(Path(c.pngs[i]), &image));
            expected += std::to_string(i) + "\t" + fs::path(c.pngs[i]).stem().string() + "\t" +
                        std::to_string(image.width) + "\t" + std::to_string(image.height) + "\t" +
                        c.encoding + "\n";
        }
        EXPECT_EQ(listing, expected);

        // The rounds share this folder. Without the removal, a PNG extracted in an earlier round
        // could hide one that the current round failed to write.
        fs::remove_all(Path("out"));
        ASSERT_EQ(Run({"txa", "extract", Path("out.txa"), Path("out")}), 0) << errors;
        for (const std::string& png : c.pngs) {
            host::PngImage source;
            host::PngImage extracted;
            ASSERT_TRUE(host::PngImage::Load(Path(png), &source));
            ASSERT_TRUE(host::PngImage::Load(Path("out/" + png), &extracted)) << png;
            EXPECT_EQ(extracted.width, source.width);
            EXPECT_EQ(extracted.height, source.height);
            // Comparing inside EXPECT_TRUE keeps a failure from printing whole pixel arrays. Alpha
            // is part of the comparison.
            EXPECT_TRUE(extracted.rgba == source.rgba) << png;
        }
    }
}

TEST_F(TxaCommandTest, ManifestGivesNamesAndOrder) {
    fs::create_directories(Path("art"));
    SavePng("art/ring.png", Picture(4, 4, 3));
    SavePng("art/petal.png", Picture(10, 2, 5));
    // The PNGs are given without a folder although they lie in art, beside the manifest. The text
    // covers a comment line, an empty line, a trailing comment, an entry without a name, which
    // takes the file's stem, and one PNG used twice under different names.
    WriteFile("art/sprites.txt",
              "# the system sprites\n"
              "ring.png touch\n"
              "\n"
              "petal.png   # named after the file\n"
              "ring.png copy\n");
    ASSERT_EQ(Run({"txa", "build", Path("m.txa"), "--manifest", Path("art/sprites.txt")}), 0) << errors;
    std::string listing;
    ASSERT_EQ(RunCapturing({"txa", "list", Path("m.txa")}, &listing), 0);
    EXPECT_EQ(listing,
              "0\ttouch\t4\t4\tpalette\n"
              "1\tpetal\t10\t2\tpalette\n"
              "2\tcopy\t4\t4\tpalette\n");
}

TEST_F(TxaCommandTest, RefusedInput) {
    SavePng("a.png", Picture(3, 3, 2));
    SavePng("rich.png", Picture(33, 17, 500));
    fs::create_directories(Path("b"));
    // Same stem as the a.png above, so the two sprites would share one name although their paths
    // differ.
    SavePng("b/a.png", Picture(2, 2, 2));
    WriteFile("bad.txt", "a.png one two\n");
    WriteFile("junk.txa", "not an atlas");
    // Status 2 stands for a command line that is wrong in itself, status 1 for one that is well
    // formed but fails on its files or their contents.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"txa"}, 2, "usage"},
        {{"txa", "pack"}, 2, "unknown action"},
        {{"txa", "build", "@out.txa"}, 2, "no sprites"},
        {{"txa", "build", "@out.txa", "--palette", "maybe", "@a.png"}, 2, "auto, on or off"},
        {{"txa", "build", "@out.txa", "--level", "@a.png"}, 2, "unknown option"},
        {{"txa", "build", "@out.txa", "--manifest", "@bad.txt", "@a.png"}, 2, "not both"},
        {{"txa", "build", "@out.txa", "--manifest", "@bad.txt"}, 1, "PNG [NAME]"},
        {{"txa", "build", "@out.txa", "@missing.png"}, 1, "cannot read the PNG"},
        {{"txa", "build", "@out.txa", "--palette", "on", "@rich.png"}, 1, "more than 256 colours"},
        {{"txa", "build", "@out.txa", "@a.png", "@b/a.png"}, 1, "appears twice"},
        {{"txa", "list", "@junk.txa"}, 1, "not an atlas"},
        {{"txa", "list", "@none.txa"}, 1, "cannot read"},
    };
    for (Case& c : cases) {
        // A leading @ marks a name in the test folder and is replaced by the full path in place,
        // which is why the loop takes the cases by non-const reference.
        for (std::string& arg : c.args) {
            if (arg[0] == '@') arg = Path(arg.substr(1));
        }
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(Run(c.args), c.status);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
    // Every refused build above names this same output, so one check at the end shows that none of
    // them left a file behind.
    EXPECT_FALSE(fs::exists(Path("out.txa")));
}

TEST_F(TxaCommandTest, ExtractKeepsHostileNamesInsideTheFolder) {
    SavePng("a.png", Picture(2, 2, 2));
    SavePng("b.png", Picture(2, 2, 2));
    WriteFile("list.txt", "a.png ../escape\nb.png fine\n");
    // Building accepts the name with the parent folder in it; the refusal comes at extraction.
    ASSERT_EQ(Run({"txa", "build", Path("h.txa"), "--manifest", Path("list.txt")}), 0) << errors;
    fs::create_directories(Path("out"));
    // The run reports failure and still writes the other sprite, so one refused name does not stop
    // the rest.
    EXPECT_EQ(Run({"txa", "extract", Path("h.txa"), Path("out")}), 1);
    EXPECT_NE(errors.find("not usable as a file name"), std::string::npos) << errors;
    EXPECT_TRUE(fs::exists(Path("out/fine.png")));
    // This is where ../escape would land when taken relative to the out folder.
    EXPECT_FALSE(fs::exists(Path("escape.png")));
}

}  // namespace
}  // namespace rinto::tool
