// Wipes and dissolves read back from a 192 x 108 target: ten screen units per pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/Dissolver.h"
#include "graphics/MaskFile.h"
#include "graphics/MaskTexture.h"
#include "graphics/MaskWiper.h"
#include "graphics/RenderFixture.h"
#include "graphics/RenderState.h"
#include "graphics/RenderTexture.h"
#include "graphics/Wiper.h"

namespace rinto::test {
namespace {

// Colours are written 0xAARRGGBB: the old page is opaque red and the new one opaque blue.
constexpr uint32_t kOld = 0xFFFF0000;
constexpr uint32_t kNew = 0xFF0000FF;

// A whole ".msk" file with stored (uncompressed) padded rows.
std::vector<uint8_t> MaskBytes(unsigned width, unsigned height, const std::vector<uint8_t>& values) {
    // Everything not set below stays zero, including bytes 16 to 19, where the compressed variant
    // in the MaskFiles test puts its packed size. Zero there goes with plain stored rows.
    std::vector<uint8_t> file(MaskFile::kHeaderBytes, 0);
    std::memcpy(file.data(), MaskFile::kSignature, sizeof(MaskFile::kSignature));
    // Width and height are 16-bit little-endian: 1920 is 0x0780 and is written as 0x80, 0x07.
    file[12] = uint8_t(width);
    file[13] = uint8_t(width >> 8);
    file[14] = uint8_t(height);
    file[15] = uint8_t(height >> 8);
    const unsigned stride = MaskFile::Stride(width);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < stride; ++x) {
            // Padding gets a value of its own, so a reader that fails to drop it yields wrong
            // pixels. A width of 20 is padded to a stride of 32.
            file.push_back(x < width ? values[y * width + x] : 0xEE);
        }
    }
    return file;
}

// Value 0 on the left half of the mask, 255 on the right.
std::vector<uint8_t> HalvesMask(unsigned width, unsigned height) {
    std::vector<uint8_t> values(size_t(width) * height);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) values[y * width + x] = x < width / 2 ? 0 : 255;
    }
    return values;
}

// Some callers pass a temporary that is gone before the wiper draws, so the texture must not need
// the file bytes after its constructor.
std::unique_ptr<MaskTexture> LoadMask(const std::vector<uint8_t>& file) {
    return std::make_unique<MaskTexture>(file.data(), unsigned(file.size()));
}

// Gives each test a red old page, a blue new page and a bound target. Draw wipes from one page to
// the other into the target, and Row turns a line of it into a string that can be compared with an
// expected pattern.
class WiperTest : public RenderFixture {
public:
    static constexpr int kW = 192;
    static constexpr int kH = 108;

    void SetUp() override {
        RenderFixture::SetUp();
        old_ = std::make_unique<RenderTexture>(kW, kH);
        new_ = std::make_unique<RenderTexture>(kW, kH);
        target_ = std::make_unique<RenderTexture>(kW, kH);
        old_->ClearBits(kOld);
        new_->ClearBits(kNew);
        BindTarget(*target_);
        // The target starts green, which is neither page, so a pixel the wiper leaves untouched
        // shows up as '?' in Row.
        ClearSurface(1, 0xFF00FF00, 1.0f, 0);
    }

    // The new page comes first and the old one second; swapped, every wipe would run backwards.
    void Draw(Wiper& wiper) { wiper.Render(new_->GetTexture(), old_->GetTexture()); }

    // Which page each column shows along row `y`: 'o', 'n' or '?' for a blend.
    static std::string Row(int y) {
        std::string row;
        for (int x = 0; x < kW; ++x) {
            const uint32_t p = ReadPixel(x, y);
            row += Near(p, kOld, 4) ? 'o' : Near(p, kNew, 4) ? 'n' : '?';
        }
        return row;
    }

protected:
    std::unique_ptr<RenderTexture> old_;
    std::unique_ptr<RenderTexture> new_;
    std::unique_ptr<RenderTexture> target_;
};

