// Every rinto-tool subcommand that reads a file, given what users give by mistake: an empty file,
// a folder, a file cut short and a file of another format. Each must refuse it with exit status 1
// and one line naming the file, never crash and never report success.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "host/PngImage.h"
#include "host/audio/WavWriter.h"

namespace rinto::tool {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNoto = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// How a good file is cut short: in half, or by its last byte, which for a headerless stream is
// the only cut it can show (the last reference or character loses its second byte). A file too
// large to copy is given already cut; some inputs have no cut a reader could tell.
enum Cut { HALF, LAST_BYTE, ALREADY_CUT, NO_CUT };

struct Row {
    // "@in" stands for the input under test, "@NAME" for a file of the fixture or an output path,
    // "@font" for the demo game's font and "@expression" for a bust-up expression of fixture PNGs.
    std::vector<std::string> args;
    std::string extension;  // of the input's name
    std::string good;       // fixture file cut short for the truncated case
    Cut cut;
    std::string foreign;  // fixture file of another format; empty when any bytes are valid input
    bool acceptsEmpty = false;
};

class BadInputTest : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        SaveNoise("a.png", 1);
        for (int i = 0; i < 7; ++i) SaveNoise("part" + std::to_string(i) + ".png", 10 + i);
        WriteFile("text.txt", "テキスト");
        WriteFile("data.bin", std::string(4000, 'x') + "abcabcabcabcabcabcabc");
        WriteNoiseWav("a.wav");
        const std::vector<std::vector<std::string>> builds = {
            {"pic", "build", Path("a.pic"), Path("a.png")},
            {"bup", "build", Path("a.bup"), "--body", Path("a.png"), "--expression", Expression()},
            {"txa", "build", Path("a.txa"), Path("a.png")},
            {"msk", "build", Path("a.msk"), "--gen", "radial", "--size", "32x18"},
            {"sysse", "build", Path("a.bin"), "Select=" + Path("a.wav")},
            {"ogg", "encode", Path("a.wav"), Path("a.ogg"), "--quality", "0"},
            {"save", "new", Path("a.sav")},
            {"sjis", "--to-sjis", Path("text.txt"), Path("text.sjis")},
            {"lzss", "--compress", "--bits", "12", Path("data.bin"), Path("data.lz")},
        };
        for (const auto& args : builds)
            ASSERT_EQ(Quiet(args), 0) << args[0] << " " << args[1] << ": " << errors;
        fs::create_directories(Path("archive"));
        fs::copy_file(Path("a.pic"), Path("archive/a.pic"));
        ASSERT_EQ(Quiet({"rom", "build", Path("a.rom"), Path("archive")}), 0) << errors;
        // The demo game's font; its build needs it too.
        ASSERT_EQ(Quiet({"fnt", "build", Path("a.fnt"), kNoto, "--size", "20", "--ranges", "41-5A"}), 0)
            << errors;
        // A font cut inside its table directory.
        std::ifstream font(kNoto, std::ios::binary);
        std::string start(4096, '\0');
        ASSERT_TRUE(font.read(start.data(), std::streamsize(start.size())));
        WriteFile("cut.ttc", start);
    }

    // The exit status; standard output is dropped, standard error kept in `errors`.
    int Quiet(const std::vector<std::string>& args) {
        testing::internal::CaptureStdout();
        const int status = Run(args);
        testing::internal::GetCapturedStdout();
        return status;
    }

    // Noise compresses badly, so the pixel data fill most of every file made from it.
    void SaveNoise(const std::string& name, unsigned seed) const {
        std::mt19937 random(seed);
        host::PngImage image;
        image.width = 48;
        image.height = 32;
        image.rgba.resize(size_t(image.width) * image.height * 4);
        for (uint8_t& byte : image.rgba) byte = uint8_t(random());
        ASSERT_TRUE(image.Save(Path(name)));
    }

    void WriteNoiseWav(const std::string& name) const {
        std::mt19937 random(7);
        std::vector<int16_t> samples(22050);
        for (int16_t& s : samples) s = int16_t(int(random() % 20000) - 10000);
        host::WavWriter writer;
        ASSERT_TRUE(writer.Open(Path(name), 1, 22050));
        ASSERT_TRUE(writer.Write(samples.data(), samples.size()));
        ASSERT_TRUE(writer.Close());
    }

    std::string Expression() const {
        return "smile:base=" + Path("part0.png") + ",eyes=" + Path("part1.png") + "," + Path("part2.png") +
               "," + Path("part3.png") + ",mouth=" + Path("part4.png") + "," + Path("part5.png") + "," +
               Path("part6.png");
    }

    // Makes the input of one case under the name in.EXTENSION; false when the row has no such case.
    bool MakeInput(const Row& row, const std::string& kind, std::string* input) {
        *input = Path("in" + row.extension);
        std::error_code ignored;
        fs::remove_all(*input, ignored);
        if (kind == "empty") {
            if (row.acceptsEmpty) return false;
            WriteFile("in" + row.extension, "");
        } else if (kind == "folder") {
            fs::create_directories(*input);
        } else if (kind == "truncated") {
            if (row.cut == NO_CUT) return false;
            const std::string good = ReadFile(row.good);
            const size_t keep = row.cut == HALF        ? good.size() / 2
                                : row.cut == LAST_BYTE ? good.size() - 1
                                                       : good.size();
            WriteFile("in" + row.extension, good.substr(0, keep));
        } else {
            if (row.foreign.empty()) return false;
            WriteFile("in" + row.extension, ReadFile(row.foreign));
        }
        return true;
    }

    std::vector<std::string> Arguments(const Row& row, const std::string& input) const {
        std::vector<std::string> args;
        for (const std::string& arg : row.args) {
            if (const size_t at = arg.find("@in"); at != std::string::npos) {
                args.push_back(arg.substr(0, at) + input + arg.substr(at + 3));
            } else if (arg == "@font") {
                args.push_back(kNoto);
            } else if (arg == "@expression") {
                args.push_back(Expression());
            } else if (arg[0] == '@') {
                args.push_back(Path(arg.substr(1)));
            } else {
                args.push_back(arg);
            }
        }
        return args;
    }
};

