/*
 * Runs the publish command on a folder of small text files named as archives and checks the two
 * trees it lays out, the list in resources.xml and the versions kept from one run to the next.
 * Publish runs the command, and Listed turns the resulting list into a map that a test can compare
 * in one step. Listed also hashes the files in the assets folder, so it must be called before a
 * test changes them again. The version checks depend on repeated runs into the same output folder.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <filesystem>
#include <map>
#include <string>

#include "CommandFixture.h"
#include "base/SHA256.h"
#include "delivery/ServerFiles.h"
#include "support/ToolRun.h"

namespace rinto::tool {
namespace {

namespace fs = std::filesystem;

class PublishCommandTest : public CommandFixture {
protected:
    // The base class goes first, since Path is used right after it.
    void SetUp() override {
        CommandFixture::SetUp();
        fs::create_directories(Path("assets"));
    }
    // target -> "name version size"
    std::map<std::string, std::string> Listed(const std::string& tree = "release") {
        tinyxml2::XMLDocument document;
        EXPECT_EQ(document.LoadFile(Path("out/" + tree + "/resources.xml").c_str()), tinyxml2::XML_SUCCESS);
        std::map<std::string, std::string> listed;
        for (const ServerFiles::Entry& entry : ServerFiles::FromDocument(document, "99", false).files) {
            listed[entry.target] =
                entry.name + " " + std::to_string(entry.version) + " " + std::to_string(entry.sizeBytes);
            // The expected hash comes from the source file named by the target, not from the
            // published copy. A wrong hash therefore fails inside this helper, and the returned
            // text need not carry it.
            SHA256 sha;
            const std::string bytes = ReadFile("assets/" + entry.target);
            sha.Update(bytes.data(), bytes.size());
            EXPECT_EQ(entry.sha256, SHA256::ToHex(sha.Finish())) << entry.target;
        }
        return listed;
    }
    // Call this after a successful publish: it needs a list whose root element has the attribute.
    std::string Required() {
        tinyxml2::XMLDocument document;
        document.LoadFile(Path("out/release/resources.xml").c_str());
        return document.RootElement()->Attribute("required");
    }
    // The two folders come first and the options after them. The captured output is dropped, as
    // the tests judge by status and files.
    int Publish(std::vector<std::string> options = {}) {
        std::vector<std::string> args = {"publish", Path("assets"), Path("out")};
        args.insert(args.end(), options.begin(), options.end());
        testing::internal::CaptureStdout();
        const int status = Run(args);
        testing::internal::GetCapturedStdout();
        return status;
    }
};

TEST_F(PublishCommandTest, LaysOutBothTreesWithEveryArchiveOncePerLevelWhereItDependsOnIt) {
    WriteFile("assets/first-common.rom", "common bytes");
    WriteFile("assets/data0-res.rom", "pictures for one level");
    WriteFile("assets/notes.txt", "not an archive");
    ASSERT_EQ(Publish(), 0) << errors;
    const std::map<std::string, std::string> expected = {
        {"first-common.rom", "first-common.rom 1 12"},
        {"data0-res.rom", "res*/data0-res.rom 1 22"},
    };
    // The per-level archive has a single entry, with res* in its name, though the loop below finds
    // a copy of it in each of res0, res1 and res2. The sizes are the text lengths, 12 and 22
    // bytes.
    EXPECT_EQ(Listed("release"), expected);
    EXPECT_EQ(ReadFile("out/test/resources.xml"), ReadFile("out/release/resources.xml"));
    for (const char* tree : {"release", "test"}) {
        SCOPED_TRACE(tree);
        EXPECT_EQ(ReadFile(std::string("out/") + tree + "/first-common.rom"), "common bytes");
        for (const char* level : {"res0", "res1", "res2"}) {
            EXPECT_EQ(ReadFile(std::string("out/") + tree + "/" + level + "/data0-res.rom"),
                      "pictures for one level");
        }
        EXPECT_FALSE(fs::exists(Path(std::string("out/") + tree + "/notes.txt")));
    }
    EXPECT_EQ(Required(), "0");
}

TEST_F(PublishCommandTest, PublishingAgainKeepsTheVersionsOfUnchangedArchives) {
    WriteFile("assets/first-common.rom", "v1");
    WriteFile("assets/data0-common.rom", "sounds");
    ASSERT_EQ(Publish({"--required", "1.0"}), 0) << errors;

    // Only first-common.rom changes, so it goes from version 1 to 2. The untouched
    // data0-common.rom stays at 1, and the new patch-common.rom starts at 1.
    WriteFile("assets/first-common.rom", "v2, changed");
    WriteFile("assets/patch-common.rom", "a fix");
    ASSERT_EQ(Publish(), 0) << errors;
    EXPECT_EQ(Listed(), (std::map<std::string, std::string>{{"first-common.rom", "first-common.rom 2 11"},
                                                            {"data0-common.rom", "data0-common.rom 1 6"},
                                                            {"patch-common.rom", "patch-common.rom 1 5"}}));
    EXPECT_EQ(Required(), "1.0") << "kept from before";

    WriteFile("assets/first-common.rom", "v3");
    fs::remove(Path("assets/data0-common.rom"));
    // --version 7 applies to the changed archive only: first-common.rom jumps from 2 to 7, while
    // the unchanged patch-common.rom keeps 1.
    ASSERT_EQ(Publish({"--version", "7", "--required", "1.2.0"}), 0) << errors;
    EXPECT_EQ(Listed(), (std::map<std::string, std::string>{{"first-common.rom", "first-common.rom 7 2"},
                                                            {"patch-common.rom", "patch-common.rom 1 5"}}));
    EXPECT_FALSE(fs::exists(Path("out/release/data0-common.rom"))) << "what no list names is gone";
    EXPECT_EQ(Required(), "1.2.0");
}

TEST_F(PublishCommandTest, RefusesWhatItCannotPublish) {
    fs::create_directories(Path("empty"));
    // Gives assets something to publish, so the rows with a bad option can fail only because of
    // that option.
    WriteFile("assets/a.rom", "a");
    rinto::test::ExpectToolStatuses({
        {{"publish"}, 2},
        {{"publish", Path("assets")}, 2},
        {{"publish", Path("assets"), Path("out"), "--version", "0"}, 2},
        {{"publish", Path("assets"), Path("out"), "--version", "x"}, 2},
        {{"publish", Path("assets"), Path("out"), "--required", "1.x"}, 2},
        {{"publish", Path("assets"), Path("out"), "--required", "1."}, 2},
        {{"publish", Path("assets"), Path("out"), "--fast"}, 2},
        {{"publish", Path("empty"), Path("out")}, 1},
        {{"publish", Path("missing"), Path("out")}, 1},
        {{"publish", "--help"}, 0},
    });
    // Checked once after all the rows: neither a refusal nor --help may leave a list behind.
    EXPECT_FALSE(fs::exists(Path("out/release/resources.xml")));
}

}  // namespace
}  // namespace rinto::tool
