/*
 * Drives the rom command (build, list, cat, extract and which) as a user would and compares its
 * status, output and files with known data. MakeSource writes a source folder and remembers its
 * contents in files_, which the tests then use as the expected result. Rom runs one command and
 * returns status and output together. Two tests go below the command line: one mounts a built
 * archive through File to see the offsets, the other alters an archive's bytes to get names that
 * the writer would not produce.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "storage/File.h"
#include "storage/StorageFixture.h"
#include "support/ToolRun.h"

namespace rinto {
namespace {

namespace fs = std::filesystem;
using test::Pattern;

class RomCommandTest : public ::testing::Test {
protected:
    // The process id and the test name keep runs side by side apart. Clearing the folder first
    // removes anything an earlier run with the same id left behind.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() / ("rinto-rom-" + std::to_string(getpid())) / info->name();
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    struct Run {
        int status;
        std::string out;
    };
    // The status is taken before the capture is collected, so the output is complete. A
    // std::string holds zero bytes as well, which cat needs for binary files.
    static Run Rom(std::vector<std::string> args) {
        args.insert(args.begin(), "rom");
        testing::internal::CaptureStdout();
        const int status = test::RunToolCommand(args);
        return {status, testing::internal::GetCapturedStdout()};
    }

    // A folder with Japanese names, subfolders, an empty file and folder, and a 5 MiB file.
    void MakeSource() {
        src_ = root_ / "src";
        // Keys are paths relative to src_, values the exact contents. 5 << 20 is 5242880, the size
        // the listing must show, and 4097 is one byte more than the unit used in the alignment
        // test.
        files_ = {
            {"ReadMe.TXT", Pattern(6, 1)},           {"empty.dat", {}},
            {"音声/長い.ogg", Pattern(5 << 20, 2)},  {"画像/背景.pic", Pattern(1000, 3)},
            {"画像/立ち絵/a.bup", Pattern(4097, 4)},
        };
        for (const auto& [name, data] : files_) test::WriteDiskFile(src_ / name, data);
        // This folder holds no file, so it has to be made on its own. Only the extract check looks
        // for it.
        fs::create_directories(src_ / "空");
    }

    fs::path root_;
    fs::path src_;
    std::map<std::string, std::vector<u8>> files_;
};

TEST_F(RomCommandTest, BuiltArchiveListsCatsAndExtractsByteForByte) {
    MakeSource();
    const std::string rom = (root_ / "demo.rom").string();
    ASSERT_EQ(Rom({"build", rom, src_.string()}).status, 0);

    // Shift-JIS byte order: 音 (89 B9) before 画 (89 E6), 背 (94 77) before 立 (97 A7).
    const Run list = Rom({"list", rom});
    EXPECT_EQ(list.status, 0);
    // The listing has files only, so the empty folder is absent. ReadMe.TXT appears in lower case,
    // as names are folded when stored.
    EXPECT_EQ(list.out,
              "/empty.dat\t0\n"
              "/readme.txt\t6\n"
              "/音声/長い.ogg\t5242880\n"
              "/画像/背景.pic\t1000\n"
              "/画像/立ち絵/a.bup\t4097\n");

    for (const auto& [name, data] : files_) {
        SCOPED_TRACE(name);
        // ReadMe.TXT is asked for in its original spelling, so this also checks that lookup
        // ignores case.
        const Run cat = Rom({"cat", rom, "/" + name});
        EXPECT_EQ(cat.status, 0);
        // A plain comparison in EXPECT_TRUE keeps a mismatch from printing 5 MiB of data.
        EXPECT_TRUE(cat.out == std::string(data.begin(), data.end()));
    }

    const fs::path out = root_ / "out";
    ASSERT_EQ(Rom({"extract", rom, out.string()}).status, 0);
    for (const auto& [name, data] : files_) {
        SCOPED_TRACE(name);
        // ReadMe.TXT is the only source name with capital letters, so it alone comes back under
        // another name.
        const std::string stored = name == "ReadMe.TXT" ? "readme.txt" : name;
        EXPECT_TRUE(test::ReadDiskFile(out / stored) == data);
    }
    EXPECT_TRUE(fs::is_directory(out / "空"));
}

TEST_F(RomCommandTest, CatReportsWhatItCannotFind) {
    MakeSource();
    const std::string rom = (root_ / "demo.rom").string();
    ASSERT_EQ(Rom({"build", rom, src_.string()}).status, 0);
    // Besides a missing file, a folder with or without its final slash and a path without its
    // leading slash must fail and print nothing.
    for (const char* path : {"/missing.txt", "/画像", "/画像/", "readme.txt"}) {
        SCOPED_TRACE(path);
        const Run cat = Rom({"cat", rom, path});
        EXPECT_EQ(cat.status, 1);
        EXPECT_EQ(cat.out, "");
    }
    EXPECT_EQ(Rom({"cat", rom, "/README.txt"}).out, Rom({"cat", rom, "/readme.txt"}).out);
    EXPECT_EQ(Rom({"cat", (root_ / "none.rom").string(), "/a"}).status, 1);
    EXPECT_EQ(Rom({"list", (root_ / "src" / "empty.dat").string()}).status, 1);  // not .rom
}

TEST_F(RomCommandTest, DataIsAlignedToTheUnit) {
    MakeSource();
    const std::string rom = (root_ / "aligned.rom").string();
    ASSERT_EQ(Rom({"build", rom, src_.string(), "--unit", "4096"}).status, 0);
    File::Initialize();
    // The archive is named without .rom, and the folder needs its trailing slash.
    File::MountArchives({{"aligned", 0}}, root_.string() + "/");
    for (const auto& [name, data] : files_) {
        SCOPED_TRACE(name);
        File::ExistInfo info;
        ASSERT_TRUE(File::Exist(("/" + name).c_str(), info));
        // The empty file is held to the same rule: its offset must be a multiple of 4096 too, with
        // size 0.
        EXPECT_EQ(info.offsetBytes % 4096, 0u);
        EXPECT_EQ(info.sizeBytes, data.size());
    }
    File::Finalize();
}

TEST_F(RomCommandTest, BuildRefusesWhatCannotBeStored) {
    struct Case {
        const char* name;
        std::vector<std::string> files;  // relative to the source folder
        std::vector<std::string> extra;  // more arguments
        int status;
    } cases[] = {
        {"names folding together", {"A.txt", "a.txt"}, {}, 1},
        {"file and folder folding together", {"x", "X/y"}, {}, 1},
        {"no Shift-JIS for the name", {"😀.txt"}, {}, 1},
        {"archive inside the folder", {"a.txt"}, {"--inside"}, 1},
        {"unit zero", {"a.txt"}, {"--unit", "0"}, 2},
        {"unit not a number", {"a.txt"}, {"--unit", "x"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty source folder. Otherwise files of the case before could
        // cause the refusal.
        fs::remove_all(root_ / "src");
        for (const std::string& file : c.files) test::WriteDiskFile(root_ / "src" / file, {1});
        std::string rom = (root_ / "out.rom").string();
        std::vector<std::string> args = {"build", rom, (root_ / "src").string()};
        for (const std::string& arg : c.extra) {
            // --inside is a marker for this loop and never reaches the command. It moves the
            // output path into the folder being packed.
            if (arg == "--inside") {
                args[1] = (root_ / "src" / "out.rom").string();
            } else {
                args.push_back(arg);
            }
        }
        EXPECT_EQ(Rom(args).status, c.status);
        EXPECT_FALSE(fs::exists(rom));
        // A refused build must not leave a partial file either.
        EXPECT_FALSE(fs::exists(rom + ".part"));
    }
    EXPECT_EQ(Rom({"build", (root_ / "x.rom").string(), (root_ / "nowhere").string()}).status, 1);
    EXPECT_EQ(Rom({"frobnicate"}).status, 2);
}

// Renames entries in a built archive's index to names no writer would make.
void Rename(std::vector<u8>& archive, const std::string& from, const std::string& to) {
    // Equal lengths keep every offset in the archive valid, since the new name overwrites the old
    // one in place.
    ASSERT_EQ(from.size(), to.size());
    const std::string bytes(archive.begin(), archive.end());
    // The added zero byte makes the match end where the stored name ends, so a longer name that
    // merely starts the same way is passed over. Only the first match is changed.
    const size_t at = bytes.find(std::string(from) + '\0');
    ASSERT_NE(at, std::string::npos) << from;
    std::copy(to.begin(), to.end(), archive.begin() + long(at));
}

TEST_F(RomCommandTest, ExtractNeverWritesOutsideTheFolder) {
    tool::RomWriter writer;
    std::string error;
    ASSERT_TRUE(writer.AddFile("/qq", Pattern(3, 1), error));
    ASSERT_TRUE(writer.AddFile("/a_b", Pattern(3, 2), error));
    ASSERT_TRUE(writer.AddFile("/ww/escape", Pattern(3, 3), error));
    ASSERT_TRUE(writer.AddFile("/ok.txt", Pattern(3, 4), error));
    const std::string rom = (root_ / "evil.rom").string();
    ASSERT_TRUE(writer.Write(rom, 16, error)) << error;
    std::vector<u8> bytes = test::ReadDiskFile(rom);
    // After these changes /qq is "..", /a_b is a name with a slash in it, and /ww/escape reads as
    // /../escape.
    Rename(bytes, "qq", "..");
    Rename(bytes, "a_b", "a/b");
    Rename(bytes, "ww", "..");
    test::WriteDiskFile(rom, bytes);

    // The target is two levels deep, so a file that climbed one level up would land in root_/deep,
    // which the walk below covers.
    const fs::path out = root_ / "deep" / "out";
    // The status reports the refused names, yet ok.txt is still expected: one bad entry does not
    // stop the rest.
    EXPECT_EQ(Rom({"extract", rom, out.string()}).status, 1);
    std::vector<std::string> written;
    for (const auto& item : fs::recursive_directory_iterator(root_)) {
        written.push_back(fs::relative(item.path(), root_).string());
    }
    // Directory iteration has no fixed order, so the paths are sorted before comparing.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"deep", "deep/out", "deep/out/ok.txt", "evil.rom"}));
}

// The game's mount order decides: a patch archive serves what it holds over the base data.
TEST_F(RomCommandTest, WhichNamesTheArchiveThatServesAPath) {
    const fs::path caches = root_ / "caches";
    fs::create_directories(caches);
    // a.txt is in all three archives and the other two names in one each, so only a.txt tests
    // which archive wins.
    for (const auto& [archive, files] :
         std::map<std::string, std::vector<std::string>>{{"first-common", {"a.txt", "base.txt"}},
                                                         {"patch-common", {"a.txt"}},
                                                         {"data0-common", {"a.txt", "sound.ogg"}}}) {
        const fs::path src = root_ / archive;
        for (const std::string& name : files) test::WriteDiskFile(src / name, Pattern(10, 1));
        ASSERT_EQ(Rom({"build", (caches / (archive + ".rom")).string(), src.string()}).status, 0);
    }
    struct Case {
        const char* path;
        int status;
        const char* out;
    } cases[] = {
        {"/a.txt", 0, "/a.txt\tpatch-common.rom\n"},
        {"/BASE.TXT", 0, "/BASE.TXT\tfirst-common.rom\n"},
        {"/sound.ogg", 0, "/sound.ogg\tdata0-common.rom\n"},
        {"/missing.txt", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Keeps the command's messages out of the test log. Rom captures stdout meanwhile, which
        // works because the two streams are captured separately.
        testing::internal::CaptureStderr();
        const Run run = Rom({"which", caches.string(), c.path});
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
    }
}

}  // namespace
}  // namespace rinto
