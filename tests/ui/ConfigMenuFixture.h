// The configuration menu as the title or a story runs it: "/config.txa" in a mounted first
// archive (solid sprites, one colour each; the group titles one colour per group), fresh save
// data, a document directory of its own, and touches and keys through the pad. Each frame
// updates the menu and draws it into a 960 x 540 frame with depth and stencil.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "InputSteps.h"
#include "RomWriter.h"
#include "TXAWriter.h"
#include "app/TouchFixture.h"
#include "graphics/DepthStencil.h"
#include "graphics/RenderFixture.h"
#include "graphics/RenderTexture.h"
#include "host/AppServices.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"
#include "storage/CachedFile.h"
#include "storage/File.h"
#include "storage/Mount.h"
#include "support/TempDir.h"
#include "ui/ConfigMenu.h"
#include "ui/ConfigMenuItem.h"

namespace rinto::test {

class ConfigMenuFixture : public RenderFixture {
public:
    static constexpr int kFrameWidth = 960;
    static constexpr int kFrameHeight = 540;
    // 0xAARRGGBB of the sprites a test looks for on the screen.
    static constexpr uint32_t kWallColor = 0xFF203040;
    static constexpr uint32_t kLineColor = 0xFFC0C000;
    static constexpr uint32_t kItemColor = 0xFF30A040;
    static constexpr uint32_t kGroupColors[4] = {0xFFFF0000, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF};

