// snr dump, run and build given what users give by mistake: an empty file, a folder, a file
// cut short, a file of another format. Each is refused with exit status 1 and one line that
// names the file, and nothing is printed or written as if it had worked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CommandFixture.h"

namespace rinto::tool {
namespace {

namespace fs = std::filesystem;

class SnrBadInputTest : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        source_ = std::string(RINTO_SOURCE_DIR) + "/tests/script/data/story.scn";
        ASSERT_EQ(Run({"snr", "build", source_, "-o", Path("story.snr")}), 0) << errors;
        story_ = ReadFile("story.snr");
        ASSERT_GT(story_.size(), 200u);
        std::ifstream in(source_, std::ios::binary);
        sourceText_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_FALSE(sourceText_.empty());
    }

    // Runs the command with standard output captured; `printed` gets it.
    int RunQuietly(const std::vector<std::string>& args, std::string& printed) {
        testing::internal::CaptureStdout();
        const int status = Run(args);
        printed = testing::internal::GetCapturedStdout();
        return status;
    }

    std::string source_;
    std::string story_;
    std::string sourceText_;
};

TEST_F(SnrBadInputTest, DumpAndRunRefuseWhatIsNoWholeScenario) {
    std::string otherVersion = story_;
    otherVersion[4] = 2;
    std::string rom = "ROM2" + std::string(200, '\x01');
    const struct {
        const char* name;
        std::string bytes;  // written to in.snr
        bool folder;
        const char* reason;  // part of the line
    } cases[] = {
        {"empty", "", false, "empty"},
        {"folder", "", true, "folder"},
        {"shorter than the header", story_.substr(0, 40), false, "header"},
        {"cut in half", story_.substr(0, story_.size() / 2), false, "truncated"},
        {"last byte missing", story_.substr(0, story_.size() - 1), false, "truncated"},
        {"cut after the code", story_.substr(0, 100), false, "truncated"},
        {"scenario source", sourceText_, false, "not a scenario"},
        {"archive", rom, false, "not a scenario"},
        {"another format version", otherVersion, false, "version 2"},
    };
    for (const auto& c : cases) {
        for (const char* verb : {"dump", "run"}) {
            SCOPED_TRACE(std::string(verb) + " " + c.name);
            std::error_code ignored;
            fs::remove_all(Path("in.snr"), ignored);
            if (c.folder) {
                fs::create_directories(Path("in.snr"));
            } else {
                WriteFile("in.snr", c.bytes);
            }
            std::string printed;
            EXPECT_EQ(RunQuietly({"snr", verb, Path("in.snr")}, printed), 1);
            EXPECT_EQ(printed, "");
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
            EXPECT_NE(errors.find(Path("in.snr") + ": error: "), std::string::npos) << errors;
            EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        }
    }
}

TEST_F(SnrBadInputTest, BuildRefusesASourceItCannotRead) {
    fs::create_directories(Path("folder.scn"));
    for (const char* name : {"folder.scn", "missing.scn"}) {
        SCOPED_TRACE(name);
        std::string printed;
        EXPECT_EQ(RunQuietly({"snr", "build", source_, Path(name), "-o", Path("out.snr")}, printed), 1);
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_NE(errors.find(Path(name) + ": error: "), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(Path("out.snr")));
    }
}

}  // namespace
}  // namespace rinto::tool
