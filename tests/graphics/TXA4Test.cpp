/*
 * Builds atlas files in memory with TXAWriter, loads them through TXA4 and checks what the
 * textures show and how damaged files are handled. A sprite starts as generated RGBA bytes, passes
 * through Build into the file, becomes a texture of its own in TXA4 and is drawn into a
 * RenderTexture so that its pixels can be read back. Records lie in the file in name order, while
 * sprite indices follow the order given to Build. The damage tests overwrite fields of a valid
 * file, so they depend on the byte layout the writer produces.
 */
#include <GLES2/gl2.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "TXAWriter.h"
#include "graphics/Primitive.h"
#include "graphics/RenderState.h"
#include "graphics/RenderTexture.h"
#include "graphics/TXA4.h"
#include "graphics/TXAFile.h"
#include "graphics/TextureFormat.h"

namespace rinto::test {
namespace {

using tool::TXAWriter;

// Few colours (palette-able), alpha varying, widths that are not multiples of 4.
TXAWriter::Sprite Sprite(const std::string& name, uint32_t width, uint32_t height, unsigned colors) {
    TXAWriter::Sprite sprite;
    sprite.name = name;
    sprite.width = width;
    sprite.height = height;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Each byte keeps the low 8 bits of its value. With 200 colours, pixel (1, 2) has k =
            // 7 + 26 + 2 = 35: red 1295 becomes 15, green 255 - 385 becomes 126, blue is 175 + 2 =
            // 177 and alpha 75. Blue also depends on y, so a sprite can hold more distinct colours
            // than the argument says.
            const unsigned k = (x * 7 + y * 13 + x * y) % colors;
            sprite.rgba.push_back(uint8_t(k * 37));
            sprite.rgba.push_back(uint8_t(255 - k * 11));
            sprite.rgba.push_back(uint8_t(k * 5 + y));
            sprite.rgba.push_back(uint8_t(k % 3 == 0 ? 255 : 40 + k));
        }
    }
    return sprite;
}

// The names mix upper and lower case and are not sorted, so the writer has to order them. The
// largest sprite has 13 x 11 = 143 pixels, so each one fits a palette of 256 whatever its colours.
std::vector<TXAWriter::Sprite> SpriteSet() {
    return {Sprite("touch", 13, 11, 200), Sprite("Drag", 5, 3, 4), Sprite("sakura", 1, 7, 2),
            Sprite("bar_long", 61, 2, 100), Sprite("a", 4, 4, 16)};
}

std::vector<uint8_t> Build(const std::vector<TXAWriter::Sprite>& sprites, TXAWriter::Palette palette,
                           bool compress) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(TXAWriter::Build(sprites, {palette, compress}, &bytes, &error)) << error;
    return bytes;
}

class TXA4Test : public RenderFixture {
protected:
    // Draws the texture 1:1 into a target of the sprite's size and reads it back, top row first.
    std::vector<uint32_t> Render(unsigned texture, uint32_t width, uint32_t height) {
        // ES 2.0 has no call that reads a texture directly, so it is drawn and the target is read
        // instead. At 1:1 each target pixel samples the centre of one texel, so filtering mixes
        // nothing, and the opaque mode copies alpha unchanged.
        RenderTexture target(width, height);
        BindTarget(target);
        ClearSurface(1, 0x00000000, 1, 0);
        Shaders::SetTexture2D(0, texture);
        Primitive quad;
        quad.SetXYXY(0, 0, float(width), float(height));
        quad.DrawSprite(Shaders::BLEND_OPAQUE);
        return ReadPixels(0, 0, int(width), int(height));
    }
};

