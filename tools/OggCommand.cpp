// rinto-tool ogg: encode WAV files to Ogg Vorbis with loop points, and show what the runtime reads
// from an Ogg file (decoded through its own decoder).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "OggEncoder.h"
#include "ToolCommand.h"
#include "WavFile.h"
#include "sound/VorbisDecoder.h"
#include "storage/MemoryInputStream.h"

namespace rinto::tool {
namespace {

void PrintUsage(FILE* out) {
    std::fprintf(
        out,
        "usage: rinto-tool ogg encode IN.wav OUT.ogg [--quality Q] [--loop-start FRAME] [--loop-length "
        "FRAMES]\n"
        "       rinto-tool ogg info FILE.ogg\n\n"
        "encode  encodes a PCM WAV file (8, 16, 24 or 32-bit integer or 32-bit float) to Ogg Vorbis;\n"
        "        Q from -1 to 10 (default 5); the loop points, in sample frames, are written as the\n"
        "        LOOPSTART= and LOOPLENGTH= comments\n"
        "info    prints the format, the length and the loop the runtime will play, and every comment\n");
}

bool ParseNumber(const std::string& text, uint64_t* value) {
    if (text.empty() || text[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *value = parsed;
    return true;
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

int RunEncode(int argc, char** argv) {
    std::vector<std::string> positional;
    OggEncoder::Options options;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--quality" || arg == "--loop-start" || arg == "--loop-length") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--quality") {
                char* end = nullptr;
                const float quality = std::strtof(value.c_str(), &end);
                if (value.empty() || *end != '\0' || !(quality >= -1.0f && quality <= 10.0f)) {
                    std::fprintf(stderr, "ogg: --quality takes a number from -1 to 10\n");
                    return 2;
                }
                options.quality = quality / 10.0f;
            } else {
                uint64_t frames = 0;
                if (!ParseNumber(value, &frames)) {
                    std::fprintf(stderr, "ogg: %s takes a number of frames\n", arg.c_str());
                    return 2;
                }
                (arg == "--loop-start" ? options.loopStartFrame : options.loopLengthFrames) = frames;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            PrintUsage(stderr);
            return 2;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) {
        PrintUsage(stderr);
        return 2;
    }
    WavFile wav;
    std::string error;
    if (!WavFile::Read(positional[0], &wav, &error)) {
        std::fprintf(stderr, "ogg: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> ogg;
    if (!OggEncoder::Encode(wav.samples.data(), wav.Frames(), wav.channels, wav.rate, options, &ogg,
                            &error)) {
        std::fprintf(stderr, "ogg: %s: %s\n", positional[0].c_str(), error.c_str());
        return 1;
    }
    std::ofstream out(positional[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "ogg: cannot write %s\n", positional[1].c_str());
        return 1;
    }
    return 0;
}

int RunInfo(int argc, char** argv) {
    if (argc != 3) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string path = argv[2];
    std::vector<uint8_t> bytes;
    if (!ReadWhole(path, &bytes) || bytes.size() > 0xFFFFFFFFu) {
        std::fprintf(stderr, "ogg: cannot read %s\n", path.c_str());
        return 1;
    }
    MemoryInputStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    VorbisDecoder decoder;
    if (!decoder.Open(&stream)) {
        std::fprintf(stderr, "ogg: %s is not an Ogg Vorbis file\n", path.c_str());
        return 1;
    }
    const uint64_t frames = decoder.GetTotalFrames();
    const unsigned rate = decoder.GetRate();
    std::printf("channels %u\nrate %u\nframes %llu\nseconds %.3f\n", decoder.GetChannels(), rate,
                static_cast<unsigned long long>(frames), rate ? static_cast<double>(frames) / rate : 0.0);
    const std::optional<uint64_t> loopStart = decoder.FindNumberComment("LOOPSTART=");
    const std::optional<uint64_t> loopLength = decoder.FindNumberComment("LOOPLENGTH=");
    const uint64_t start = loopStart.value_or(0);
    const uint64_t end = loopLength ? start + *loopLength : frames;
    std::printf("loop %llu-%llu%s\n", static_cast<unsigned long long>(start),
                static_cast<unsigned long long>(end),
                loopStart || loopLength ? "" : " (no loop comments: the whole file)");
    if (end > frames || start >= end) std::printf("warning: the loop does not fit the file\n");
    for (const std::string& comment : decoder.GetComments()) std::printf("comment %s\n", comment.c_str());
    return 0;
}

int RunOgg(int argc, char** argv) {
    const std::string action = argc >= 2 ? argv[1] : "";
    if (action == "encode") return RunEncode(argc, argv);
    if (action == "info") return RunInfo(argc, argv);
    if (action == "--help" || action == "-h") {
        PrintUsage(stdout);
        return 0;
    }
    PrintUsage(stderr);
    return 2;
}

}  // namespace

RINTO_TOOL_COMMAND(ogg, "encode WAV to Ogg Vorbis with loop points, inspect Ogg files", RunOgg);

}  // namespace rinto::tool