TEST_F(BadInputTest, EveryReaderRefusesItInOneLine) {
    // One row a line reads as a table.
    // clang-format off
    const Row rows[] = {
        {{"rom", "list", "@in"}, ".rom", "a.rom", HALF, "a.pic"},
        {{"rom", "cat", "@in", "/a.pic"}, ".rom", "a.rom", HALF, "a.pic"},
        {{"rom", "extract", "@in", "@out"}, ".rom", "a.rom", HALF, "a.pic"},
        {{"txa", "list", "@in"}, ".txa", "a.txa", HALF, "a.pic"},
        {{"txa", "extract", "@in", "@out"}, ".txa", "a.txa", HALF, "a.pic"},
        {{"txa", "build", "@out.txa", "@in"}, ".png", "a.png", HALF, "a.pic"},
        {{"txa", "build", "@out.txa", "--manifest", "@in"}, ".txt", "", NO_CUT, "a.png"},
        {{"msk", "build", "@out.msk", "@in"}, ".png", "a.png", HALF, "a.pic"},
        {{"msk", "view", "@in", "@out.png"}, ".msk", "a.msk", HALF, "a.pic"},
        {{"pic", "build", "@out.pic", "@in"}, ".png", "a.png", HALF, "a.pic"},
        {{"pic", "list", "@in"}, ".pic", "a.pic", HALF, "a.bup"},
        {{"bup", "build", "@out.bup", "--body", "@in", "--expression", "@expression"}, ".png", "a.png", HALF, "a.pic"},
        {{"bup", "list", "@in"}, ".bup", "a.bup", HALF, "a.pic"},
        {{"fnt", "build", "@out.fnt", "@in", "--size", "20", "--ranges", "41"}, ".ttc", "cut.ttc", ALREADY_CUT, "a.png"},
        {{"fnt", "build", "@out.fnt", "@font", "--size", "20", "--chars", "@in"}, ".txt", "text.txt", LAST_BYTE, "a.png"},
        {{"fnt", "list", "@in"}, ".fnt", "a.fnt", HALF, "a.pic"},
        {{"view", "@in", "--out", "@out.png"}, ".pic", "a.pic", HALF, "a.bup"},
        {{"view", "@in", "--out", "@out.png"}, ".bup", "a.bup", HALF, "a.pic"},
        {{"view", "@in", "--sprite", "a", "--out", "@out.png"}, ".txa", "a.txa", HALF, "a.pic"},
        {{"view", "@in", "--out", "@out.png"}, ".msk", "a.msk", HALF, "a.pic"},
        {{"view", "@a.msk", "--from", "@in", "--out", "@out.png"}, ".pic", "a.pic", HALF, "a.bup"},
        {{"view", "--text", "x", "--font", "@in", "--out", "@out.png"}, ".fnt", "a.fnt", HALF, "a.pic"},
        {{"view", "@in:/a.pic", "--out", "@out.png"}, ".rom", "a.rom", HALF, "a.pic"},
        {{"sysse", "build", "@out.bin", "a=@in"}, ".wav", "a.wav", HALF, "a.ogg"},
        {{"sysse", "list", "@in"}, ".bin", "a.bin", HALF, "a.pic"},
        {{"sysse", "extract", "@in", "@out"}, ".bin", "a.bin", HALF, "a.pic"},
        {{"ogg", "encode", "@in", "@out.ogg"}, ".wav", "a.wav", HALF, "a.ogg"},
        {{"ogg", "info", "@in"}, ".ogg", "a.ogg", HALF, "a.wav"},
        {{"save", "dump", "@in"}, ".sav", "a.sav", HALF, "a.pic"},
        {{"save", "edit", "@in", "lastSlot=1"}, ".sav", "a.sav", HALF, "a.pic"},
        {{"lzss", "--decompress", "--bits", "12", "@in", "@out"}, ".lz", "data.lz", LAST_BYTE, "a.png"},
        // Any bytes compress, none included.
        {{"lzss", "--compress", "--bits", "12", "@in", "@out"}, ".bin", "", NO_CUT, "", true},
        {{"sjis", "--to-utf8", "@in", "@out"}, ".sjis", "text.sjis", LAST_BYTE, "a.png"},
        {{"sjis", "--to-sjis", "@in", "@out"}, ".txt", "text.txt", LAST_BYTE, "a.png"},
    };
    // clang-format on
    for (const Row& row : rows) {
        for (const char* kind : {"empty", "folder", "truncated", "foreign"}) {
            std::string input;
            if (!MakeInput(row, kind, &input)) continue;
            const std::vector<std::string> args = Arguments(row, input);
            SCOPED_TRACE(std::string(kind) + ": " + testing::PrintToString(args));
            EXPECT_EQ(Quiet(args), 1);
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
            EXPECT_TRUE(!errors.empty() && errors.back() == '\n') << errors;
            EXPECT_NE(errors.find("in" + row.extension), std::string::npos) << errors;
        }
    }
}

// rom build reads a folder: one without a single file, and a file in its place, are refused.
TEST_F(BadInputTest, RomBuildWantsAFolderWithFiles) {
    fs::create_directories(Path("none/deeper"));
    WriteFile("plain", "x");
    for (const char* folder : {"none", "plain"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(Quiet({"rom", "build", Path("out.rom"), Path(folder)}), 1);
        EXPECT_NE(errors.find(folder), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(Path("out.rom")));
    }
}

}  // namespace
}  // namespace rinto::tool