// In both texture orders: BGRA as the files store it, and RGBA where the context has no BGRA
// (WebGL), which the copies must write swapped for the upload to read right.
TEST_F(TXA4Test, EverySpriteReadsBackAsItsSourcePixels) {
    // The destructor puts BGRA back, so this also happens when an ASSERT leaves the test early.
    struct OrderScope {
        ~OrderScope() { TextureFormat::Set(PIXELORDER_BGRA); }
    } restore;
    for (PIXELORDER order : {PIXELORDER_BGRA, PIXELORDER_RGBA}) {
        TextureFormat::Set(order);
        SCOPED_TRACE(order == PIXELORDER_BGRA ? "BGRA textures" : "RGBA textures");
        struct Case {
            TXAWriter::Palette palette;
            bool compress;
            bool expectPalette;
        } cases[] = {
            {TXAWriter::Palette::Off, false, false},
            {TXAWriter::Palette::Off, true, false},
            {TXAWriter::Palette::On, false, true},
            {TXAWriter::Palette::On, true, true},
            // Every sprite has at most 256 colours.
            {TXAWriter::Palette::Auto, true, true},
        };
        const std::vector<TXAWriter::Sprite> sprites = SpriteSet();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "palette " << int(c.palette) << " compress " << c.compress);
            const std::vector<uint8_t> bytes = Build(sprites, c.palette, c.compress);
            TXAFile file;
            ASSERT_TRUE(file.Open(bytes.data(), uint32_t(bytes.size())));
            EXPECT_EQ(file.IsPalette(), c.expectPalette);

            TXA4 atlas(bytes.data(), unsigned(bytes.size()));
            ASSERT_EQ(atlas.GetCount(), sprites.size());
            EXPECT_EQ(atlas.GetFailedCount(), 0u);
            for (unsigned i = 0; i < sprites.size(); ++i) {
                const TXAWriter::Sprite& sprite = sprites[i];
                SCOPED_TRACE(sprite.name);
                EXPECT_STREQ(atlas.GetName(i).name, sprite.name.c_str());
                const unsigned texture = atlas.GetTextureByIndex(i);
                ASSERT_NE(texture, 0u);
                EXPECT_EQ(atlas.GetTextureByName(sprite.name.c_str()), texture);
                const std::vector<uint32_t> pixels = Render(texture, sprite.width, sprite.height);
                int wrong = 0;
                for (size_t p = 0; p < pixels.size(); ++p) {
                    const uint8_t* s = &sprite.rgba[4 * p];
                    const uint32_t expected =
                        uint32_t(s[3]) << 24 | uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2];
                    // Counts every wrong pixel but reports the first three; wrong++ runs only when
                    // Near, with a tolerance of 1, has rejected the pixel.
                    if (!Near(pixels[p], expected, 1) && wrong++ < 3) {
                        ADD_FAILURE()
                            << "pixel " << p << ": " << Hex(pixels[p]) << " expected " << Hex(expected);
                    }
                }
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}

TEST_F(TXA4Test, ManyColoursMakeAutoChooseDirectPixels) {
    std::vector<TXAWriter::Sprite> sprites = SpriteSet();
    // 900 pixels with k running up to 599 exceed 256 colours. The format holds for the whole file,
    // so this one sprite moves all the others to direct pixels.
    sprites.push_back(Sprite("rich", 30, 30, 600));
    const std::vector<uint8_t> bytes = Build(sprites, TXAWriter::Palette::Auto, false);
    TXAFile file;
    ASSERT_TRUE(file.Open(bytes.data(), uint32_t(bytes.size())));
    EXPECT_FALSE(file.IsPalette());
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(TXAWriter::Build(sprites, {TXAWriter::Palette::On, false}, &out, &error));
    EXPECT_NE(error.find("rich"), std::string::npos) << error;
}

