/*
 * Checks how the game's archives are found, layered, reported in the log and matched to download
 * patterns. Tests build small archives in the fixture's folder, call MountFirst or MountAll, then
 * look at the result through File::Exist and File::GetMountTable. File sizes serve as labels: the
 * same path is given a different length in each archive, so the size reported tells which archive
 * won.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/PlatformServices.h"
#include "base/Strings.h"
#include "host/AppServices.h"
#include "storage/Mount.h"
#include "storage/StorageFixture.h"

namespace rinto {
namespace {

using test::Pattern;

class MountTest : public test::StorageFixture {};

// MountAll replaces the view MountFirst gave: /adv.txa goes from 2 bytes (first-common) to 3
// (data0-common), and /bg.pic resolves to the 5 bytes of patch-common over the 4 of data0-common.
// /sysse.bin exists only in first-common and must stay reachable.
TEST_F(MountTest, MountAllLayersTheGamesArchives) {
    Build("first-common", {{"/sysse.bin", Pattern(1, 1)}, {"/adv.txa", Pattern(2, 1)}});
    Build("data0-common", {{"/adv.txa", Pattern(3, 1)}, {"/bg.pic", Pattern(4, 1)}});
    Build("patch-common", {{"/bg.pic", Pattern(5, 1)}});
    MountFirst(Dir());
    File::ExistInfo info;
    ASSERT_TRUE(File::Exist("/adv.txa", info));
    EXPECT_EQ(info.sizeBytes, 2u);
    EXPECT_FALSE(File::Exist("/bg.pic"));

    MountAll(Dir());
    const auto table = File::GetMountTable();
    // Only three archives were built, so the table is expected to list absent ones too; patch-res
    // at the back is one of them.
    ASSERT_EQ(table.size(), 19u);
    EXPECT_EQ(table.front().name, "first-common");
    EXPECT_EQ(table.back().name, "patch-res");
    ASSERT_TRUE(File::Exist("/adv.txa", info));
    EXPECT_EQ(info.sizeBytes, 3u);
    ASSERT_TRUE(File::Exist("/bg.pic", info));
    EXPECT_EQ(info.sizeBytes, 5u);
    ASSERT_TRUE(File::Exist("/sysse.bin", info));
}

TEST_F(MountTest, WithoutADirectoryTheCachesDirectoryIsUsed) {
    host::AppServices::Configure(dir_.string(), false);
    const std::string caches = GetCachesDir();
    ASSERT_FALSE(caches.empty());
    // Uses the writer directly because Build writes only to the fixture's own folder. The name is
    // joined without a slash, so the caches path has to end with a separator.
    tool::RomWriter writer;
    std::string error;
    ASSERT_TRUE(writer.AddFile("/first.txt", Pattern(6, 1), error));
    ASSERT_TRUE(writer.Write(caches + "first-res.rom", 16, error)) << error;
    MountFirst();
    File::ExistInfo info;
    ASSERT_TRUE(File::Exist("/first.txt", info));
    EXPECT_EQ(info.path, caches + "first-res.rom");
}

TEST_F(MountTest, AFolderWithoutTheTrailingSeparatorMountsTheSame) {
    Build("first-common", {{"/systex.txa", Pattern(7, 1)}});
    // dir_ has no final slash; the path reported below must still contain exactly one before the
    // archive name.
    MountFirst(dir_.string());
    File::ExistInfo info;
    ASSERT_TRUE(File::Exist("/systex.txa", info));
    EXPECT_EQ(info.path, Dir() + "first-common.rom");
}

TEST_F(MountTest, EachArchiveThatCannotBeMountedLogsOneLineNamingIt) {
    Build("first-common", {{"/a", Pattern(1, 1)}});
    // Four bytes, too few for a header, while the next line puts a folder where an archive file is
    // expected. They give the two different open errors checked below.
    test::WriteDiskFile(dir_ / "data0-common.rom", {'R', 'O', 'M', '1'});
    std::filesystem::create_directories(dir_ / "data0-res.rom");
    test::LogCapture log;
    MountFirst(Dir());
    MountAll(Dir());
    MountAll(Dir());
    const std::vector<std::string> lines = log.Lines();
    auto said = [&lines](const std::string& line) {
        // Captured lines keep their newline, so it is added before comparing whole lines.
        return std::count(lines.begin(), lines.end(), line + "\n");
    };
    EXPECT_EQ(said("archive not found : " + Dir() + " (first-res.rom)"), 1)
        << "a retry does not say it again";
    EXPECT_EQ(said("archive open error : " + Dir() + "data0-common.rom (shorter than an archive header)"), 1);
    EXPECT_EQ(said("archive open error : " + Dir() + "data0-res.rom (cannot be read)"), 1);
    // The absent optional archives of one mount share a line.
    ASSERT_EQ(lines.size(), 4u);
    // rfind with position 0 is a prefix test: it can only match at the start. The tail of the list
    // is left unchecked.
    EXPECT_EQ(lines[3].rfind(
                  "archive not found : " + Dir() + " (data1-common.rom, data1-res.rom, voice-ka.rom,", 0),
              0u)
        << lines[3];

    // A folder that is not there is one line, not one per archive.
    test::LogCapture missing;
    // The new capture has taken over the log sink, so its list holds the lines of this call alone.
    // The message shows the folder with the slash added.
    MountAll(Dir() + "nowhere");
    EXPECT_EQ(missing.Lines(),
              std::vector<std::string>{"archive folder not found : " + Dir() + "nowhere/\n"});
}

TEST_F(MountTest, EveryMountedArchiveIsDownloaded) {
    MountAll(Dir());
    const std::vector<std::string> patterns = GetDownloadFiles();
    // Fewer patterns than the 19 table entries, since one pattern such as "first*.rom" covers both
    // first-common and first-res.
    EXPECT_EQ(patterns.size(), 15u);
    EXPECT_EQ(patterns.front(), "first*.rom");
    for (const File::ArchiveInfo& info : File::GetMountTable()) {
        SCOPED_TRACE(info.name);
        int matches = 0;
        for (const std::string& pattern : patterns)
            matches += IsMatchWildcard(pattern, info.name + ".rom", false);
        // Zero would mean an archive that no pattern fetches; two would mean overlapping patterns.
        EXPECT_EQ(matches, 1);
    }
}

}  // namespace
}  // namespace rinto
