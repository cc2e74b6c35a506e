/*
 * Runs the sjis command on small files in both directions and checks the exit status, the exact
 * output bytes and the reported messages. The fixture writes the input and runs the command, and
 * the output file and the collected errors are then compared. Status 0 means a complete
 * conversion, 1 an unreadable file or text without a mapping, and 2 wrong arguments.
 */
#include <gtest/gtest.h>

#include "CommandFixture.h"

namespace rinto::tool {
namespace {

using SJISCommandTest = CommandFixture;

struct ConversionCase {
    const char* name;
    const char* mode;
    std::string in;
    std::string out;
    int status;
    std::vector<std::string> reports;
};

// Columns count characters, not bytes: the two-byte yen sign is column 1 and the emoji after it
// column 2.
TEST_F(SJISCommandTest, ConvertsAndReportsWhatHasNoMapping) {
    const ConversionCase cases[] = {
        {"plain Shift-JIS", "--to-utf8", "a\x82\xA0\n\x83\x5C\\", "a\xE3\x81\x82\n\xE3\x82\xBD\\", 0, {}},
        {"undefined code and lone lead",
         "--to-utf8",
         "ab\n\x81\xAD"
         "c\x81",
         "ab\n\xE3\x83\xBB"
         "c",
         1,
         {":2:1: Shift-JIS code 0x81AD", ":2:3: lead byte 0x81 at the end"}},
        {"byte outside the table", "--to-utf8", "\x80", "\xE2\x80\xBB", 1, {":1:1: Shift-JIS byte 0x80"}},
        {"lead byte swallowing a line feed",
         "--to-utf8",
         "a\x81\nb\n\x80",
         "ab\n\xE2\x80\xBB",
         1,
         {":1:2: lead byte 0x81 without", ":3:1: Shift-JIS byte 0x80"}},
        {"plain UTF-8 with a byte order mark",
         "--to-sjis",
         "\xEF\xBB\xBF"
         "a\xE3\x81\x82\n",
         "a\x82\xA0\n",
         0,
         {}},
        {"yen sign and emoji",
         "--to-sjis",
         "x\n\xC2\xA5\xF0\x9F\x98\x80",
         "x\n\x81\xA6\x81\xA6\x81\xA6",
         1,
         {":2:1: U+00A5 has no", ":2:2: U+1F600 has no"}},
        {"invalid UTF-8",
         "--to-sjis",
         "a\xE3"
         "bc",
         "ac",
         1,
         {":1:2: invalid UTF-8 byte 0xE3"}},
    };
    // The cases share the same two files, so a run must replace the previous output even when it
    // ends with status 1.
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("in.txt", c.in);
        EXPECT_EQ(Run({"sjis", c.mode, Path("in.txt"), Path("out.txt")}), c.status);
        EXPECT_EQ(ReadFile("out.txt"), c.out);
        for (const std::string& report : c.reports) {
            EXPECT_NE(errors.find(report), std::string::npos) << report << " in\n" << errors;
        }
        // A case without reports must leave the errors empty, so a needless message fails it too.
        if (c.reports.empty()) {
            EXPECT_EQ(errors, "");
        }
    }
}

TEST_F(SJISCommandTest, RejectsBadUsage) {
    EXPECT_EQ(Run({"sjis", Path("in.txt"), Path("out.txt")}), 2);
    EXPECT_EQ(Run({"sjis", "--to-utf8", Path("in.txt")}), 2);
    EXPECT_EQ(Run({"sjis", "--to-latin1", Path("in.txt"), Path("out.txt")}), 2);
    EXPECT_EQ(Run({"sjis", "--to-utf8", Path("missing.txt"), Path("out.txt")}), 1);
    EXPECT_NE(errors.find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace rinto::tool