TEST_F(TXA4Test, LookUpsAreExactAndKeepTheBoundTexture) {
    const std::vector<TXAWriter::Sprite> sprites = SpriteSet();
    const std::vector<uint8_t> bytes = Build(sprites, TXAWriter::Palette::Auto, true);
    const GLuint bound = MakeTexture(1, 1, {0xFF00FF00});
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, bound);

    TXA4 atlas(bytes.data(), unsigned(bytes.size()));
    GLint after = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &after);
    EXPECT_EQ(GLuint(after), bound);

    std::set<unsigned> textures;
    for (const TXAWriter::Sprite& sprite : sprites) {
        auto found = atlas.FindSource(sprite.name.c_str());
        ASSERT_NE(found, atlas.End()) << sprite.name;
        EXPECT_STREQ(found->name, sprite.name.c_str());
        textures.insert(found->texture);
    }
    EXPECT_EQ(textures.size(), sprites.size());
    EXPECT_EQ(textures.count(0u), 0u);

    // Wrong case, a prefix, a longer name, the empty name and one past the last in order. A lookup
    // that ignored case or compared only part of a name would find one of the first five.
    for (const char* missing : {"Touch", "drag", "SAKURA", "touc", "touchx", "", "zzz"}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(atlas.FindSource(missing), atlas.End());
        EXPECT_EQ(atlas.GetTextureByName(missing), 0u);
    }
    EXPECT_EQ(atlas.GetTextureByName(nullptr), 0u);
    EXPECT_EQ(atlas.GetTextureByIndex(unsigned(sprites.size())), 0u);
    EXPECT_STREQ(atlas.GetName(1000).name, "");
    glDeleteTextures(1, &bound);
}

TEST_F(TXA4Test, TexturesAreDeletedWithTheAtlas) {
    const std::vector<uint8_t> bytes = Build(SpriteSet(), TXAWriter::Palette::Off, false);
    unsigned texture = 0;
    {
        TXA4 atlas(bytes.data(), unsigned(bytes.size()));
        texture = atlas.GetTextureByName("touch");
        EXPECT_TRUE(glIsTexture(texture));
    }
    EXPECT_FALSE(glIsTexture(texture));
}

