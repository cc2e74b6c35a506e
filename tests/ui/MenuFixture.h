// What the name entry's and the word list's tests share: a GL target, the file system with one
// atlas of plain sprites mounted, a small system font, fresh save data, and the frame of one task
// (prepare, input, update, draw) with the touches and keys of a TouchDriver.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "InputSteps.h"
#include "RomWriter.h"
#include "TXAWriter.h"
#include "app/Application.h"
#include "app/Task.h"
#include "app/TouchFixture.h"
#include "base/UTF.h"
#include "fnt/FontBuilder.h"
#include "graphics/Font.h"
#include "graphics/RenderFixture.h"
#include "graphics/RenderTexture.h"
#include "graphics/Shaders.h"
#include "host/AppServices.h"
#include "save/SaveData.h"
#include "storage/CachedFile.h"
#include "storage/File.h"
#include "support/TempDir.h"

namespace rinto::test {

class MenuFixture : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // The touch driver's scene ends the application's shaders with each test.
        Shaders::Finalize();
        ASSERT_TRUE(Shaders::Initialize());
        ASSERT_TRUE(host::AppServices::Configure((dir_ / "data").string(), false));
        g_saveData = std::make_unique<SaveData>();
        g_sysFont = MakeFont();
        File::Initialize();
        CachedFile::Initialize();
        target_ = std::make_unique<RenderTexture>(480, 270);
    }
    void TearDown() override {
        task_.reset();
        CachedFile::Finalize();
        File::Finalize();
        g_sysFont.reset();
        g_saveData.reset();
        target_.reset();
        RenderFixture::TearDown();
    }

    // The glyphs of `kFontChars` only: a name of others cannot be drawn.
    static constexpr const char* kFontChars = "あいうえお本文？　 ";
    static std::unique_ptr<Font> MakeFont() {
        tool::FontBuilder builder(10, 8, 2);
        for (char32_t code : UTF::ToUTF32(kFontChars)) {
            tool::FontBuilder::Glyph glyph;
            glyph.code = code;
            glyph.bearingY = 6;
            glyph.boxWidth = glyph.boxHeight = 6;
            glyph.advance = 10;
            glyph.coverage.assign(36, 255);
            std::string error;
            EXPECT_TRUE(builder.AddGlyph(glyph, &error)) << error;
        }
        const std::vector<u8> file = builder.Build(false);
        return std::make_unique<Font>(file.data(), static_cast<unsigned>(file.size()));
    }

    // `path` holding 4 × 4 sprites of `names`, in an archive of its own.
    void MountAtlas(const char* path, const std::vector<const char*>& names) {
        std::vector<tool::TXAWriter::Sprite> sprites;
        for (const char* name : names) {
            tool::TXAWriter::Sprite sprite;
            sprite.name = name;
            sprite.width = sprite.height = 4;
            sprite.rgba.assign(4 * 4 * 4, 200);
            sprites.push_back(sprite);
        }
        std::vector<u8> atlas;
        std::string error;
        ASSERT_TRUE(tool::TXAWriter::Build(sprites, {}, &atlas, &error)) << error;
        tool::RomWriter rom;
        ASSERT_TRUE(rom.AddFile(path, atlas, error)) << error;
        ASSERT_TRUE(rom.Write((dir_ / "menu.rom").string(), tool::RomWriter::kDefaultUnitBytes, error))
            << error;
        File::MountArchives({{"menu", 0}}, dir_.path().string() + "/");
    }

    void Frame() {
        touch_.Frame(16);
        task_->Prepare();
        task_->UI(true);
        task_->Update(1);
        BindTarget(*target_);
        task_->Render();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ResetState();
    }
    // Frames until `done`, at most `limit`; the workers (reads, the save) get a moment between.
    template <class Done>
    bool RunUntil(Done done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            Frame();
        }
        return done();
    }
    void Tap(const Point& p) {
        TapAt(touch_, p, [this] { Frame(); });
    }
    void Press(host::Key key) {
        PressKey(touch_, key, [this] { Frame(); });
    }

    TempDir dir_{"rinto-menu"};
    TouchDriver touch_;
    std::unique_ptr<RenderTexture> target_;
    std::unique_ptr<Task> task_;
};

}  // namespace rinto::test
