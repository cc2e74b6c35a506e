/*
 * WAV files are put together byte by byte in memory and handed to the parser, which must turn the
 * accepted sample layouts into floats or refuse the file with an error text. One builder makes
 * both good and bad files, so a case differs from a valid file in its arguments or in a cut at the
 * end. Expected floats are exact, as integer samples are divided by powers of two.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "WavFile.h"

namespace rinto::test {
namespace {

// A WAV file with one fmt chunk (plain or extensible) and one data chunk.
std::vector<uint8_t> Wav(unsigned format, unsigned channels, unsigned bits, const std::vector<uint8_t>& data,
                         bool extensible = false, bool junkFirst = false) {
    // The RIFF length stays 0 in all files built here, so the parser has to find its way by the
    // chunk sizes and the end of the buffer.
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    auto put16 = [&](unsigned v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto put32 = [&](unsigned v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    if (junkFirst) {
        out.insert(out.end(), {'J', 'U', 'N', 'K', 3, 0, 0, 0, 1, 2, 3, 0});  // odd size, padded
    }
    out.insert(out.end(), {'f', 'm', 't', ' '});
    // The plain fields take 16 bytes. The extensible form adds 24: a 2-byte length, the 22 bytes
    // it announces, and thus 40 in total.
    put32(extensible ? 40 : 16);
    put16(extensible ? 0xFFFE : format);
    put16(channels);
    put32(8000);
    put32(8000 * channels * bits / 8);
    put16(channels * bits / 8);
    put16(bits);
    if (extensible) {
        put16(22);
        put16(bits);
        put32(0);
        // With 0xFFFE in the format field the real format moves here, into the first two bytes of
        // a 16-byte identifier. The other 14 are left zero.
        put16(format);
        for (int i = 0; i < 14; ++i) out.push_back(0);
    }
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(static_cast<unsigned>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The bytes come out in the order of the host, which agrees with WAV on a little-endian machine.
std::vector<uint8_t> FloatBytes(std::initializer_list<float> values) {
    std::vector<uint8_t> out;
    for (float v : values) {
        uint8_t bytes[4];
        std::memcpy(bytes, &v, 4);
        out.insert(out.end(), bytes, bytes + 4);
    }
    return out;
}

TEST(WavFileTest, ReadsEveryPcmLayoutAsFloats) {
    // 8-bit samples are unsigned around 128, so 0 is -1.0 and 255 is 127/128. The wider integers
    // are signed: FF FF FF in 24 bits is -1, hence -1/8388608, and 0x40000000 over 2^31 is 0.5.
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        unsigned channels;
        std::vector<float> samples;
    } cases[] = {
        {"8-bit", Wav(1, 1, 8, {0, 128, 255}), 1, {-1.0f, 0.0f, 127 / 128.0f}},
        {"16-bit stereo", Wav(1, 2, 16, {0x00, 0x80, 0xFF, 0x7F}), 2, {-1.0f, 32767 / 32768.0f}},
        {"24-bit", Wav(1, 1, 24, {0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF}), 1, {-1.0f, -1 / 8388608.0f}},
        {"32-bit", Wav(1, 1, 32, {0, 0, 0, 0x40}), 1, {0.5f}},
        {"float", Wav(3, 1, 32, FloatBytes({0.25f, -0.75f})), 1, {0.25f, -0.75f}},
        {"extensible 16-bit", Wav(1, 1, 16, {0x00, 0x40}, true), 1, {0.5f}},
        {"chunk before fmt", Wav(1, 1, 16, {0x00, 0xC0}, false, true), 1, {-0.5f}},
        {"data cut short",
         [] {
             std::vector<uint8_t> file = Wav(1, 1, 16, {0x00, 0x40, 0x00, 0x40});
             // The chunk still announces 4 bytes but 3 are left. One whole sample is kept and the
             // odd byte is dropped.
             file.resize(file.size() - 1);
             return file;
         }(),
         1,
         {0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tool::WavFile wav;
        std::string error;
        ASSERT_TRUE(tool::WavFile::Parse(c.file.data(), c.file.size(), &wav, &error)) << error;
        EXPECT_EQ(wav.channels, c.channels);
        EXPECT_EQ(wav.rate, 8000u);
        EXPECT_EQ(wav.samples, c.samples);
    }
}

TEST(WavFileTest, SixteenBitSamplesComeBackExactly) {
    std::vector<uint8_t> data;
    // The ends of the range reveal a wrong scale: -32768 becomes -1.0, and multiplying that by
    // 32767 would bring back -32767.
    for (int s : {-32768, -1, 0, 1, 12345, 32767}) {
        data.push_back(static_cast<uint8_t>(s));
        data.push_back(static_cast<uint8_t>(s >> 8));
    }
    const std::vector<uint8_t> file = Wav(1, 1, 16, data);
    tool::WavFile wav;
    std::string error;
    ASSERT_TRUE(tool::WavFile::Parse(file.data(), file.size(), &wav, &error));
    EXPECT_EQ(wav.ToS16(), (std::vector<int16_t>{-32768, -1, 0, 1, 12345, 32767}));
}

TEST(WavFileTest, RejectsWhatIsNotPcm) {
    const std::vector<uint8_t> noData = [] {
        std::vector<uint8_t> file = Wav(1, 1, 16, {});
        // With no samples, the last 8 bytes are the tag and size of the data chunk. Removing them
        // leaves a file that ends after fmt.
        file.resize(file.size() - 8);
        return file;
    }();
    // Format 1 is integer PCM and 3 is float, so format 2 is refused whatever its data. The other
    // rows use a known format with a width or channel count that cannot be read.
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"not RIFF", std::vector<uint8_t>(64, 'x')},
        {"compressed", Wav(2, 1, 4, {1, 2})},
        {"12-bit", Wav(1, 1, 12, {1, 2})},
        {"64-bit float", Wav(3, 1, 64, std::vector<uint8_t>(8))},
        {"no channels", Wav(1, 0, 16, {1, 2})},
        {"no data chunk", noData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tool::WavFile wav;
        std::string error;
        EXPECT_FALSE(tool::WavFile::Parse(c.file.data(), c.file.size(), &wav, &error));
        // Callers show this text, so a refusal without a reason counts as a failure too.
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace rinto::test
