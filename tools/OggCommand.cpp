// rinto-tool ogg: encode WAV files to Ogg Vorbis with loop points, and show what the runtime reads
// from an Ogg file (decoded through its own decoder).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "OggEncoder.h"
#include "ToolArgs.h"
#include "ToolCommand.h"
#include "ToolFiles.h"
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

// Parses a decimal frame count and leaves *value alone on failure. The minus sign is refused up
// front because strtoull accepts it and wraps round: "-1" would become 18446744073709551615.
bool ParseNumber(const std::string& text, uint64_t* value) {
    if (text.empty() || text[0] == '-') return false;
    char* end = nullptr;
    // strtoull sets errno only on failure, so a value left by an earlier call would make a good
    // number look out of range.
    errno = 0;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
    // errno catches numbers beyond 64 bits. The end pointer catches trailing text as in "12x", and
    // text with no digits, where it still points at the start.
    if (errno != 0 || *end != '\0') return false;
    *value = parsed;
    return true;
}

// Options and the two paths may come in any order; they are all parsed before a file is opened.
// The WAV is then read whole, encoded in memory and written. Returns 2 for a bad command line, 1
// when reading, encoding or writing fails.
int RunEncode(int argc, char** argv) {
    std::vector<std::string> positional;
    OggEncoder::Options options;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // The next argument is taken as the value even if it starts with a dash, which is what
        // lets "--quality -1" work. An option in last place has no value and ends in the usage
        // branch below.
        if ((arg == "--quality" || arg == "--loop-start" || arg == "--loop-length") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--quality") {
                char* end = nullptr;
                const float quality = std::strtof(value.c_str(), &end);
                // The range test is written as a negation so that "nan" is refused too: every
                // comparison with NaN is false.
                if (value.empty() || *end != '\0' || !(quality >= -1.0f && quality <= 10.0f)) {
                    std::fprintf(stderr, "ogg: --quality takes a number from -1 to 10\n");
                    return 2;
                }
                // Maps the command line's -1 ... 10 to -0.1 ... 1, so the default of 5 corresponds
                // to 0.5.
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
    // Reached only after a complete encode, so a failed one leaves an existing output file as it
    // was.
    if (WriteWholeFile(positional[1], ogg) != FILE_OK) {
        std::fprintf(stderr, "ogg: cannot write %s\n", positional[1].c_str());
        return 1;
    }
    return 0;
}

// Walks the Ogg pages: each must lie whole in the file right after the one before, and the last
// must end the stream. The decoder stops quietly at a page cut off by the end of the file, so a
// truncated file would otherwise look like a shorter sound. Empty when the pages are sound.
std::string CheckPages(const std::vector<uint8_t>& bytes) {
    // The fixed part of a page header. Its last byte, at 26, counts the segments, and a table with
    // one length byte per segment follows it.
    constexpr size_t kHeaderBytes = 27;
    constexpr uint8_t kEndOfStream = 0x04;
    size_t offset = 0;
    bool ended = false;
    size_t pages = 0;
    while (offset < bytes.size()) {
        const uint8_t* page = bytes.data() + offset;
        const size_t left = bytes.size() - offset;
        // `pages` counts the whole pages passed so far, so the current one is the next number,
        // counting from 1.
        const std::string cut = "it ends inside page " + std::to_string(pages + 1);
        // A tail shorter than 4 bytes cannot be compared with the marker, so it is reported as a
        // cut page by the next test.
        if (left >= 4 && std::memcmp(page, "OggS", 4) != 0) {
            return "bytes that are no Ogg page follow page " + std::to_string(pages);
        }
        // The order matters: page[26] may be read only once 27 bytes are known to be left. The
        // second half makes sure the segment table can be read below.
        if (left < kHeaderBytes || left < kHeaderBytes + page[26]) return cut;
        const size_t segments = page[26];
        size_t size = kHeaderBytes + segments;
        // The table's bytes add up to the length of the page's data. Two segments of 255 and 10
        // make a page of 27 + 2 + 265 = 294 bytes.
        for (size_t i = 0; i < segments; ++i) size += page[kHeaderBytes + i];
        if (left < size) return cut;
        // Overwritten at each page, so what counts after the loop is the flag of the last page.
        // With no pages at all it stays false and the file is refused.
        ended = (page[5] & kEndOfStream) != 0;
        offset += size;
        ++pages;
    }
    if (!ended) return "its last page does not end the stream";
    return {};
}

// Decodes to the end as the game would; empty when every frame the file declares comes out.
std::string CheckDecoding(VorbisDecoder& decoder) {
    // The decoder must be open already. The decoded output is thrown away; only its length is
    // compared with the declared one.
    const uint64_t declared = decoder.GetTotalFrames();
    // Samples are counted as 16 bits each, so a stereo frame is 4 bytes and the buffer holds up to
    // 4096 of them.
    const unsigned frameBytes = decoder.GetChannels() * 2;
    std::vector<uint8_t> buffer(16384);
    uint64_t frames = 0;
    for (;;) {
        // A read may return less than the buffer holds, so only 0 is taken as the end and a
        // negative result as an error.
        const long got = decoder.Read(buffer.data(), static_cast<int>(buffer.size()));
        if (got == 0) break;
        if (got < 0) return "it does not decode after " + std::to_string(frames) + " frames";
        frames += static_cast<uint64_t>(got) / frameBytes;
    }
    if (frames != declared) {
        return std::to_string(frames) + " of its " + std::to_string(declared) + " frames decode";
    }
    // The loop has left the decoder at the end of the sound. Going back to the start also shows
    // that the file can be rewound, which a loop needs.
    return decoder.Seek(0) ? "" : "it cannot seek back to its start";
}

// Checks run from the outside in: the signature, the size, the page structure, then a full decode.
// Nothing about the sound is printed until all have passed, so a damaged file gives an error and
// no partial listing.
int RunInfo(int argc, char** argv) {
    if (argc != 3) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string path = argv[2];
    const Signature signature = {"an Ogg file", "OggS", 4};
    std::vector<uint8_t> bytes;
    if (!ReadInput("ogg", path, &bytes, &signature)) return 1;
    // The stream takes a 32-bit length, and the cast below would silently shorten a larger file.
    if (bytes.size() > 0xFFFFFFFFu) {
        PrintError("ogg", "'%s' is too large", path.c_str());
        return 1;
    }
    if (const std::string problem = CheckPages(bytes); !problem.empty()) {
        PrintError("ogg", "'%s' is cut off or damaged: %s", path.c_str(), problem.c_str());
        return 1;
    }
    // Declared after `bytes` and before the decoder: locals are destroyed in reverse order, so the
    // decoder goes first and the data last.
    MemoryInputStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    VorbisDecoder decoder;
    if (!decoder.Open(&stream)) {
        PrintError("ogg", "'%s' is not an Ogg Vorbis file", path.c_str());
        return 1;
    }
    if (const std::string problem = CheckDecoding(decoder); !problem.empty()) {
        PrintError("ogg", "'%s' is damaged: %s", path.c_str(), problem.c_str());
        return 1;
    }
    const uint64_t frames = decoder.GetTotalFrames();
    const unsigned rate = decoder.GetRate();
    std::printf("channels %u\nrate %u\nframes %llu\nseconds %.3f\n", decoder.GetChannels(), rate,
                static_cast<unsigned long long>(frames), rate ? static_cast<double>(frames) / rate : 0.0);
    const std::optional<uint64_t> loopStart = decoder.FindNumberComment("LOOPSTART=");
    const std::optional<uint64_t> loopLength = decoder.FindNumberComment("LOOPLENGTH=");
    // A missing start means frame 0 and a missing length means up to the end of the file. A start
    // of 1000 with a length of 5000 gives 1000-6000, the end being the first frame after the loop;
    // without the length it runs from 1000 to the last frame.
    const uint64_t start = loopStart.value_or(0);
    const uint64_t end = loopLength ? start + *loopLength : frames;
    std::printf("loop %llu-%llu%s\n", static_cast<unsigned long long>(start),
                static_cast<unsigned long long>(end),
                loopStart || loopLength ? "" : " (no loop comments: the whole file)");
    // Also catches an empty loop and a start at or past the end. It is only a warning: the
    // comments are still listed and the exit code stays 0.
    if (end > frames || start >= end) std::printf("warning: the loop does not fit the file\n");
    for (const std::string& comment : decoder.GetComments()) std::printf("comment %s\n", comment.c_str());
    return 0;
}

int RunOgg(int argc, char** argv) {
    return RunAction(argc, argv, {{"encode", RunEncode}, {"info", RunInfo}}, PrintUsage);
}

}  // namespace

RINTO_TOOL_COMMAND(ogg, "encode WAV to Ogg Vorbis with loop points, inspect Ogg files", RunOgg);

}  // namespace rinto::tool