    static tool::TXAWriter::Sprite Solid(const std::string& name, uint32_t argb) {
        tool::TXAWriter::Sprite sprite{name, 4, 4, {}};
        for (int i = 0; i < 16; ++i) {
            sprite.rgba.insert(sprite.rgba.end(),
                               {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)});
        }
        return sprite;
    }
    // Four bands of 64 rows, as the menu cuts its group titles.
    static tool::TXAWriter::Sprite Categories() {
        tool::TXAWriter::Sprite sprite{"category", 4, 256, {}};
        for (int row = 0; row < 256; ++row) {
            const uint32_t argb = kGroupColors[row / 64];
            for (int x = 0; x < 4; ++x) {
                sprite.rgba.insert(sprite.rgba.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb),
                                                       uint8_t(argb >> 24)});
            }
        }
        return sprite;
    }
    static std::vector<uint8_t> Atlas() {
        std::vector<tool::TXAWriter::Sprite> sprites = {Categories(), Solid("wall", kWallColor),
                                                        Solid("line", kLineColor), Solid("item", kItemColor)};
        // The rest draw nothing that a test reads: clear.
        for (const char* name : {"caption", "obi", "back", "back_flash", "default", "default_flash",
                                 "item_focus", "left", "slider", "button", "button_flash", "right",
                                 "voice_on", "voice_off", "voice_flash", "sysvoice", "lr", "lr_flash"}) {
            sprites.push_back(Solid(name, 0x00000000));
        }
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(tool::TXAWriter::Build(sprites, {}, &bytes, &error)) << error;
        return bytes;
    }

    void SetUp() override {
        RenderFixture::SetUp();
        ASSERT_TRUE(host::AppServices::Configure(dir_.path().string(), false));
        File::Initialize();
        CachedFile::Initialize();
        if (withAtlas_) {
            tool::RomWriter writer;
            std::string error;
            ASSERT_TRUE(writer.AddFile(ConfigMenu::kAtlasPath, Atlas(), error)) << error;
            ASSERT_TRUE(writer.Write((dir_ / "first-common.rom").string(), 16, error)) << error;
        }
        MountFirst(dir_.path().string() + "/");
        g_saveData = std::make_unique<SaveData>();
        frame_ = std::make_unique<RenderTexture>(kFrameWidth, kFrameHeight);
        depthStencil_ = std::make_unique<DepthStencil>(kFrameWidth, kFrameHeight);
    }
    void TearDown() override {
        menu_.reset();
        g_saveData.reset();
        CachedFile::Finalize();
        File::Finalize();
        frame_.reset();
        depthStencil_.reset();
        RenderFixture::TearDown();
    }

    // Builds the menu over the configuration as it is now and runs it until it takes input. The
    // atlas comes from the reader thread: frames wait for it, never a fixed count.
    void Open() {
        calls_.clear();
        menu_ = std::make_unique<ConfigMenu>([this](int result) { calls_.push_back(result); });
        for (int i = 0; i < 5000 && !menu_->IsOpen() && !menu_->IsKilled(); ++i) {
            if (!menu_->GetAtlas()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Frame();
        }
        ASSERT_TRUE(menu_->IsOpen());
        // The opening step leaves the pool in this frame.
        Frame();
    }
    // One frame of the owner: pad, the menu's passes, the drawing.
    void Frame() {
        touch_.Frame(16);
        menu_->Prepare();
        menu_->UI(true);
        menu_->Update(1);
        BindTarget(*frame_, depthStencil_.get());
        menu_->Render();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ResetState();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    template <class Done>
    bool RunUntil(Done done, int limit = 400) {
        // The reader thread brings the atlas, and a save's worker writes the file, meanwhile; a
        // busy machine may starve them for a while, so frames spent waiting for them are bounded
        // by the clock instead of counting towards the limit.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int i = 0; i < limit && !done();) {
            if (menu_->IsSaving() || !menu_->GetAtlas()) {
                if (std::chrono::steady_clock::now() > deadline) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else {
                ++i;
            }
            Frame();
        }
        return done();
    }

    void Tap(int x, int y) {
        TapAt(touch_, Point(static_cast<float>(x), static_cast<float>(y)), [this] { Frame(); });
    }
    // Held past the show-press delay, then released without moving.
    void LongTap(int x, int y) {
        touch_.Touch(host::TouchPhase::Began, x, y);
        Frames(12);
        touch_.Touch(host::TouchPhase::Ended, x, y);
        Frame();
    }
    // From (x0, y0) to (x1, y1) in `steps` frames, held still a frame before the release so that
    // nothing flings.
    void Drag(int x0, int y0, int x1, int y1, int steps = 6) {
        touch_.Touch(host::TouchPhase::Began, x0, y0);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            touch_.Touch(host::TouchPhase::Moved, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
            Frame();
        }
        Frame();
        touch_.Touch(host::TouchPhase::Ended, x1, y1);
        Frame();
    }
    void Press(host::Key key) {
        PressKey(touch_, key, [this] { Frame(); });
    }

    ConfigData& Config() { return g_saveData->config; }
    template <class Item>
    Item& ItemAt(int index) {
        auto* item = dynamic_cast<Item*>(menu_->GetItems()[static_cast<size_t>(index)].get());
        EXPECT_NE(item, nullptr) << "item " << index << " is of another kind";
        return *item;
    }
    // Gives the item the focus, which scrolls it into view, and waits for the scroll to end.
    void Show(int index) {
        menu_->ChangeFocus(index);
        Frames(6);
    }
    // Drags the list up until it has scrolled by `units`, from rows inside it.
    void ScrollList(int units) {
        while (units > 0) {
            const int step = std::min(units, 600);
            Drag(700, 900, 700, 900 - step, 10);
            units -= step;
        }
    }
    // Screen row of an item's top at the current scroll position.
    int ScreenTop(int index) const {
        return ConfigMenu::kViewTop + menu_->GetItems()[static_cast<size_t>(index)]->GetY() -
               static_cast<int>(menu_->GetScroll());
    }
    // The colour drawn at a logical point, 0xAARRGGBB (the frame's rows read back top first).
    uint32_t PixelAt(int x, int y) {
        BindTarget(*frame_, depthStencil_.get());
        uint8_t rgba[4] = {};
        glReadPixels(x * kFrameWidth / 1920, y * kFrameHeight / 1080, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return uint32_t(rgba[3]) << 24 | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
    }
    static std::string DocumentDir() { return host::AppServices::DocumentDir().value_or(""); }
    static bool SaveFileExists() { return std::filesystem::exists(DocumentDir() + SaveFile::kFileName); }
    static void RemoveSaveFile() { std::filesystem::remove(DocumentDir() + SaveFile::kFileName); }
    static SaveData SavedData() {
        SaveData data;
        EXPECT_EQ(SaveFile::Load(DocumentDir(), data), SaveFile::RESULT_OK);
        return data;
    }

protected:
    bool withAtlas_ = true;
    TempDir dir_{"rinto-config"};
    TouchDriver touch_;
    std::unique_ptr<ConfigMenu> menu_;
    std::vector<int> calls_;
    std::unique_ptr<RenderTexture> frame_;
    std::unique_ptr<DepthStencil> depthStencil_;
};

}  // namespace rinto::test