TEST_F(WiperTest, CrossFadeAndTiming) {
    // A duration of zero must count as finished, with progress 1, and not end in a division of
    // zero by zero.
    Wiper instant(0);
    EXPECT_FALSE(instant.Update(0.0f));
    EXPECT_FLOAT_EQ(instant.GetProgress(), 1.0f);

    Wiper fade(10);
    Draw(fade);
    EXPECT_TRUE(Near(ReadPixel(50, 50), kOld)) << Hex(ReadPixel(50, 50));
    // Update returns true while the wipe is running. At 5 of 10 the pages mix half and half: about
    // 0x7F red and 0x80 blue.
    EXPECT_TRUE(fade.Update(5));
    Draw(fade);
    EXPECT_TRUE(Near(ReadPixel(50, 50), 0xFF7F0080, 2)) << Hex(ReadPixel(50, 50));
    // 5 + 7 would be 12, but the time is held at the duration of 10.
    EXPECT_FALSE(fade.Update(7));
    EXPECT_FLOAT_EQ(fade.GetTime(), 10.0f);
    Draw(fade);
    EXPECT_TRUE(Near(ReadPixel(50, 50), kNew)) << Hex(ReadPixel(50, 50));

    Wiper skipped(100);
    // Skip goes to the end at once, so even an update of zero reports the wipe as done.
    skipped.Skip();
    EXPECT_FALSE(skipped.Update(0));
}

// A ramp mask at the start and end of the wipe: only the old page, then only the new one.
TEST_F(WiperTest, MaskWipeEndsForEveryVagueAndDirection) {
    // Each of the four rows runs through all the values 0 to 255, so both ends of the wipe are
    // checked for the full range of the mask.
    std::vector<uint8_t> ramp(256 * 4);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(i % 256);
    const std::vector<uint8_t> file = MaskBytes(256, 4, ramp);
    // Besides ordinary values the list has zero, whose reciprocal does not exist, one above 1 and
    // a negative one. Each must still start with the old page alone and end with the new one
    // alone.
    for (float vague : {0.0f, 0.01f, 0.390625f, 1.0f, 5.0f, -0.5f}) {
        for (unsigned flags : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << "vague " << vague << " flags " << flags);
            MaskWiper wiper(20, LoadMask(file), vague, flags);
            Draw(wiper);
            EXPECT_EQ(Row(50), std::string(kW, 'o'));
            wiper.Skip();
            Draw(wiper);
            EXPECT_EQ(Row(50), std::string(kW, 'n'));
        }
    }
}

TEST_F(WiperTest, MaskWipeDirectionMirrorAndPixelSize) {
    const std::vector<uint8_t> halves256 = MaskBytes(256, 256, HalvesMask(256, 256));
    const std::string leftNew = std::string(kW / 2, 'n') + std::string(kW / 2, 'o');
    const std::string rightNew = std::string(kW / 2, 'o') + std::string(kW / 2, 'n');
    // With its own size the 256 x 256 mask covers 25.6 pixels of the 192-pixel target; beyond
    // that the last column (255: not yet) holds, it does not tile.
    const std::string cornerNew = std::string(13, 'n') + std::string(kW - 13, 'o');
    // The left half of the 25.6 mask pixels ends at 12.8. Pixel 12 has its centre at 12.5 and
    // still changes, which makes 13 new columns. Mirroring and reversing each swap the sides, so
    // together they cancel out.
    const struct {
        const char* name;
        unsigned flags;
        int row;
        std::string expected;
    } cases[] = {
        {"stretched", 0, 50, leftNew},
        {"reverse", MaskWiper::FLAG_REVERSE, 50, rightNew},
        {"mirrored", MaskWiper::FLAG_MIRROR_X, 50, rightNew},
        {"mirrored twice over", MaskWiper::FLAG_MIRROR_X | MaskWiper::FLAG_REVERSE, 50, leftNew},
        {"pixel size, inside", MaskWiper::FLAG_PIXEL_SIZE, 10, cornerNew},
        {"pixel size, below the mask", MaskWiper::FLAG_PIXEL_SIZE, 100, cornerNew},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With vague 0.1, c is 10, so value 0 is half-changed at 0.5 / 11 = 0.045 and value 255 at
        // 10.5 / 11 = 0.955. At half time both are well clear of the soft edge, and no column
        // shows a blend.
        MaskWiper wiper(10, LoadMask(halves256), 0.1f, c.flags);
        wiper.Update(5);
        Draw(wiper);
        EXPECT_EQ(Row(c.row), c.expected);
    }

    // Vertical mirroring: a mask whose top half changes first.
    std::vector<uint8_t> topFirst(16 * 16);
    // The first 128 of the 256 values are rows 0 to 7, the top half of the mask.
    for (unsigned i = 0; i < topFirst.size(); ++i) topFirst[i] = i < 128 ? 0 : 255;
    for (unsigned flags : {0u, unsigned(MaskWiper::FLAG_MIRROR_Y)}) {
        SCOPED_TRACE(flags);
        MaskWiper wiper(10, LoadMask(MaskBytes(16, 16, topFirst)), 0.1f, flags);
        wiper.Update(5);
        Draw(wiper);
        const bool mirrored = flags != 0;
        EXPECT_EQ(Row(10), std::string(kW, mirrored ? 'o' : 'n'));
        EXPECT_EQ(Row(100), std::string(kW, mirrored ? 'n' : 'o'));
    }
}

