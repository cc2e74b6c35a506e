/*
 * Checks how LocalFiles saves a list of files and loads it again. One object is spread over two
 * files: an XML list with the timestamp, the level and each file's name, version and size, and a
 * text file with one digest per line. Writing must either finish or keep the previous list, and
 * reading keeps what is usable and leaves the rest at zero or empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "delivery/DownloadFixture.h"
#include "delivery/LocalFiles.h"
#include "graphics/RenderFixture.h"
#include "support/TempDir.h"

namespace rinto::test {
namespace {

TEST(LocalFilesTest, WritesTheListInItsExactFormAndReadsItBack) {
    const TempDir dir("rinto-local");
    LocalFiles list;
    list.timestamp = "2024-04-01";
    list.reslevel = 1;
    // The & has to be escaped in the XML and come back unescaped. The zeros show that a version or
    // size of 0 is written out, not omitted.
    list.files = {{"first-common.rom", 3, 9541872}, {"a&b.rom", 0, 0}};
    // Only one of the two files has a digest, so the digest file holds a single line.
    list.digests["first-common.rom"] = std::string(64, 'e');
    const std::string listPath = (dir / "resources.xml").string();
    const std::string digestsPath = (dir / "resources.sha256").string();
    ASSERT_TRUE(list.Write(listPath, digestsPath));

    EXPECT_EQ(ReadText(listPath),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources timestamp=\"2024-04-01\" reslevel=\"1\">"
              "<file name=\"first-common.rom\" version=\"3\" size=\"9541872\"/>"
              "<file name=\"a&amp;b.rom\" version=\"0\" size=\"0\"/></resources>");
    EXPECT_EQ(ReadText(digestsPath), std::string(64, 'e') + "  first-common.rom\n");
    EXPECT_FALSE(std::filesystem::exists(listPath + ".tmp"));

    const LocalFiles read = LocalFiles::Read(listPath, digestsPath);
    EXPECT_EQ(read.timestamp, "2024-04-01");
    EXPECT_EQ(read.reslevel, 1u);
    ASSERT_EQ(read.files.size(), 2u);
    EXPECT_EQ(read.files[1].name, "a&b.rom");
    EXPECT_EQ(read.files[0].size, 9541872u);
    EXPECT_EQ(read.digests, list.digests);
    // Comparing the XML also covers the fields not checked one by one above.
    EXPECT_EQ(read.ToXML(), list.ToXML());
}

TEST(LocalFilesTest, MissingBrokenAndSparseListsReadAsWhatTheyHold) {
    const TempDir dir("rinto-local");
    const std::string path = (dir / "resources.xml").string();
    const std::string digests = (dir / "resources.sha256").string();
    struct Case {
        const char* what;
        const char* text;  // null: no file
        const char* log;
        size_t files;
    } cases[] = {
        {"no file", nullptr, "file not found.", 0},
        {"not XML", "<resources><file", "parse error : ", 0},
        {"sparse",
         "<resources><file name=\"a.rom\"/><file version=\"2\"/><file name=\"b.rom\" "
         "size=\"9\"/></resources>",
         nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a path that does not exist is no error, so the first case passes here too.
        std::filesystem::remove(path);
        if (c.text) WriteText(path, c.text);
        // Neither line is usable: the first has no digest and the second has 63 digits instead of
        // 64. The digests therefore stay empty in every case.
        WriteText(digests, "not a digest line\n" + std::string(63, 'a') + "  short.rom\n");
        LogCapture log;
        const LocalFiles list = LocalFiles::Read(path, digests);
        if (c.log) {
            EXPECT_NE(log.Text().find(c.log), std::string::npos) << log.Text();
        }
        EXPECT_EQ(list.files.size(), c.files);
        EXPECT_EQ(list.reslevel, 0u);
        EXPECT_TRUE(list.timestamp.empty());
        EXPECT_TRUE(list.digests.empty());
        // Only the sparse list gives two files. Its middle element has no name and is dropped, and
        // a.rom, which has no version, reads as version 0.
        if (c.files == 2) {
            EXPECT_EQ(list.files[0].version, 0u);
            EXPECT_EQ(list.files[1].size, 9u);
        }
    }
}

TEST(LocalFilesTest, AListThatCannotBeWrittenLeavesTheOldOne) {
    const TempDir dir("rinto-local");
    LocalFiles list;
    list.files = {{"a.rom", 1, 2}};
    // Write does not create a missing folder; it reports failure.
    EXPECT_FALSE(
        list.Write((dir / "missing/resources.xml").string(), (dir / "missing/resources.sha256").string()));
    const std::string path = (dir / "resources.xml").string();
    WriteText(path, "old");
    // A folder in the way of the temporary file.
    std::filesystem::create_directories(path + ".tmp/x");
    // The subfolder x keeps the blocking folder non-empty, so a plain remove could not clear the
    // way either.
    EXPECT_FALSE(list.Write(path, (dir / "resources.sha256").string()));
    EXPECT_EQ(ReadText(path), "old");
}

}  // namespace
}  // namespace rinto::test
