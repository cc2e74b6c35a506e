// rinto-tool movie: encode the game's MP4 movies (H.264 with the index at the front, AAC-LC sound)
// from PNG pictures or a generator, and show what the runtime's decoder reads from a movie.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CounterMovie.h"
#include "ToolArgs.h"
#include "ToolCommand.h"
#include "ToolFiles.h"
#include "WavFile.h"
#include "base/Types.h"
#include "host/PngImage.h"
#include "host/movie/MovieDecoder.h"
#include "host/movie/MovieEncoder.h"
#include "host/movie/MovieInput.h"

namespace rinto::tool {
namespace {

// The defaults and ranges in this text are repeated as numbers in RunEncode; change both together.
void PrintUsage(FILE* out) {
    std::fprintf(
        out,
        "usage: rinto-tool movie encode OUT.mp4 (--frames DIR | --gen NAME) [--audio WAV] [--fps N]\n"
        "                               [--size WxH] [--seconds S] [--silent] [--quality Q]\n"
        "       rinto-tool movie info FILE.mp4\n\n"
        "encode  writes an MP4 with H.264 pictures (the index at the front of the file) and AAC-LC\n"
        "        sound. --frames takes every .png of DIR in name order, all of one size (--size,\n"
        "        when given, must match). --gen counter draws the test movie: its picture number\n"
        "        in bits and digits, a red mark top left and a blue one bottom right, and a 1 kHz\n"
        "        tone at half scale, silent for the first 0.1 s of every second; --seconds long\n"
        "        (default 3) at --size (default 320x180). --audio WAV is the sound instead; without\n"
        "        it --frames movies have none, and --silent leaves the tone out. --fps 1 to 120\n"
        "        (default 30); --quality 0 (lossless) to 51 (default 23)\n"
        "info    prints the container, where the index is, the streams, and what the runtime's\n"
        "        decoder reads: the pictures and the seconds of sound\n");
}

// Takes plain digits only, so a sign, a space or a unit is refused. At most nine characters means
// at most 999999999, which fits an int and a 32-bit long, so strtol cannot overflow. `value` is
// written only on success, and a refused option keeps its default.
bool ParseInt(const std::string& text, int low, int high, int* value) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long parsed = std::strtol(text.c_str(), nullptr, 10);
    if (parsed < low || parsed > high) return false;
    *value = int(parsed);
    return true;
}

// Where the pictures of a movie come from.
class PictureSource {
public:
    // RunEncode deletes the sources through a pointer to this base, which needs a virtual
    // destructor.
    virtual ~PictureSource() = default;
    virtual size_t Count() const = 0;
    // False, with a message printed, when picture `index` cannot be had.
    virtual bool Get(size_t index, std::vector<uint8_t>* rgba) = 0;
};

// Loads each file when it is asked for, so a long movie never has all its pictures in memory at
// once.
class FolderPictures final : public PictureSource {
public:
    FolderPictures(std::vector<std::string> files, int width, int height)
        : files_(std::move(files)), width_(width), height_(height) {}
    size_t Count() const override { return files_.size(); }
    // `index` must be below Count(); it is not checked.
    bool Get(size_t index, std::vector<uint8_t>* rgba) override {
        host::PngImage image;
        if (!host::PngImage::Load(files_[index], &image)) {
            std::fprintf(stderr, "movie: cannot read %s\n", files_[index].c_str());
            return false;
        }
        // The encoder is opened with one width and height, so a picture of another size has to
        // stop the run before its pixels are handed over.
        if (image.width != width_ || image.height != height_) {
            std::fprintf(stderr, "movie: %s is %dx%d, not %dx%d\n", files_[index].c_str(), image.width,
                         image.height, width_, height_);
            return false;
        }
        *rgba = std::move(image.rgba);
        return true;
    }

private:
    std::vector<std::string> files_;
    int width_;
    int height_;
};

// Draws each picture on demand and needs no files, so Get cannot report a failure.
class CounterPictures final : public PictureSource {
public:
    CounterPictures(size_t count, int width, int height) : count_(count), width_(width), height_(height) {}
    size_t Count() const override { return count_; }
    bool Get(size_t index, std::vector<uint8_t>* rgba) override {
        // RunEncode passes the same vector each time, so after the first picture this normally
        // allocates nothing. At 320x180 it is 230400 bytes.
        rgba->resize(size_t(width_) * size_t(height_) * 4);
        CounterMovie::DrawFrame(int(index), width_, height_, rgba->data());
        return true;
    }

private:
    size_t count_;
    int width_;
    int height_;
};

bool ListPictures(const std::string& folder, std::vector<std::string>* files) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) {
        std::fprintf(stderr, "movie: cannot list %s\n", folder.c_str());
        return false;
    }
    for (const auto& entry : it) {
        // The match is exact, so a file ending in .PNG is passed over, as are folders.
        if (entry.is_regular_file() && entry.path().extension() == ".png")
            files->push_back(entry.path().string());
    }
    // A directory is listed in no particular order, and this order becomes the order of the
    // pictures. It compares text, not numbers: 10.png comes before 2.png, while 02.png and 10.png
    // sort as expected.
    std::sort(files->begin(), files->end());
    // An empty list must fail here, because RunEncode opens files[0] without looking.
    if (files->empty()) {
        std::fprintf(stderr, "movie: no .png in %s\n", folder.c_str());
        return false;
    }
    return true;
}

