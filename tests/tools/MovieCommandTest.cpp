/*
 * Encodes movies with the movie command and proves them by reading them back, through the text of
 * movie info and through host::MovieDecoder. CounterMovie draws a picture for each frame number
 * and can recover the number from decoded pixels, so order and orientation can be checked although
 * the video coding is lossy. Sources are either PNG frames with a WAV or the built-in generator.
 * The last test covers refusals, with 2 for usage and 1 for content that cannot be processed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandFixture.h"
#include "host/PngImage.h"
#include "host/audio/WavWriter.h"
#include "host/movie/MovieDecoder.h"
#include "host/movie/MovieInput.h"
#include "movie/CounterMovie.h"
#include "support/ToolRun.h"

namespace rinto::tool {
namespace {

class MovieCommandTest : public CommandFixture {
protected:
    // Returns what movie info prints. The status check is non-fatal so that the capture is always
    // ended; a capture left open would swallow later output and make the next one fail.
    std::string Info(const std::string& name) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(Run({"movie", "info", Path(name)}), 0) << errors;
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(MovieCommandTest, PicturesAndAWavBecomeAnMp4TheDecoderReadsBack) {
    constexpr int kWidth = 192, kHeight = 108, kFrames = 12;
    std::filesystem::create_directories(Path("frames"));
    for (int i = 0; i < kFrames; ++i) {
        host::PngImage image;
        image.width = kWidth;
        image.height = kHeight;
        image.rgba.resize(size_t(kWidth) * kHeight * 4);
        CounterMovie::DrawFrame(i, kWidth, kHeight, image.rgba.data());
        char name[32];
        // Zero padding makes name order equal frame order, which the counter check after decoding
        // depends on.
        std::snprintf(name, sizeof(name), "frames/%03d.png", i);
        ASSERT_TRUE(image.Save(Path(name)));
    }
    {
        // The inner block destroys the writer before the encoder opens the WAV.
        host::WavWriter wav;
        ASSERT_TRUE(wav.Open(Path("tone.wav"), 1, 44100));
        // 22050 samples at 44100 Hz last half a second, the same as 12 pictures at 24 per second.
        std::vector<float> tone(22050);
        CounterMovie::Tone(0, tone.size(), 44100, 1, tone.data());
        std::vector<int16_t> pcm;
        // Scaling by 32767 keeps samples between -1 and 1 inside the int16_t range.
        for (float v : tone) pcm.push_back(int16_t(v * 32767));
        ASSERT_TRUE(wav.Write(pcm.data(), pcm.size()));
    }
    ASSERT_EQ(Run({"movie", "encode", Path("out.mp4"), "--frames", Path("frames"), "--audio",
                   Path("tone.wav"), "--fps", "24"}),
              0)
        << errors;
    // The last of 12 pictures starts at 11/24 s, which prints as 0.458.
    const std::string info = Info("out.mp4");
    for (const char* line :
         {"index front\n", "video h264 High 192x108 24.000 fps\n", "sound aac LC 44100 Hz 1 channels\n",
          "decoded 12 pictures, the last at 0.458 s;"}) {
        EXPECT_NE(info.find(line), std::string::npos) << line << " in\n" << info;
    }

    host::MovieDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.Open(host::MovieInput::Open(Path("out.mp4")), &error)) << error;
    host::MovieFrame frame;
    std::vector<int16_t> sound;
    for (int i = 0; i < kFrames; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(decoder.ReadFrame(&frame, &sound));
        CounterMovie::View view;
        view.rgba = frame.rgba.data();
        view.strideBytes = frame.width * 4;
        view.width = frame.width;
        view.height = frame.height;
        EXPECT_EQ(CounterMovie::ReadCounter(view), i);
        EXPECT_TRUE(CounterMovie::IsUpright(view));
        // Adding 12, half the divisor, rounds to the nearest microsecond: picture 1 is at 41667,
        // where plain division would give 41666.
        EXPECT_EQ(frame.timeMicros, (i * 1'000'000 + 12) / 24);
    }
    // Reading must stop after exactly kFrames pictures, so a duplicated or extra last frame fails
    // here.
    EXPECT_FALSE(decoder.ReadFrame(&frame, &sound));
}

TEST_F(MovieCommandTest, TheCounterMovieIsTheSameEveryTimeAndCanBeSilent) {
    ASSERT_EQ(Run({"movie", "encode", Path("a.mp4"), "--gen", "counter", "--seconds", "1"}), 0) << errors;
    ASSERT_EQ(Run({"movie", "encode", Path("b.mp4"), "--gen", "counter", "--seconds", "1"}), 0) << errors;
    // Whole files are compared, so nothing that differs between runs, such as a creation time, may
    // enter the output.
    EXPECT_EQ(ReadFile("a.mp4"), ReadFile("b.mp4"));
    ASSERT_EQ(Run({"movie", "encode", Path("s.mp4"), "--gen", "counter", "--seconds", "1", "--silent",
                   "--size", "96x54"}),
              0)
        << errors;
    const std::string info = Info("s.mp4");
    EXPECT_NE(info.find("video h264 High 96x54 30.000 fps\n"), std::string::npos) << info;
    EXPECT_NE(info.find("sound none\n"), std::string::npos) << info;
    // No --fps is given: one second at the default 30 frames per second makes 30 pictures.
    EXPECT_NE(info.find("decoded 30 pictures"), std::string::npos) << info;
}

TEST_F(MovieCommandTest, BadArgumentsAndBadFilesAreRefused) {
    std::filesystem::create_directories(Path("empty"));
    std::filesystem::create_directories(Path("mixed"));
    for (int i = 0; i < 2; ++i) {
        host::PngImage image;
        // The two pictures are 16 and 32 pixels wide, so the folder cannot form one movie of a
        // single size.
        image.width = 16 + 16 * i;
        image.height = 16;
        image.rgba.assign(size_t(image.width) * 16 * 4, 200);
        ASSERT_TRUE(image.Save(Path("mixed/" + std::to_string(i) + ".png")));
    }
    WriteFile("noise.mp4", std::string(5000, '\x5a'));
    const std::string out = Path("out.mp4");
    // A --size of 320 lacks its height and is a usage error, 2. In contrast 321x180 parses, but
    // its odd width is refused later with 1. The same split separates an unknown generator from a
    // missing or unreadable file.
    test::ExpectToolStatuses({
        {{"movie"}, 2},
        {{"movie", "encode", out}, 2},
        {{"movie", "encode", out, "--gen", "counter", "--frames", Path("mixed")}, 2},
        {{"movie", "encode", out, "--gen", "bars"}, 2},
        {{"movie", "encode", out, "--gen", "counter", "--fps", "0"}, 2},
        {{"movie", "encode", out, "--gen", "counter", "--size", "320"}, 2},
        {{"movie", "encode", out, "--gen", "counter", "--size", "321x180"}, 1},
        {{"movie", "encode", out, "--frames", Path("empty")}, 1},
        {{"movie", "encode", out, "--frames", Path("mixed")}, 1},
        {{"movie", "encode", out, "--gen", "counter", "--audio", Path("none.wav")}, 1},
        {{"movie", "info", Path("noise.mp4")}, 1},
        {{"movie", "info", Path("none.mp4")}, 1},
        {{"movie", "info", Path("noise.mp4"), "extra"}, 2},
    });
}

}  // namespace
}  // namespace rinto::tool