TEST_F(WiperTest, FullScreenMaskIsTheSameWithOrWithoutPixelSize) {
    // At ten units per pixel a 1920 × 1080 mask covers the 192 × 108 target exactly, so stretching
    // it and keeping its own size must agree.
    const std::vector<uint8_t> file = MaskBytes(1920, 1080, HalvesMask(1920, 1080));
    std::vector<std::string> rows;
    for (unsigned flags : {0u, unsigned(MaskWiper::FLAG_PIXEL_SIZE)}) {
        MaskWiper wiper(10, LoadMask(file), 0.1f, flags);
        wiper.Update(5);
        Draw(wiper);
        rows.push_back(Row(60));
    }
    EXPECT_EQ(rows[0], rows[1]);
    EXPECT_EQ(rows[0], std::string(kW / 2, 'n') + std::string(kW / 2, 'o'));
}

TEST_F(WiperTest, SoftEdgeFollowsTheVague) {
    // c = 1 / vague; the pixel with value m is half-changed at t = (c m + 0.5) / (c + 1).
    std::vector<uint8_t> flat(16 * 16, 128);
    const float m = 128.0f / 255.0f;
    for (float vague : {0.25f, 1.0f}) {
        SCOPED_TRACE(vague);
        const float c = 1.0f / vague;
        // For vague 0.25, c is 4 and m is 0.502, which gives 2.508 / 5 = 0.5016. For vague 1 it is
        // 1.002 / 2 = 0.501.
        const float halfway = (c * m + 0.5f) / (c + 1.0f);
        // The long duration only turns the fraction into a time: 0.5016 becomes an update of
        // 501.6.
        MaskWiper wiper(1000, LoadMask(MaskBytes(16, 16, flat)), vague, 0);
        wiper.Update(halfway * 1000.0f);
        Draw(wiper);
        EXPECT_TRUE(Near(ReadPixel(96, 54), 0xFF7F0080, 3)) << Hex(ReadPixel(96, 54));
    }
}