// Settles the options, then the picture source and the sound, and only then opens the output, so
// bad input is mostly found before the encoder starts. Returns 2 for a wrong command line, 1 when
// reading or encoding fails and 0 when the movie is finished.
int RunEncode(int argc, char** argv) {
    if (argc < 3) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string out = argv[2];
    std::string frames, gen, audio, size;
    int fps = 30;
    int seconds = 3;
    int quality = 23;
    bool silent = false;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches no branch below and ends in the
        // usage text.
        const bool hasValue = i + 1 < argc;
        if (arg == "--frames" && hasValue) {
            // Stepping `i` here keeps the value from being read as the next option. When an option
            // is repeated, the last one wins.
            frames = argv[++i];
        } else if (arg == "--gen" && hasValue) {
            gen = argv[++i];
        } else if (arg == "--audio" && hasValue) {
            audio = argv[++i];
        } else if (arg == "--size" && hasValue) {
            size = argv[++i];
        } else if ((arg == "--fps" || arg == "--seconds" || arg == "--quality") && hasValue) {
            const std::string value = argv[++i];
            const bool ok = arg == "--fps"       ? ParseInt(value, 1, 120, &fps)
                            : arg == "--seconds" ? ParseInt(value, 1, 600, &seconds)
                                                 : ParseInt(value, 0, 51, &quality);
            if (!ok) {
                std::fprintf(stderr, "movie: bad %s value %s\n", arg.c_str(), value.c_str());
                return 2;
            }
        } else if (arg == "--silent") {
            silent = true;
        } else {
            PrintUsage(stderr);
            return 2;
        }
    }
    // The two are equal when both or neither are given, so this insists on exactly one source.
    if (frames.empty() == gen.empty() || (!gen.empty() && gen != "counter")) {
        std::fprintf(stderr, "movie: give --frames DIR or --gen counter\n");
        return 2;
    }
    unsigned width = 0;
    unsigned height = 0;
    if (!size.empty() && !ParseSize(size, &width, &height)) {
        std::fprintf(stderr, "movie: bad --size %s\n", size.c_str());
        return 2;
    }

    std::unique_ptr<PictureSource> pictures;
    if (!frames.empty()) {
        std::vector<std::string> files;
        if (!ListPictures(frames, &files)) return 1;
        // The first picture is read only for its size, and is loaded again when its turn comes.
        // With --size given, a mismatch is reported by FolderPictures::Get on the first picture.
        host::PngImage first;
        if (!host::PngImage::Load(files[0], &first)) {
            std::fprintf(stderr, "movie: cannot read %s\n", files[0].c_str());
            return 1;
        }
        if (size.empty()) {
            width = unsigned(first.width);
            height = unsigned(first.height);
        }
        pictures = std::make_unique<FolderPictures>(std::move(files), int(width), int(height));
    } else {
        if (size.empty()) {
            width = 320;
            height = 180;
        }
        // The defaults give 3 * 30 = 90 pictures. --seconds has no effect on a --frames movie,
        // whose length is its number of files.
        pictures = std::make_unique<CounterPictures>(size_t(seconds) * size_t(fps), int(width), int(height));
    }

    // From here on, zero sound.channels means a movie without sound. A --audio file wins over the
    // generated tone, and --silent does not mute it.
    WavFile sound;
    if (!audio.empty()) {
        std::string error;
        if (!WavFile::Read(audio, &sound, &error)) {
            std::fprintf(stderr, "movie: %s: %s\n", audio.c_str(), error.c_str());
            return 1;
        }
        if (sound.channels < 1 || sound.channels > 2) {
            std::fprintf(stderr, "movie: %s: the sound must be mono or stereo\n", audio.c_str());
            return 1;
        }
    } else if (!gen.empty() && !silent) {
        sound.channels = 2;
        sound.rate = 48000;
        // Counted in frames, one sample per channel each: three seconds are 144000 frames, or
        // 288000 samples in stereo.
        const size_t length = size_t(seconds) * sound.rate;
        sound.samples.resize(length * sound.channels);
        CounterMovie::Tone(0, length, sound.rate, sound.channels, sound.samples.data());
    }

    host::MovieEncoder::Options options;
    options.width = int(width);
    options.height = int(height);
    options.framesPerSecond = fps;
    options.soundChannels = sound.channels;
    options.soundRate = sound.rate;
    options.quality = quality;
    host::MovieEncoder encoder;
    std::string error;
    if (!encoder.Open(out, options, &error)) {
        std::fprintf(stderr, "movie: %s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    // Sound up to the end of each picture goes in with it, so the file interleaves as it plays.
    size_t soundDone = 0;
    // Hands the encoder the frames between `soundDone` and `frame`, both counted from the start of
    // the sound. Sound shorter than the pictures just runs out: `end` stops at its length, and
    // later calls have nothing to add and succeed.
    auto addSoundUntil = [&](size_t frame) {
        const size_t end = std::min(frame, sound.Frames());
        if (end <= soundDone) return true;
        const bool ok =
            encoder.AddSound(sound.samples.data() + soundDone * sound.channels, end - soundDone, &error);
        // Moves on even when AddSound failed, which does no harm since both callers give up on
        // false.
        soundDone = end;
        return ok;
    };
    std::vector<uint8_t> rgba;
    for (size_t i = 0; i < pictures->Count(); ++i) {
        // Get has already printed what went wrong, so no second message is needed.
        if (!pictures->Get(i, &rgba)) return 1;
        // The sound's target is worked out from the start for each picture instead of adding a
        // rounded step, so rounding cannot build up. At 44100 Hz and 24 pictures a second the
        // targets are 1837, then 3675, where adding 1837 twice would give 3674. The 64-bit product
        // keeps long movies from overflowing.
        if (!encoder.AddFrame(rgba.data(), &error) ||
            (sound.channels && !addSoundUntil(size_t((uint64_t(i) + 1) * sound.rate / unsigned(fps))))) {
            std::fprintf(stderr, "movie: %s: %s\n", out.c_str(), error.c_str());
            return 1;
        }
    }
    // Sound that outlasts the pictures is added in full, and it has to go in before Finish.
    if ((sound.channels && !addSoundUntil(sound.Frames())) || !encoder.Finish(&error)) {
        std::fprintf(stderr, "movie: %s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

// Where the index box ("moov") stands relative to the media data ("mdat") among the top-level
// boxes: "front", "end", or "unknown" when either is missing.
const char* IndexPlace(const std::vector<u8>& bytes) {
    // Steps from box to box by the size in each header without looking inside them. A header is a
    // big-endian 32-bit size, which counts the header itself, and a four-letter type: a first box
    // of 32 bytes puts the next header at offset 32.
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        uint64_t size = (uint64_t(bytes[at]) << 24) | (uint64_t(bytes[at + 1]) << 16) |
                        (uint64_t(bytes[at + 2]) << 8) | uint64_t(bytes[at + 3]);
        const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        size_t header = 8;
        // A size of 1 means that the real one follows the type as 64 bits, which makes the header
        // 16 bytes long.
        if (size == 1) {
            if (at + 16 > bytes.size()) break;
            size = 0;
            for (int i = 0; i < 8; ++i) size = size << 8 | bytes[at + 8 + size_t(i)];
            header = 16;
        } else if (size == 0) {
            // A size of 0 means that the box runs to the end of the file.
            size = bytes.size() - at;
        }
        // Whichever of the two types is met first decides the answer, and the walk stops there.
        if (type == "moov") return "front";
        if (type == "mdat") return "end";
        // A size smaller than its header could leave `at` standing still and loop forever, and one
        // past the end would leave the buffer. Comparing with the bytes that remain, instead of
        // adding to `at`, cannot overflow on a huge 64-bit size.
        if (size < header || size > bytes.size() - at) break;
        at += size_t(size);
    }
    return "unknown";
}

// Prints what the container declares, then decodes the whole movie to count what really comes out,
// so the two can be compared. A missing picture or sound stream is printed as "none" and is not a
// failure.
int RunInfo(int argc, char** argv) {
    if (argc != 3) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string path = argv[2];
    std::vector<u8> bytes;
    // The whole file is held in memory for IndexPlace, and its length is also given to the
    // decoder's input.
    if (!ReportFileResult("movie", ReadWholeFile(path, &bytes), path)) return 1;
    host::MovieDecoder decoder;
    std::string error;
    if (!decoder.Open(host::MovieInput::Open(path, 0, bytes.size()), &error)) {
        std::fprintf(stderr, "movie: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    const host::MovieStreamInfo& info = decoder.Info();
    std::printf("container %s\nindex %s\nseconds %.3f\n", info.container.c_str(), IndexPlace(bytes),
                double(info.durationMicros) / 1e6);
    if (decoder.HasVideo()) {
        // The middle %s is the space before the profile, left out when there is none.
        std::printf("video %s%s%s %dx%d %.3f fps\n", info.videoCodec.c_str(),
                    info.videoProfile.empty() ? "" : " ", info.videoProfile.c_str(), info.width, info.height,
                    info.framesPerSecond);
    } else {
        std::printf("video none\n");
    }
    if (decoder.HasSound()) {
        std::printf("sound %s%s%s %u Hz %u channels\n", info.soundCodec.c_str(),
                    info.soundProfile.empty() ? "" : " ", info.soundProfile.c_str(), info.soundRate,
                    info.soundChannels);
    } else {
        std::printf("sound none\n");
    }
    // Everything the player would show and play.
    host::MovieFrame frame;
    std::vector<int16_t> sound;
    size_t pictures = 0;
    int64_t lastMicros = 0;
    size_t soundFrames = 0;
    // Each picture can bring sound with it. The buffer holds interleaved samples, so its size is
    // divided by the channel count to get frames, and it is cleared once counted so that nothing
    // is counted twice.
    while (decoder.ReadFrame(&frame, &sound)) {
        ++pictures;
        lastMicros = frame.timeMicros;
        soundFrames += sound.size() / host::MovieDecoder::kSoundChannels;
        sound.clear();
    }
    // Picks up sound that remains after the last picture, or all of it when the movie has no
    // pictures.
    while (decoder.ReadSound(&sound)) {
        soundFrames += sound.size() / host::MovieDecoder::kSoundChannels;
        sound.clear();
    }
    // The last ReadSound call returns false and ends the loop before its count, so samples still
    // in the buffer are added here.
    soundFrames += sound.size() / host::MovieDecoder::kSoundChannels;
    // With no pictures at all, the time of the last one is printed as 0.
    std::printf("decoded %zu pictures, the last at %.3f s; %.3f s of sound\n", pictures,
                double(lastMicros) / 1e6, double(soundFrames) / host::MovieDecoder::kSoundRate);
    return 0;
}

// A new action needs an entry in this list and its own lines in PrintUsage. The handlers expect
// their first argument at argv[2].
int RunMovie(int argc, char** argv) {
    return RunAction(argc, argv, {{"encode", RunEncode}, {"info", RunInfo}}, PrintUsage);
}

}  // namespace

RINTO_TOOL_COMMAND(movie, "encode MP4 movies (H.264, AAC-LC) from PNG pictures or a generator, inspect them",
                   RunMovie);

}  // namespace rinto::tool
