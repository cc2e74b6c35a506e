/*
 * Drives the lzss command through CommandFixture, compressing files and restoring them at both
 * offset widths, then feeding it damaged streams and bad arguments. Damaged data and absent files
 * must give status 1, wrong usage 2.
 */
#include <gtest/gtest.h>

#include <random>

#include "CommandFixture.h"

namespace rinto::tool {
namespace {

using LZSSCommandTest = CommandFixture;

TEST_F(LZSSCommandTest, CompressesAndDecompressesWithBothWidths) {
    std::mt19937 random(11);
    std::string data;
    // About six bytes in seven follow the cycle abcde, which leaves enough repetition to shrink
    // below half.
    for (int i = 0; i < 20000; ++i) data.push_back(char(random() % 7 == 0 ? random() : 'a' + i % 5));
    WriteFile("data.bin", data);
    for (const char* bits : {"10", "12"}) {
        SCOPED_TRACE(bits);
        ASSERT_EQ(Run({"lzss", "--compress", "--bits", bits, Path("data.bin"), Path("data.lz")}), 0)
            << errors;
        EXPECT_LT(ReadFile("data.lz").size(), data.size() / 2);
        ASSERT_EQ(Run({"lzss", "--decompress", "--bits", bits, Path("data.lz"), Path("back.bin")}), 0)
            << errors;
        EXPECT_EQ(ReadFile("back.bin"), data);
    }
    WriteFile("empty.bin", "");
    EXPECT_EQ(Run({"lzss", "--compress", "--bits", "12", Path("empty.bin"), Path("empty.lz")}), 0);
    // No header is written, so empty input gives an empty file.
    EXPECT_EQ(ReadFile("empty.lz"), "");
}

TEST_F(LZSSCommandTest, RejectsMalformedDataAndBadUsage) {
    struct Case {
        const char* name;
        std::string data;
        const char* message;
    };
    // The explicit length 3 keeps the zero byte that a plain C string would lose. Flags are taken
    // from the low bit, and a set bit means a two-byte reference: 01 starts with one when there is
    // no output yet, while 02 gives the literal A and then a reference with a single byte left.
    // The literal is split so that A is not read as a hex digit of the escape.
    const Case cases[] = {
        {"reference before the start", std::string("\x01\x10\x00", 3), "points before the start"},
        {"reference cut short",
         std::string("\x02"
                     "A\x10",
                     3),
         "inside a reference"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("bad.lz", c.data);
        EXPECT_EQ(Run({"lzss", "--decompress", "--bits", "12", Path("bad.lz"), Path("out.bin")}), 1);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
    // None of these input files exist, so status 2 also shows that arguments are checked before
    // files are opened.
    EXPECT_EQ(Run({"lzss", "--compress", "--bits", "11", Path("a"), Path("b")}), 2);
    EXPECT_EQ(Run({"lzss", "--compress", Path("a"), Path("b")}), 2);
    EXPECT_EQ(Run({"lzss", "--bits", "12", Path("a"), Path("b")}), 2);
    EXPECT_EQ(Run({"lzss", "--compress", "--bits", "12", Path("missing"), Path("b")}), 1);
}

}  // namespace
}  // namespace rinto::tool
