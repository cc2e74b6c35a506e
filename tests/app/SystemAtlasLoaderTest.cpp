/*
 * Runs the system atlas loader against real archives in a temporary folder and checks the global
 * g_sysTex it fills. A test writes first-common.rom if it needs one, mounts the folder, then steps
 * the loader until it reports itself killed. Success and failure both end that way, so the tests
 * tell them apart by g_sysTex and the log.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "RomWriter.h"
#include "TXAWriter.h"
#include "app/SystemAtlasLoader.h"
#include "graphics/RenderFixture.h"
#include "graphics/TXA4.h"
#include "storage/CachedFile.h"
#include "storage/File.h"
#include "storage/Mount.h"
#include "support/GLTest.h"
#include "support/TempDir.h"

namespace rinto::test {
namespace {

class SystemAtlasLoaderTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        File::Initialize();
        CachedFile::Initialize();
    }
    void TearDown() override {
        // The atlas is global and a loader that finds one has nothing to do, so it must not
        // survive into the next test.
        g_sysTex.reset();
        CachedFile::Finalize();
        File::Finalize();
    }

    void WriteArchive(std::vector<uint8_t> systex) {
        tool::RomWriter writer;
        std::string error;
        ASSERT_TRUE(writer.AddFile("/systex.txa", std::move(systex), error)) << error;
        ASSERT_TRUE(writer.Write((dir_ / "first-common.rom").string(), 16, error)) << error;
    }
    // The loader reads what is mounted; mounting is the first boot's.
    void Mount() { MountFirst(dir_.path().string() + "/"); }
    // Runs the task as its scene would until it is done (the read is in the background).
    static void Finish(SystemAtlasLoader& loader) {
        // The sleep gives the background read time to finish, and the bound of 5000 rounds, at
        // least five seconds in all, turns a hang into a failure.
        for (int i = 0; i < 5000 && !loader.IsKilled(); ++i) {
            EXPECT_TRUE(loader.UI(true)) << "never takes the input";
            loader.Update(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(loader.IsKilled());
    }

    TempDir dir_{"rinto-systex"};
};

TEST_F(SystemAtlasLoaderTest, ReadsTheAtlasFromTheFirstArchive) {
    tool::TXAWriter::Sprite sprite{"touch", 3, 2, std::vector<uint8_t>(3 * 2 * 4, 0x80)};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(tool::TXAWriter::Build({sprite}, {}, &bytes, &error)) << error;
    WriteArchive(bytes);
    Mount();
    SystemAtlasLoader loader;
    Finish(loader);
    ASSERT_NE(g_sysTex, nullptr);
    EXPECT_NE(g_sysTex->GetTextureByName("touch"), 0u);

    // A second loader leaves the loaded atlas alone.
    TXA4* loaded = g_sysTex.get();
    SystemAtlasLoader again;
    // It is finished on construction, without a single Update.
    EXPECT_TRUE(again.IsKilled());
    EXPECT_EQ(g_sysTex.get(), loaded);
}

TEST_F(SystemAtlasLoaderTest, MissingOrBrokenFilesLeaveNoAtlas) {
    // The order matters: the archive written for the second case stays in the folder, so the case
    // without one has to come first.
    struct Case {
        const char* what;
        bool archive;
        const char* message;
    } cases[] = {
        {"no archive", false, "file open error : /systex.txa"},
        {"not an atlas", true, "holds no sprite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Four arbitrary bytes pack into a valid archive, so reading succeeds and the failure
        // comes from interpreting the content. The expected messages tell these two stages apart.
        if (c.archive) WriteArchive({'n', 'o', 'p', 'e'});
        Mount();
        // Capturing starts before the loader is constructed, so messages from its constructor are
        // included.
        LogCapture log;
        SystemAtlasLoader loader;
        Finish(loader);
        EXPECT_EQ(g_sysTex, nullptr);
        EXPECT_NE(log.Text().find(c.message), std::string::npos) << log.Text();
    }
}

}  // namespace
}  // namespace rinto::test
