// The readers of ".pic" and ".bup" files and their block records: what the tool writes reads
// back pixel for pixel in every encoding, and broken downloaded files are refused before any
// read past their end.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "PictureFixture.h"
#include "layers/BustupFile.h"
#include "layers/PictureBlock.h"
#include "layers/PictureFile.h"
#include "pic/BlockEncoder.h"
#include "pic/BustupWriter.h"

namespace rinto {
namespace {

using test::BuildPicture;
using test::Canvas;

// Each value aims at one encoding. Many has random blue, too many colours for a palette.
// FewWithAlpha has so few combinations of colour and alpha that one palette holds them.
// FewRGBManyAlpha has few colours but many alphas, which calls for a separate alpha plane.
enum class Colours { Many, FewWithAlpha, FewRGBManyAlpha };

// Opaque left part, translucent middle, transparent right quarter.
Canvas MakePicture(int width, int height, Colours colours, unsigned seed) {
    // Pixels not set stay transparent, which is how the right quarter comes about.
    Canvas c(width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * 3 / 4; ++x) {
            uint8_t r = uint8_t(x * 4), g = uint8_t(y * 4), b = uint8_t(random());
            // Steps of eight pixels leave four values each way in a 32-pixel cell, so 16 colours;
            // with the four translucent alphas below that makes 64, well within 256 palette
            // entries.
            if (colours != Colours::Many) r = uint8_t((x / 8) * 40), g = uint8_t((y / 8) * 40), b = 90;
            // The remainder is taken before the multiplication, so the translucent alphas are 64,
            // 104, 144 and 184.
            uint8_t a = x < width / 3 ? 255 : uint8_t(64 + (x + y) % 4 * 40);
            // Gives 1 to 254, so these pixels are neither transparent nor opaque and stay in the
            // translucent part.
            if (colours == Colours::FewRGBManyAlpha && x >= width / 3) a = uint8_t(1 + (x * 7 + y * 3) % 254);
            c.Set(x, y, r, g, b, a);
        }
    }
    return c;
}

// Paints every cell's decoded texture back into a canvas the picture's size.
Canvas Reassemble(const PictureFile& file, std::vector<uint32_t>* encodings) {
    Canvas out(file.GetWidth(), file.GetHeight());
    // Both buffers are reused from block to block; Decode fills them anew for each one.
    std::vector<uint8_t> scratch, pixels;
    for (const PictureFile::Cell& cell : file.GetCells()) {
        PictureBlock block;
        // EXPECT is used because ASSERT returns without a value and so does not compile in a
        // function that returns a canvas.
        EXPECT_TRUE(file.OpenBlock(cell.offset, block));
        EXPECT_TRUE(block.Decode(scratch, pixels));
        if (encodings) encodings->push_back(block.GetFlags());
        for (uint32_t i = 0; i < block.GetRectCount(); ++i) {
            // The rectangle's end coordinates are exclusive, and its coordinates leave out the
            // texture's margin.
            const PictureBlock::Rect16 r = block.GetRect(i);
            for (int y = r.y0; y < r.y1; ++y) {
                for (int x = r.x0; x < r.x1; ++x) {
                    // The texture has a margin of one pixel around the drawn part, hence the + 1
                    // in both directions: in a texture 34 wide, point (0, 0) is pixel 35, byte
                    // 140. The bytes are stored as B, G, R, A, so red is s[2].
                    const uint8_t* s = &pixels[(size_t(y + 1) * block.GetWidth() + x + 1) * 4];
                    out.Set(cell.x + block.GetOriginX() + x, cell.y + block.GetOriginY() + y, s[2], s[1],
                            s[0], s[3]);
                }
            }
        }
    }
    return out;
}

TEST(PictureFileTest, EveryEncodingReadsBackAsWritten) {
    struct Case {
        const char* name;
        Colours colours;
        uint16_t flags;
    } cases[] = {
        {"direct", Colours::Many, 0},
        {"palette", Colours::FewWithAlpha, PictureBlock::FLAG_PALETTE | PictureBlock::FLAG_NO_ALPHA_PLANE},
        {"palette with alpha plane", Colours::FewRGBManyAlpha, PictureBlock::FLAG_PALETTE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Canvas source = MakePicture(100, 70, c.colours, 7);
        // Cells of 32 pixels do not divide 100 x 70 evenly, so the partial cells at the right and
        // bottom edges are covered too.
        const std::vector<uint8_t> bytes = BuildPicture(source, 32);
        PictureFile file;
        ASSERT_TRUE(file.Open(bytes.data(), uint32_t(bytes.size())));
        EXPECT_EQ(file.GetWidth(), 100);
        EXPECT_EQ(file.GetHeight(), 70);
        std::vector<uint32_t> encodings;
        const Canvas back = Reassemble(file, &encodings);
        ASSERT_FALSE(encodings.empty());
        // The opaque left block always has its own encoding; the translucent ones must match.
        EXPECT_NE(std::find(encodings.begin(), encodings.end(), c.flags), encodings.end());
        // Compares every byte. Transparent pixels are not painted back, so they match only because
        // both canvases start out the same.
        EXPECT_EQ(back.rgba, source.rgba);
    }
}

TEST(PictureFileTest, RectanglesSplitOpaqueFromTranslucentAndSkipTransparent) {
    Canvas c(48, 16);
    c.Fill(0, 0, 16, 16, 200, 10, 10, 255);
    c.Fill(16, 0, 32, 16, 10, 200, 10, 100);
    // One cell takes in the whole picture, so the split below happens within a single block.
    const std::vector<uint8_t> bytes = BuildPicture(c, 48);
    PictureFile file;
    ASSERT_TRUE(file.Open(bytes.data(), uint32_t(bytes.size())));
    ASSERT_EQ(file.GetCells().size(), 1u);
    PictureBlock block;
    ASSERT_TRUE(file.OpenBlock(file.GetCells()[0].offset, block));
    ASSERT_EQ(block.GetOpaqueCount(), 1u);
    ASSERT_EQ(block.GetTranslucentCount(), 1u);
    // Opaque rectangles come first and translucent ones follow, so with one of each they are 0 and
    // 1.
    const PictureBlock::Rect16 opaque = block.GetRect(0), translucent = block.GetRect(1);
    // Rectangles are relative to the block's origin, so the origin is added to get back to cell
    // coordinates.
    EXPECT_EQ(opaque.x0 + block.GetOriginX(), 0);
    EXPECT_EQ(opaque.x1 + block.GetOriginX(), 16);
    EXPECT_EQ(translucent.x0 + block.GetOriginX(), 16);
    EXPECT_EQ(translucent.x1 + block.GetOriginX(), 32);
    // The texture stops at the drawn part plus its margin.
    EXPECT_EQ(block.GetWidth(), 34u);
    EXPECT_EQ(block.GetHeight(), 18u);
}

TEST(PictureFileTest, IdenticalBlocksAreStoredOnceAndTheKeyIsStable) {
    Canvas c(64, 32);
    // The four strips have the same colour, so each of the 4 x 2 cells of 16 pixels has the same
    // content and can point to one stored block.
    for (int x = 0; x < 64; x += 16) c.Fill(x, 0, x + 16, 32, 30, 60, 90, 255);
    const std::vector<uint8_t> a = BuildPicture(c, 16), b = BuildPicture(c, 16);
    // Building twice must give the same bytes, with nothing in them that varies from run to run,
    // or the key would change for an unchanged picture.
    EXPECT_EQ(a, b);
    PictureFile file;
    ASSERT_TRUE(file.Open(a.data(), uint32_t(a.size())));
    ASSERT_EQ(file.GetCells().size(), 8u);
    for (const PictureFile::Cell& cell : file.GetCells()) EXPECT_EQ(cell.offset, file.GetCells()[0].offset);

    // A single changed pixel has to give another key.
    c.Set(3, 3, 1, 2, 3, 255);
    const std::vector<uint8_t> changed = BuildPicture(c, 16);
    PictureFile other;
    ASSERT_TRUE(other.Open(changed.data(), uint32_t(changed.size())));
    EXPECT_NE(other.GetKey(), file.GetKey());
}

// Writes the low byte first, as the files store their numbers. The position must lie inside the
// vector, which is not extended.
void PutU16(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    bytes[at] = uint8_t(v);
    bytes[at + 1] = uint8_t(v >> 8);
}
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    PutU16(bytes, at, v & 0xFFFF);
    PutU16(bytes, at + 2, v >> 16);
}

TEST(PictureFileTest, BrokenFilesAndBlocksAreRefused) {
    Canvas c = MakePicture(40, 24, Colours::Many, 3);
    const std::vector<uint8_t> good = BuildPicture(c, 40);
    PictureFile file;
    ASSERT_TRUE(file.Open(good.data(), uint32_t(good.size())));
    // The edits are placed relative to this record, which is the first cell's block.
    const uint32_t block = file.GetCells()[0].offset;
    PictureBlock record;
    ASSERT_TRUE(file.OpenBlock(block, record));
    // The cases on compressed data mean something only if the encoder did compress this block; a
    // size of 0 marks stored data.
    ASSERT_NE(record.GetCompressedBytes(), 0u);
    const size_t recordEnd = block + record.GetRecordBytes();

    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and are given the block's
        // position as an argument. Null leaves the bytes as they are.
        void (*edit)(std::vector<uint8_t>& bytes, uint32_t block);
        size_t keepBytes;  // 0 keeps all
        // Open checks the header and the cell table only. A wrong block offset or record shows up
        // later, when the block is opened or decoded, so those files open.
        bool fileOpens;
    } cases[] = {
        {"header cut off", nullptr, 31, false},
        {"cell count past the end", [](std::vector<uint8_t>& b, uint32_t) { PutU32(b, 24, 0x20000000); }, 0,
         false},
        {"block offset past the end",
         [](std::vector<uint8_t>& b, uint32_t) { PutU32(b, 36, uint32_t(b.size())); }, 0, true},
        {"rectangle count past the end",
         [](std::vector<uint8_t>& b, uint32_t at) { PutU16(b, at + 2, 0x3000); }, 0, true},
        {"more rectangles than indices",
         [](std::vector<uint8_t>& b, uint32_t at) { PutU16(b, at + 2, 0xFFFF); }, 0, true},
        {"skipped words past the end",
         [](std::vector<uint8_t>& b, uint32_t at) { PutU16(b, at + 6, 0xFFFF); }, 0, true},
        {"compressed size past the end",
         [](std::vector<uint8_t>& b, uint32_t at) { PutU32(b, at + 16, 0x7FFFFFFF); }, 0, true},
        {"texture far larger than its data",
         [](std::vector<uint8_t>& b, uint32_t at) {
             // At four bytes a pixel this texture would take about 17 billion bytes, more than 32
             // bits can count. The size has to be worked out without wrapping and refused before
             // memory is requested for it.
             PutU16(b, at + 12, 0xFFFF);
             PutU16(b, at + 14, 0xFFFF);
         },
         0, true},
        {"texture larger than its data", [](std::vector<uint8_t>& b, uint32_t at) { PutU16(b, at + 14, 40); },
         0, true},
        {"rectangles on an empty texture",
         [](std::vector<uint8_t>& b, uint32_t at) { PutU16(b, at + 12, 0); }, 0, true},
        {"stored data cut off", [](std::vector<uint8_t>& b, uint32_t at) { PutU32(b, at + 16, 0); }, 0, true},
        {"compressed data cut off", nullptr, recordEnd - 10, true},
    };
    std::vector<uint8_t> scratch, pixels;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        if (c.edit) c.edit(bytes, block);
        // The cut comes after the edit, as an edit may write to a position that the cut removes.
        if (c.keepBytes) bytes.resize(c.keepBytes);
        PictureFile broken;
        ASSERT_EQ(broken.Open(bytes.data(), uint32_t(bytes.size())), c.fileOpens);
        // A refused file has no cell to go on with.
        if (!c.fileOpens) continue;
        PictureBlock part;
        const bool opened = broken.OpenBlock(broken.GetCells()[0].offset, part);
        // Either step may refuse. Decode runs only on a block that opened, just as a caller has to
        // do it.
        EXPECT_FALSE(opened && part.Decode(scratch, pixels));
    }
}

