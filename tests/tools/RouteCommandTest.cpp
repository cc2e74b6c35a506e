// rinto-tool route on a fixture story and on small archives: what it reports, where, and its
// exit status.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "CommandFixture.h"
#include "RomWriter.h"
#include "snr/Compiler.h"
#include "support/ToolRun.h"

namespace rinto::tool {
namespace {

// Binary mode keeps line endings as they are. If the file cannot be opened the result is an empty
// string, so the trouble shows up later, in Compile or SetReadFlag.
std::string ReadSource(const std::string& name) {
    std::ifstream in(std::string(RINTO_SOURCE_DIR) + "/tests/tools/data/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A failed compile is reported with its diagnostics, but the image is returned all the same and
// the caller goes on.
std::vector<uint8_t> Compile(const std::string& source) {
    snr::Compiler compiler;
    std::vector<uint8_t> image;
    EXPECT_TRUE(compiler.Compile({{"story.scn", source}}, image)) << compiler.FormatDiagnostics();
    return image;
}

// Gives the MSGSET whose word holds read flag `from` the flag `to` instead.
void SetReadFlag(std::vector<uint8_t>& image, int from, int to) {
    // The operand is this bit plus the flag number plus one. For the call in SetUp, flag 7 is
    // searched for as 0x1000008 and replaced by 0x1000006, which is flag 5.
    const uint32_t wait = 0x1000000;
    const uint32_t word = wait | static_cast<uint32_t>(from + 1);
    // Tries every byte offset, as the scan does not decode commands. One opcode byte and four
    // operand bytes must fit, and writing the test as i + 5 avoids an unsigned wrap when the image
    // is shorter than that.
    for (size_t i = 0; i + 5 <= image.size(); ++i) {
        uint32_t value = 0;
        // memcpy, because the operand may start at any address.
        std::memcpy(&value, &image[i + 1], 4);
        // Opcode and operand must both match, which makes a chance hit in other data unlikely.
        // Only the first match is patched.
        if (image[i] == 0x87 && value == word) {
            const uint32_t patched = wait | static_cast<uint32_t>(to + 1);
            std::memcpy(&image[i + 1], &patched, 4);
            return;
        }
    }
    ADD_FAILURE() << "no MSGSET with read flag " << from;
}

class RouteCommandTest : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        std::vector<uint8_t> image = Compile(ReadSource("route-fixture.scn"));
        // Makes two messages share flag 5, the cause of the read flag warning that the first test
        // expects.
        SetReadFlag(image, 7, 5);
        WriteFile("main.snr", std::string(image.begin(), image.end()));
        std::filesystem::create_directory(Path("roms"));
        // The base data holds an old school picture that the patch replaces.
        WriteArchive("data0-common",
                     {"/picture/bg_school.pic", "/voice/hina001.ogg", "/se/door.ogg", "/msgtex.txa"});
        WriteArchive("patch-common", {"/picture/bg_school.pic", "/bgm/bgm01.ogg"});
    }

    // Every file holds the same three bytes, since the tests ask only whether and where a path is
    // found. The roms folder must already exist.
    void WriteArchive(const std::string& name, const std::vector<std::string>& paths) {
        RomWriter writer;
        std::string error;
        for (const std::string& path : paths) ASSERT_TRUE(writer.AddFile(path, {1, 2, 3}, error)) << error;
        ASSERT_TRUE(writer.Write(Path("roms/" + name + ".rom"), RomWriter::kDefaultUnitBytes, error))
            << error;
    }

    // The exit status; standard output goes to `output`.
    int RunRoute(std::vector<std::string> args) {
        // Puts the command and the story first, so a test passes only its options. Each run
        // replaces `output`.
        args.insert(args.begin(), {"route", Path("main.snr")});
        testing::internal::CaptureStdout();
        const int status = Run(args);
        output = testing::internal::GetCapturedStdout();
        return status;
    }

    // The pattern must match a whole line, not part of one. It is a regular expression, so callers
    // escape literal parentheses and write addresses as hex patterns.
    void ExpectLine(const std::string& pattern) const {
        EXPECT_TRUE(std::regex_search(output, std::regex("(^|\n)" + pattern + "(\n|$)")))
            << "no line " << pattern << " in:\n"
            << output;
    }

    std::string output;
};

TEST_F(RouteCommandTest, ReportsEachFaultOfTheFixtureAtItsRouteAndPosition) {
    // The status is 1 because of the two missing files. Warnings alone give 0, as the test without
    // archives shows.
    EXPECT_EQ(RunRoute({"--archives", Path("roms")}), 1) << errors;
    ExpectLine("route 1  answers=0  commands=7  positions=3  end=exit 1  endings=exit 1  assets=6");
    ExpectLine("route 2  answers=1,0  commands=10  positions=5  end=loop to choice 2  assets=5");
    ExpectLine("route 3  answers=1,1  commands=9  positions=5  end=exit 2  endings=exit 2,bad  assets=5");
    ExpectLine(
        "error: route 1 \\(answers 0\\): picture /picture/bg_night.pic is missing: LAYERLOAD at 0x[0-9a-f]+, "
        "command 5, position 2");
    ExpectLine(
        "error: route 1 \\(answers 0\\): voice /voice/hina_roof.ogg is missing: MSGSET at 0x[0-9a-f]+, "
        "command 6, "
        "position 3");
    ExpectLine(
        "warning: read flag 5 is used by 2 messages: 0x[0-9a-f]+ \\(route 1 \\(answers 0\\), position 1\\), "
        "0x[0-9a-f]+ \\(route 3 \\(answers 1,1\\), position 5\\)");
    ExpectLine(
        "warning: choice at 0x[0-9a-f]+ \\(first on route 1 \\(answers 0\\), position 1\\) never shows item "
        "2 \"帰る\"");
    ExpectLine(
        "note: route 2 \\(answers 1,0\\) comes back at position 5 to the state of its choice 2 "
        "\\(0x[0-9a-f]+, "
        "position 3\\); its other answers are explored");
    // The errors are the missing picture and voice, the warnings the shared read flag and the item
    // never shown. The note about the loop is not counted.
    ExpectLine("2 errors, 2 warnings");
}

TEST_F(RouteCommandTest, PatchArchivesOverrideTheBaseDataInTheJsonReport) {
    EXPECT_EQ(RunRoute({"--archives", Path("roms"), "--json"}), 1);
    // [^}]* cannot cross a closing brace, so the path, the found flag and the archive must belong
    // to the same JSON object. Both archives hold bg_school.pic, and the patch must be the one
    // named.
    EXPECT_TRUE(std::regex_search(
        output,
        std::regex(R"("path": "/picture/bg_school.pic",[^}]*"found": true,\s*"archive": "patch-common")")))
        << output;
    EXPECT_TRUE(std::regex_search(
        output,
        std::regex(R"("path": "/voice/hina001.ogg",[^}]*"found": true,\s*"archive": "data0-common")")));
    EXPECT_TRUE(
        std::regex_search(output, std::regex(R"("path": "/voice/hina_roof.ogg",[^}]*"found": false)")));
    EXPECT_NE(output.find("\"errors\": 2"), std::string::npos);
}

TEST_F(RouteCommandTest, TheRouteBoundCutsTheSearchWithANote) {
    // Still 1, because both missing files are on route 1, the only one explored.
    EXPECT_EQ(RunRoute({"--archives", Path("roms"), "--max-routes", "1"}), 1);
    ExpectLine("note: the search stopped at --max-routes 1 with 1 answer left to try");
    EXPECT_EQ(output.find("route 2 "), std::string::npos);
}

TEST_F(RouteCommandTest, WithoutArchivesOnlyTableEntriesAreChecked) {
    // With no archives to search, the two missing files are no longer errors and the status drops
    // to 0. The two warnings come from the story itself and remain.
    EXPECT_EQ(RunRoute({}), 0) << output;
    ExpectLine("note: no --archives given: files were not looked up, only table entries");
    ExpectLine("0 errors, 2 warnings");
}

TEST_F(RouteCommandTest, RefusesBadInput) {
    // This file exists but has no content, so its row expects 1, as for unusable input, and not
    // the 2 given for wrong arguments.
    WriteFile("empty.snr", "");
    test::ExpectToolStatuses({
        {{"route"}, 2},
        {{"route", Path("main.snr"), "--max-routes", "0"}, 2},
        {{"route", Path("main.snr"), "--selector"}, 2},
        {{"route", Path("main.snr"), "--frobnicate", "1"}, 2},
        {{"route", Path("main.snr"), Path("main.snr")}, 2},
        {{"route", Path("empty.snr")}, 1},
        {{"route", Path("main.snr"), "--archives", Path("nowhere")}, 1},
        {{"route", Path("main.snr"), "--archives", Path("")}, 1},
        {{"route", "--help"}, 0},
    });
}

}  // namespace
}  // namespace rinto::tool
