/*
 * Checks path lookup and basic file operations against real files in a temporary directory. The
 * lookup settings are static and would outlive a test, so they are cleared after each one. Files
 * are created with their own relative path as content, which lets a later read tell which file it
 * is looking at.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "host/Files.h"
#include "support/TempDir.h"

namespace host {
namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { root_ = temp_.path(); }
    void TearDown() override {
        Files::SetSearchPaths({});
        Files::SetResolutionOrder({});
    }
    std::string Touch(const std::string& relative) {
        const std::filesystem::path path = root_ / relative;
        // fopen does not create directories, so the parents must exist first.
        std::filesystem::create_directories(path.parent_path());
        FILE* file = std::fopen(path.c_str(), "w");
        std::fputs(relative.c_str(), file);
        std::fclose(file);
        return path.string();
    }
    rinto::test::TempDir temp_{"rinto-files"};
    std::filesystem::path root_;
};

TEST_F(FilesTest, ResolutionFoldersComeFirstInEverySearchPath) {
    Touch("a/logo.png");
    Touch("a/small/logo.png");
    Touch("b/medium/logo.png");
    Touch("b/only.png");
    Files::SetSearchPaths({(root_ / "a").string(), (root_ / "b").string()});
    Files::SetResolutionOrder({"small"});
    Files::AddResolutionFolderFront("medium");
    // Adding a folder that is already listed leaves a single entry.
    Files::AddResolutionFolderFront("medium");
    EXPECT_EQ(Files::ResolutionOrder(), (std::vector<std::string>{"medium", "small"}));

    // Tried in order: a/medium/logo.png does not exist, a/small/logo.png does. The search stops
    // there, before b/medium/logo.png, although medium ranks above small.
    EXPECT_EQ(Files::FullPath("logo.png"), (root_ / "a/small/logo.png").string());
    Files::SetResolutionOrder({"medium"});
    // The first search path wins over a resolution folder of a later one.
    EXPECT_EQ(Files::FullPath("logo.png"), (root_ / "a/logo.png").string());
    EXPECT_EQ(Files::FullPath("only.png"), (root_ / "b/only.png").string());
    // A name found nowhere gives an empty string, while an absolute path to an existing file comes
    // back unchanged.
    EXPECT_EQ(Files::FullPath("missing.png"), "");
    EXPECT_EQ(Files::FullPath((root_ / "b/only.png").string()), (root_ / "b/only.png").string());
}

TEST_F(FilesTest, ExistsRemoveRename) {
    const std::string from = Touch("x.tmp");
    const std::string to = Touch("y.dat");
    EXPECT_TRUE(Files::Exists(from));
    EXPECT_TRUE(Files::Rename(from, to)) << "replaces an existing target";
    EXPECT_FALSE(Files::Exists(from));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Files::ReadAll(to, &bytes));
    // The target held "y.dat" before, so reading "x.tmp" proves that the source's content took its
    // place.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "x.tmp");
    EXPECT_TRUE(Files::Remove(to));
    EXPECT_FALSE(Files::Exists(to));
    EXPECT_FALSE(Files::Remove(to));
    // By now neither path exists, so both calls must report failure.
    EXPECT_FALSE(Files::Rename(from, to));
    EXPECT_TRUE(Files::CreateDirectories((root_ / "p/q/r").string()));
    EXPECT_TRUE(Files::IsDirectory((root_ / "p/q/r").string()));
    const std::string file = Touch("plain");
    EXPECT_FALSE(Files::CreateDirectories(file + "/sub")) << "a file is in the way";
}

}  // namespace
}  // namespace host