TEST_F(WiperTest, MaskFiles) {
    // Stored padded rows are repacked; 12-bit LZSS2 data must decode to exactly the rows.
    std::vector<uint8_t> values(20 * 3);
    // The values run from 0 to 236 in steps of 4, so none equals the 0xEE (238) of the padding.
    for (size_t i = 0; i < values.size(); ++i) values[i] = uint8_t(i * 4);
    const std::vector<uint8_t> stored = MaskBytes(20, 3, values);
    MaskFile file;
    ASSERT_TRUE(file.Parse(stored.data(), stored.size()));
    EXPECT_EQ(file.GetWidth(), 20u);
    EXPECT_EQ(file.GetHeight(), 3u);
    EXPECT_EQ(file.GetPixels(), values);

    // Literals only: flag byte 0 before each group of eight.
    auto compressed = [&](size_t rowsBytes) {
        // The header is kept, size fields included; only the packed size and the data after it
        // differ from the stored file.
        std::vector<uint8_t> out(stored.begin(), stored.begin() + MaskFile::kHeaderBytes);
        std::vector<uint8_t> packed;
        for (size_t i = 0; i < rowsBytes; i += 8) {
            // Each group of eight row bytes takes nine packed ones, so the 96 bytes of three rows
            // become 12 × 9 = 108.
            packed.push_back(0);
            for (size_t j = i; j < std::min(rowsBytes, i + 8); ++j) {
                // The index wraps round, so a length beyond the real rows, such as 32 * 3 + 5,
                // reuses the first bytes instead of reading past the vector.
                packed.push_back(stored[MaskFile::kHeaderBytes + j % (stored.size() - 32)]);
            }
        }
        const uint32_t size = uint32_t(packed.size());
        // The packed size is little-endian, lowest byte first.
        for (int i = 0; i < 4; ++i) out[16 + i] = uint8_t(size >> (8 * i));
        out.insert(out.end(), packed.begin(), packed.end());
        return out;
    };
    const std::vector<uint8_t> exact = compressed(32 * 3);
    ASSERT_TRUE(file.Parse(exact.data(), exact.size()));
    EXPECT_EQ(file.GetPixels(), values);

    std::vector<uint8_t> zeroSize = stored;
    zeroSize[12] = 0;
    zeroSize[13] = 0;
    std::vector<uint8_t> huge = stored;
    huge[12] = 0xFF;
    huge[13] = 0xFF;
    // 65535 x 65535 claimed from four compressed bytes: refused before any allocation.
    std::vector<uint8_t> giant = exact;
    giant[12] = giant[13] = giant[14] = giant[15] = 0xFF;
    giant[16] = 4;
    giant[17] = giant[18] = giant[19] = 0;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        // Kept apart from the bytes so that a case can present a sound file as cut short by
        // passing a smaller size.
        size_t size;
    } broken[] = {
        {"giant from a few bytes", giant, giant.size()},
        {"short header", stored, 31},
        {"rows cut short", stored, stored.size() - 1},
        {"zero width", zeroSize, zeroSize.size()},
        {"width beyond the data", huge, huge.size()},
        {"compressed too short", compressed(32 * 3 - 1), compressed(32 * 3 - 1).size()},
        {"compressed too long", compressed(32 * 3 + 5), compressed(32 * 3 + 5).size()},
        {"compressed size beyond the file", exact, exact.size() - 1},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.name);
        LogCapture log;
        EXPECT_FALSE(file.Parse(b.bytes.data(), b.size));
        // In the first case the file still holds the pixels of the good parse above; a failed
        // parse must drop them.
        EXPECT_TRUE(file.GetPixels().empty());
        EXPECT_NE(log.Text().find("MaskFile : "), std::string::npos);
        MaskTexture texture(b.bytes.data(), unsigned(b.size));
        EXPECT_FALSE(texture.IsValid());
    }
}

TEST_F(WiperTest, DissolverFadesTheSnapshotOut) {
    Dissolver dissolver;
    EXPECT_FALSE(dissolver.IsBusy());
    dissolver.SetSource(old_->Clone());
    // The target is bound again after the clone is made, so that the clears, draws and reads below
    // go to it.
    BindTarget(*target_);
    EXPECT_TRUE(dissolver.IsBusy());
    // Not yet started: the snapshot is shown whole and the clock does not run.
    dissolver.Update(100);
    EXPECT_TRUE(dissolver.IsBusy());
    // The dissolver draws only the fading snapshot. What shows through has to be in the target
    // already, so it is cleared to the new colour before each Render.
    ClearSurface(1, kNew, 1.0f, 0);
    dissolver.Render();
    EXPECT_TRUE(Near(ReadPixel(20, 20), kOld)) << Hex(ReadPixel(20, 20));

    dissolver.Start(30);
    // 15 of 30 leaves the snapshot at half strength; the second 15 below completes the time and
    // ends the busy state.
    dissolver.Update(15);
    EXPECT_TRUE(dissolver.IsBusy());
    ClearSurface(1, kNew, 1.0f, 0);
    dissolver.Render();
    EXPECT_TRUE(Near(ReadPixel(20, 20), 0xFF7F0080, 2)) << Hex(ReadPixel(20, 20));
    dissolver.Update(15);
    EXPECT_FALSE(dissolver.IsBusy());
    ClearSurface(1, kNew, 1.0f, 0);
    dissolver.Render();
    EXPECT_TRUE(Near(ReadPixel(20, 20), kNew)) << Hex(ReadPixel(20, 20));

    // Along a mask: the left half goes first.
    dissolver.SetSource(old_->Clone());
    BindTarget(*target_);
    dissolver.Start(10, LoadMask(MaskBytes(256, 256, HalvesMask(256, 256))), 0.1f, 0);
    // Half time with vague 0.1 again leaves no blended columns, as in the mask wipe above.
    dissolver.Update(5);
    ClearSurface(1, kNew, 1.0f, 0);
    dissolver.Render();
    EXPECT_EQ(Row(50), std::string(kW / 2, 'n') + std::string(kW / 2, 'o'));

    dissolver.SetSource(old_->Clone());
    // A zero duration ends the dissolve inside Start, without waiting for an Update.
    dissolver.Start(0);
    EXPECT_FALSE(dissolver.IsBusy());
}

}  // namespace
}  // namespace rinto::test