// Writes the low byte first, as the file stores its numbers, and drops bits above 16. The bytes
// must already exist; the vector is not grown.
void PutU16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
uint32_t GetU32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A downloaded atlas may be broken anywhere; every such file must load what is sound, log what
// is not and never read or write outside its buffers (the sanitizer builds check the latter).
TEST_F(TXA4Test, BrokenFilesFailCleanly) {
    // Two sprites in name order "first" (index 1) and "second" (index 0); records at 32 and 56.
    const std::vector<TXAWriter::Sprite> sprites = {Sprite("second", 6, 5, 300), Sprite("first", 7, 3, 300)};
    // Records begin after the 32-byte header and hold 16 bytes of fields, then the zero-terminated
    // name padded to a multiple of 4. "first" takes 6 bytes, padded to 8, so the next record is at
    // 32 + 16 + 8 = 56. Within a record, the size is at 0, index at 2, width at 4, height at 6,
    // data offset at 8, compressed size at 12 and name at 16.
    constexpr size_t kFirst = 32;
    constexpr size_t kSecond = 56;
    // A record that cannot be walked also loses those behind it: size 0 in "first" gives count 0
    // and failed 2. A readable record with bad data is kept without a texture, so it counts in
    // both numbers. With a decode buffer of 64 bytes both sprites fail, as they need 84 and 120.
    struct Case {
        const char* what;
        bool compress;
        std::function<void(std::vector<uint8_t>&)> damage;
        unsigned count;     // sprites the atlas keeps
        unsigned failed;    // entries without a texture
        bool secondUsable;  // "second" still has its texture
    } cases[] = {
        {"shorter than the header", false, [](auto& b) { b.resize(31); }, 0, 0, false},
        {"more entries declared than present", false, [](auto& b) { PutU32(b, 16, 0xFFFFFFFF); }, 2,
         0xFFFFFFFF - 2, true},
        {"entry size of zero", false, [](auto& b) { PutU16(b, kFirst, 0); }, 0, 2, false},
        {"entry size past the end", false, [](auto& b) { PutU16(b, kSecond, 0xFFFF); }, 1, 1, false},
        {"entry table cut off", false, [](auto& b) { b.resize(kSecond + 8); }, 1, 2, false},
        {"name without terminator", false, [](auto& b) { std::memset(&b[kFirst + 16], 'x', 8); }, 0, 2,
         false},
        {"offset outside the file", false, [](auto& b) { PutU32(b, kFirst + 8, 0x7FFFFFFF); }, 2, 1, true},
        {"data running past the end", false, [](auto& b) { PutU32(b, kFirst + 8, uint32_t(b.size()) - 10); },
         2, 1, true},
        {"dimensions beyond the data", false, [](auto& b) { PutU16(b, kFirst + 4, 0xFFFF); }, 2, 1, true},
        {"compressed size past the end", true, [](auto& b) { PutU32(b, kFirst + 12, 0x7FFFFFFF); }, 2, 1,
         true},
        {"compressed data too short", true, [](auto& b) { PutU32(b, kFirst + 12, 9); }, 2, 1, true},
        {"decode buffer smaller than an entry", true, [](auto& b) { PutU32(b, 20, 64); }, 2, 2, false},
        {"huge decode buffer, huge claimed size", true,
         [](auto& b) {
             // 65535 x 65535 pixels of 4 bytes need 17179344900 bytes. Held in 32 bits that wraps
             // to 0xFFF80004, which would still fit the claimed buffer, so the size has to be
             // judged without wrapping.
             PutU32(b, 20, 0xFFFFFFFF);
             PutU16(b, kFirst + 4, 0xFFFF);
             PutU16(b, kFirst + 6, 0xFFFF);
         },
         2, 1, true},
        {"reference before the start", true,
         [](auto& b) {
             const uint32_t at = GetU32(b, kFirst + 8);
             b[at] = 0x01;  // first item a reference
             b[at + 1] = 0x00;
             b[at + 2] = 0x05;
         },
         2, 1, true},
        {"sprite index out of range", false, [](auto& b) { PutU16(b, kFirst + 2, 7); }, 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = Build(sprites, TXAWriter::Palette::Off, c.compress);
        // Guards the offsets above: if the writer's layout moved, the damage would land on other
        // bytes and the expected counts would mean nothing.
        ASSERT_EQ(bytes[kSecond + 16], 's');
        c.damage(bytes);
        LogCapture log;
        TXA4 atlas(bytes.data(), unsigned(bytes.size()));
        EXPECT_EQ(atlas.GetCount(), c.count);
        EXPECT_EQ(atlas.GetFailedCount(), c.failed);
        EXPECT_EQ(atlas.GetTextureByName("second") != 0, c.secondUsable);
        if (c.secondUsable) {
            EXPECT_EQ(atlas.GetTextureByIndex(0), atlas.GetTextureByName("second"));
        }
        EXPECT_NE(log.Text().find("TXA4 : "), std::string::npos) << log.Text();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(TXA4Test, NamesOutOfOrderAreStillFound) {
    std::vector<uint8_t> bytes =
        Build({Sprite("bb", 3, 3, 2), Sprite("aa", 2, 2, 2)}, TXAWriter::Palette::Off, false);
    // Swap the two names in place: the table is now "bb", "aa".
    std::swap(bytes[32 + 16], bytes[52 + 16]);
    std::swap(bytes[32 + 17], bytes[52 + 17]);
    LogCapture log;
    TXA4 atlas(bytes.data(), unsigned(bytes.size()));
    EXPECT_NE(atlas.GetTextureByName("aa"), 0u);
    EXPECT_NE(atlas.GetTextureByName("bb"), 0u);
    // The record that now says "bb" still carries index 1 (its sprite was given second).
    EXPECT_EQ(atlas.GetTextureByIndex(1), atlas.GetTextureByName("bb"));
    EXPECT_NE(log.Text().find("not in name order"), std::string::npos);
}

}  // namespace
}  // namespace rinto::test
