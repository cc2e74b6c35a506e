/*
 * Runs the ogg command in-process, the way the tool's command table would, on a WAV file written
 * anew for each test. One test encodes it and passes the result through the runtime's
 * VorbisDecoder, comparing format, loop comments and samples with the input, then reads the same
 * facts from the info output. The other checks the exit status of bad and borderline arguments.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "host/audio/WavWriter.h"
#include "sound/VorbisDecoder.h"
#include "storage/MemoryInputStream.h"

namespace rinto::test {
namespace {

namespace fs = std::filesystem;

// The first argument is the command's own name. The pointers lead into args, which is held by
// value and so lives until the command returns.
int RunTool(std::vector<std::string> args) {
    const tool::Command* command = tool::FindCommand("ogg");
    EXPECT_NE(command, nullptr);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    return command->run(static_cast<int>(argv.size()), argv.data());
}

class OggCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's files.
        dir_ = fs::temp_directory_path() / ("rinto-ogg-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        wav_ = (dir_ / "in.wav").string();
        ogg_ = (dir_ / "out.ogg").string();
        // One second of a stereo tone, 22050 Hz.
        host::WavWriter writer;
        ASSERT_TRUE(writer.Open(wav_, 2, 22050));
        for (int i = 0; i < 22050; ++i) {
            const auto value = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440.0 * i / 22050));
            input_.push_back(value);
            // The right channel is the left one negated, so swapped channels or a mix to mono
            // would ruin the comparison.
            input_.push_back(static_cast<int16_t>(-value));
        }
        // The count is in frames: 22050 of them are 44100 samples.
        ASSERT_TRUE(writer.Write(input_.data(), 22050));
        ASSERT_TRUE(writer.Close());
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::vector<uint8_t> ReadOutput() const {
        std::ifstream file(ogg_, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
    std::string wav_, ogg_;
    std::vector<int16_t> input_;
};

TEST_F(OggCommandTest, EncodesWhatTheRuntimeDecodesWithItsLoopPoints) {
    ASSERT_EQ(RunTool({"ogg", "encode", wav_, ogg_, "--quality", "6", "--loop-start", "1000", "--loop-length",
                       "4000"}),
              0);
    std::vector<uint8_t> bytes = ReadOutput();
    MemoryInputStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    VorbisDecoder decoder;
    ASSERT_TRUE(decoder.Open(&stream));
    EXPECT_EQ(decoder.GetChannels(), 2u);
    EXPECT_EQ(decoder.GetRate(), 22050u);
    EXPECT_EQ(decoder.GetTotalFrames(), 22050u);
    EXPECT_EQ(decoder.FindNumberComment("LOOPSTART="), 1000u);
    EXPECT_EQ(decoder.FindNumberComment("LOOPLENGTH="), 4000u);

    std::vector<int16_t> decoded(input_.size());
    size_t bytesRead = 0;
    // One Read may return less than asked for, so this goes on until all 88200 bytes are there or
    // the decoder gives none.
    for (long n; bytesRead < decoded.size() * 2 &&
                 (n = decoder.Read(reinterpret_cast<char*>(decoded.data()) + bytesRead,
                                   static_cast<int>(decoded.size() * 2 - bytesRead))) > 0;) {
        bytesRead += static_cast<size_t>(n);
    }
    ASSERT_EQ(bytesRead, decoded.size() * 2);
    double error = 0, signal = 0;
    for (size_t i = 0; i < input_.size(); ++i) {
        // Sample by sample with no shift allowed, so a delay or lost frames at the start would
        // count as noise.
        error += std::pow(decoded[i] - input_[i], 2.0);
        signal += std::pow(input_[i], 2.0);
    }
    // Vorbis is lossy; 20 dB means that the error has at most a hundredth of the signal's power.
    EXPECT_GT(10 * std::log10(signal / error), 20.0) << "signal to noise in dB";

    testing::internal::CaptureStdout();
    EXPECT_EQ(RunTool({"ogg", "info", ogg_}), 0);
    const std::string info = testing::internal::GetCapturedStdout();
    // The loop is printed as start and end, 1000 + 4000 = 5000, while the comments hold start and
    // length.
    for (const char* line : {"channels 2\n", "rate 22050\n", "frames 22050\n", "loop 1000-5000\n",
                             "comment LOOPSTART=1000\n", "comment LOOPLENGTH=4000\n"}) {
        EXPECT_NE(info.find(line), std::string::npos) << line << " in\n" << info;
    }
}

TEST_F(OggCommandTest, RejectsBadArgumentsAndInputs) {
    const std::string missing = (dir_ / "missing.wav").string();
    const std::string text = (dir_ / "text.wav").string();
    std::ofstream(text) << "not a wave file";
    // Status 2 is for a command line that is wrong in itself, 1 for one that fails on its values
    // or files. The input has 22050 frames, so a loop may start at 22049 at the latest, and 20000
    // + 2050 just reaches the end while 2051 is one too many.
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"ogg"}, 2},
        {{"ogg", "decode", wav_, ogg_}, 2},
        {{"ogg", "encode", wav_}, 2},
        {{"ogg", "encode", wav_, ogg_, "--quality", "11"}, 2},
        {{"ogg", "encode", wav_, ogg_, "--quality", "high"}, 2},
        {{"ogg", "encode", wav_, ogg_, "--loop-start", "-5"}, 2},
        {{"ogg", "encode", wav_, ogg_, "--bogus"}, 2},
        {{"ogg", "encode", wav_, ogg_, "--loop-start", "22050"}, 1},
        {{"ogg", "encode", wav_, ogg_, "--loop-start", "20000", "--loop-length", "2051"}, 1},
        {{"ogg", "encode", wav_, ogg_, "--loop-length", "0"}, 1},
        {{"ogg", "encode", missing, ogg_}, 1},
        {{"ogg", "encode", text, ogg_}, 1},
        {{"ogg", "info", wav_}, 1},
        {{"ogg", "info", missing}, 1},
        {{"ogg", "encode", wav_, ogg_, "--loop-start", "20000", "--loop-length", "2050"}, 0},
    };
    // The messages of the failing cases are expected; they are captured and dropped.
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(RunTool(c.args), c.status);
    }
    testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace rinto::test