TEST(PictureFileTest, BustupTablesAreBoundedAndExpressionsFoundByExactName) {
    tool::BustupWriter::Input input;
    input.width = input.height = 32;
    Canvas body(32, 32), base(32, 32), eye(32, 32), mouth(32, 32);
    body.Fill(4, 4, 28, 32, 200, 180, 160, 255);
    base.Fill(8, 8, 24, 24, 250, 220, 200, 255);
    eye.Fill(8, 8, 24, 12, 20, 20, 20, 255);
    mouth.Fill(12, 18, 20, 20, 200, 40, 40, 255);
    input.body.rgba = body.rgba;
    tool::BustupWriter::Expression e;
    // The second name below begins with the first, so a search that compares only the beginning
    // could confuse them.
    e.name = "smile";
    e.base.rgba = base.rgba;
    // An expression takes three pictures each for eyes and mouth; the same ones are enough here,
    // since the test is about the tables.
    for (int i = 0; i < 3; ++i) e.eyes[i].rgba = eye.rgba, e.mouths[i].rgba = mouth.rgba;
    input.expressions.push_back(e);
    e.name = "smile2";
    input.expressions.push_back(e);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(tool::BustupWriter::Build(input, &bytes, nullptr, &error)) << error;

    BustupFile file;
    ASSERT_TRUE(file.Open(bytes.data(), uint32_t(bytes.size())));
    // The first expression's name follows the 48-byte header and the table of body blocks, four
    // bytes each. It is worked out now because file is opened again with other data below.
    const size_t name = 48 + 4 * file.GetBodyBlocks().size();
    ASSERT_NE(file.FindExpression("smile"), nullptr);
    EXPECT_EQ(file.FindExpression("smile")->name, "smile");
    EXPECT_EQ(file.FindExpression("smil"), nullptr);
    EXPECT_EQ(file.FindExpression("SMILE"), nullptr);
    // The input gave no separate face picture, and GetFace answers that with null instead of a
    // wrong entry.
    EXPECT_EQ(file.GetFace(file.FindExpression("smile")->face), nullptr);

    std::vector<uint8_t> broken = bytes;
    PutU32(broken, 28, 0x10000000);  // expressions past the end
    EXPECT_FALSE(file.Open(broken.data(), uint32_t(broken.size())));
    broken = bytes;
    // One byte less than the header.
    broken.resize(47);
    EXPECT_FALSE(file.Open(broken.data(), uint32_t(broken.size())));
    // A name that fills its 16 bytes stays inside them.
    broken = bytes;
    // Overwrites the terminating zero as well, so the reader must stop at 16 characters by itself
    // instead of running on into the next field.
    std::memset(&broken[name], 'x', 16);
    ASSERT_TRUE(file.Open(broken.data(), uint32_t(broken.size())));
    EXPECT_EQ(file.GetExpressions()[0].name, std::string(16, 'x'));
}

}  // namespace
}  // namespace rinto
