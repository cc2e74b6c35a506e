#include "DemoSceneFixture.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "RomWriter.h"
#include "graphics/Font.h"
#include "graphics/TXA4.h"
#include "rinto/BuildConfig.h"
#include "storage/CachedFile.h"
#include "storage/File.h"
#include "storage/Mount.h"

namespace rinto::test {
namespace {

namespace fs = std::filesystem;

// The suite's assets folder: links to the demo's archives, and the patch.
std::unique_ptr<TempDir> g_assets;

template <class Take>
void ReadWhole(const char* path, Take&& take) {
    CachedFile::EntryRef file(path);
    u32 size = 0;
    const u8* data = nullptr;
    for (int i = 0; i < 5000 && !(data = file.GetBuffer(size)); ++i) {
        ASSERT_NE(file.GetStatus(), CachedFile::STATUS_FAILED) << path;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NE(data, nullptr) << path;
    take(data, size);
}

}  // namespace

void DemoSceneFixture::SetUpTestSuite() {
    RenderFixture::SetUpTestSuite();
    const fs::path demo = RINTO_DEFAULT_ASSET_DIR;
    ASSERT_TRUE(fs::exists(demo / "first-common.rom")) << "build rinto-game-assets first";
    g_assets = std::make_unique<TempDir>("rinto-adv-assets");
    for (const fs::directory_entry& entry : fs::directory_iterator(demo)) {
        if (entry.path().extension() == ".rom") fs::create_symlink(entry.path(), *g_assets / entry.path().filename());
    }
    tool::RomWriter patch;
    std::string error;
    ASSERT_TRUE(patch.AddFile("/mask/broken.msk", std::vector<uint8_t>(40, 0xEE), error)) << error;
    ASSERT_TRUE(patch.Write((*g_assets / "patch-common.rom").string(), tool::RomWriter::kDefaultUnitBytes, error))
        << error;
    File::Initialize();
    CachedFile::Initialize();
    MountAll(g_assets->path().string());
    ReadWhole("/matisse.fnt", [](const u8* data, u32 size) { g_sysFont = std::make_unique<Font>(data, size); });
    ReadWhole("/msgtex.txa", [](const u8* data, u32 size) { g_msgTex = std::make_unique<TXA4>(data, size); });
    ReadWhole("/effects.txa", [](const u8* data, u32 size) { g_effectTex = std::make_unique<TXA4>(data, size); });
    ReadWhole("/sdtex.txa", [](const u8* data, u32 size) { g_sdTex = std::make_unique<TXA4>(data, size); });
}

void DemoSceneFixture::TearDownTestSuite() {
    g_sdTex.reset();
    g_effectTex.reset();
    g_msgTex.reset();
    g_sysFont.reset();
    CachedFile::Finalize();
    File::Finalize();
    g_assets.reset();
    RenderFixture::TearDownTestSuite();
}

}  // namespace rinto::test
