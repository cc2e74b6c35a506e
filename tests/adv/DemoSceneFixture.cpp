/*
 * Prepares what the demo scene tests share for a whole suite. It writes a patch folder, has it
 * packed beside the demo's archives, mounts them, and then reads the font and texture atlases into
 * globals. Teardown runs backwards, dropping the globals before the file layers close and the
 * temporary folder goes last.
 */
#include "DemoSceneFixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "StoryFixture.h"
#include "graphics/Font.h"
#include "graphics/TXA4.h"
#include "storage/CachedFile.h"
#include "storage/File.h"
#include "storage/Mount.h"

namespace rinto::test {
namespace {

namespace fs = std::filesystem;

// The suite's folder: links to the demo's archives and the patch in assets/.
std::unique_ptr<TempDir> g_assets;

// Polls the cache up to 5000 times, 2 ms apart, so a read gets at least ten seconds before the
// test fails. take runs while the entry reference is still held.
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
    g_assets = std::make_unique<TempDir>("rinto-adv-assets");
    fs::create_directories(*g_assets / "patch" / "mask");
    // The temporary stream closes at the end of this statement, so the 40 bytes are on disk before
    // PatchDemoArchives runs.
    std::ofstream(*g_assets / "patch" / "mask" / "broken.msk", std::ios::binary) << std::string(40, '\xEE');
    // The tests compile their stories into g_script; the patch's story is not read.
    ASSERT_NO_FATAL_FAILURE(PatchDemoArchives(g_assets->path(), "layers.scn"));
    File::Initialize();
    CachedFile::Initialize();
    MountAll((*g_assets / "assets").string());
    ReadWhole("/matisse.fnt",
              [](const u8* data, u32 size) { g_sysFont = std::make_unique<Font>(data, size); });
    ReadWhole("/msgtex.txa", [](const u8* data, u32 size) { g_msgTex = std::make_unique<TXA4>(data, size); });
    ReadWhole("/effects.txa",
              [](const u8* data, u32 size) { g_effectTex = std::make_unique<TXA4>(data, size); });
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
