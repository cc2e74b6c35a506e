/*
 * Runs the sysse command inside the test process, building a bank of named sounds from WAV files
 * in a temporary directory, then listing and extracting it. The extracted audio is checked twice:
 * it must equal what the runtime's decoder yields from the same bank, and stay near the input, as
 * the bank's coding is lossy. A second test covers refused arguments and inputs by their exit
 * status.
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
#include "WavFile.h"
#include "host/audio/WavWriter.h"
#include "sound/SystemSound.h"
#include "sound/SystemSoundDecoder.h"

namespace rinto::test {
namespace {

namespace fs = std::filesystem;

// Takes the strings by value because argv needs writable char pointers; they stay valid until the
// command returns. The first string is the command's own name, as in a real argv.
int RunTool(std::vector<std::string> args) {
    const tool::Command* command = tool::FindCommand("sysse");
    EXPECT_NE(command, nullptr);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    return command->run(static_cast<int>(argv.size()), argv.data());
}

class SysSeCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        dir_ = fs::temp_directory_path() / ("rinto-sysse-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // `samples` is interleaved and the writer counts frames, hence the division by the channel
    // count.
    std::string WriteWav(const std::string& name, unsigned channels, unsigned rate,
                         const std::vector<int16_t>& samples) {
        const std::string path = (dir_ / name).string();
        host::WavWriter writer;
        EXPECT_TRUE(writer.Open(path, channels, rate));
        EXPECT_TRUE(writer.Write(samples.data(), samples.size() / channels));
        EXPECT_TRUE(writer.Close());
        return path;
    }

    fs::path dir_;
};

// `samples` counts values, not frames. A stereo caller passes twice its frames, and left and right
// are then neighbouring points of one sine.
std::vector<int16_t> Tone(size_t samples, double step) {
    std::vector<int16_t> out(samples);
    for (size_t i = 0; i < samples; ++i)
        out[i] = static_cast<int16_t>(10000 * std::sin(step * static_cast<double>(i)));
    return out;
}

TEST_F(SysSeCommandTest, BuildsListsAndExtractsThroughTheRuntimesDecoder) {
    const std::vector<int16_t> mono = Tone(1000, 0.05), stereo = Tone(2 * 777, 0.03);
    const std::string bank = (dir_ / "sysse.bin").string();
    ASSERT_EQ(RunTool({"sysse", "build", bank, "Select=" + WriteWav("a.wav", 1, 22050, mono),
                       "Cancel=" + WriteWav("b.wav", 2, 44100, stereo)}),
              0);

    testing::internal::CaptureStdout();
    EXPECT_EQ(RunTool({"sysse", "list", bank}), 0);
    // The columns are name, channels, rate and frames. Cancel comes first although Select was
    // given first to the build.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cancel\t2\t44100\t777\nSelect\t1\t22050\t1000\n");

    const std::string out = (dir_ / "out").string();
    ASSERT_EQ(RunTool({"sysse", "extract", bank, out}), 0);
    std::ifstream file(bank, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    const SystemSound runtime(bytes.data(), static_cast<unsigned>(bytes.size()));
    for (const auto& [name, input] : {std::pair{"Select", &mono}, {"Cancel", &stereo}}) {
        SCOPED_TRACE(name);
        tool::WavFile wav;
        std::string error;
        ASSERT_TRUE(tool::WavFile::Read(out + "/" + name + ".wav", &wav, &error)) << error;
        const std::vector<int16_t> extracted = wav.ToS16();
        ASSERT_EQ(extracted.size(), input->size());

        const SystemSound::Entry* entry = runtime.Find(name);
        ASSERT_NE(entry, nullptr);
        SystemSoundDecoder decoder(entry->sound, entry->bytes);
        // The extra 60 values are one request of 30 stereo frames, so the last Decode has room for
        // a full block. With 777 frames, 25 requests cover 750 and the last asks for 30 when 27
        // remain.
        std::vector<int16_t> decoded(extracted.size() + 60);
        unsigned frames = 0;
        while (!decoder.IsEnd()) frames += decoder.Decode(decoded.data() + frames * wav.channels, 30);
        // Cut to the frames the decoder reported, so that the comparison also catches a wrong
        // length.
        decoded.resize(frames * wav.channels);
        EXPECT_EQ(extracted, decoded);
        double worst = 0;
        for (size_t i = 0; i < input->size(); ++i)
            worst = std::max(worst, std::abs(double(extracted[i] - (*input)[i])));
        // The tone's amplitude is 10000, so the coding may be off by up to 12 % of it at the worst
        // sample.
        EXPECT_LT(worst, 1200.0);
    }
}

TEST_F(SysSeCommandTest, RejectsWhatTheBankCannotHold) {
    const std::string wav = WriteWav("a.wav", 1, 22050, Tone(100, 0.1));
    const std::string loud = WriteWav("b.wav", 1, 96000, Tone(100, 0.1));
    const std::string text = (dir_ / "text.wav").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // tool reads it.
    std::ofstream(text) << "text";
    const std::string bank = (dir_ / "sysse.bin").string();
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"sysse"}, 2},
        {{"sysse", "build", bank}, 2},
        {{"sysse", "build", bank, "Select"}, 2},
        {{"sysse", "build", bank, "=" + wav}, 2},
        {{"sysse", "build", bank, "ThisNameIsTooLong=" + wav}, 1},
        {{"sysse", "build", bank, "A=" + wav, "A=" + wav}, 1},
        {{"sysse", "build", bank, "A=" + loud}, 1},
        {{"sysse", "build", bank, "A=" + text}, 1},
        {{"sysse", "build", bank, "A=" + (dir_ / "missing.wav").string()}, 1},
        {{"sysse", "list", (dir_ / "missing.bin").string()}, 1},
        {{"sysse", "extract", bank}, 2},
        {{"sysse", "build", bank, "FifteenBytes123=" + wav}, 0},
    };
    testing::internal::CaptureStderr();
    // Status 2 stands for arguments that make no valid command, such as a missing sound, no "=" or
    // an empty name; status 1 for a well-formed command that fails on its input. The last case
    // marks the limit: a name of 15 bytes fits, while the one of 17 is refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(RunTool(c.args), c.status);
    }
    // The captured messages are dropped; capturing only keeps them out of the test's output.
    testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace rinto::test
