// rinto-tool sysse: build the system sound bank from WAV files, and list or extract it through
// the runtime's own reader and decoder.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ReaderLog.h"
#include "SysSeWriter.h"
#include "ToolArgs.h"
#include "ToolCommand.h"
#include "ToolFiles.h"
#include "WavFile.h"
#include "host/audio/WavWriter.h"
#include "sound/SystemSound.h"
#include "sound/SystemSoundDecoder.h"

namespace rinto::tool {
namespace {

void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: rinto-tool sysse build OUT.bin NAME=IN.wav [NAME=IN.wav ...]\n"
                 "       rinto-tool sysse list IN.bin\n"
                 "       rinto-tool sysse extract IN.bin OUT_DIR\n\n"
                 "build   encodes each mono or stereo WAV file as the sound NAME (1 to 15 bytes)\n"
                 "list    prints each sound's name, channels, rate and frames\n"
                 "extract writes each sound as OUT_DIR/NAME.wav, decoded as the game decodes it\n");
}

// Runs the decoder to its end in chunks of 2400 frames and returns the samples interleaved. The
// chunk buffer has room for two channels. The channel count and rate come back through the
// pointers, and callers must check them for zero before dividing by them.
std::vector<int16_t> DecodeAll(const SystemSound::Entry& entry, unsigned* channels, unsigned* rate) {
    SystemSoundDecoder decoder(entry.sound, entry.bytes);
    *channels = decoder.GetChannels();
    *rate = decoder.GetRate();
    std::vector<int16_t> samples;
    std::vector<int16_t> chunk(2400 * 2);
    while (!decoder.IsEnd()) {
        const unsigned frames = decoder.Decode(chunk.data(), 2400);
        // Decode may deliver fewer frames than asked for, so only that part of the chunk is kept:
        // 1000 stereo frames add 2000 values.
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + frames * *channels);
    }
    return samples;
}

// Reads a little-endian value byte by byte, so neither the alignment of p nor the byte order of
// the host matters. The bytes 01 02 00 00 give 513.
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// What would make the game play the bank only in part: sounds the entry table names but the
// file does not hold, and sounds that end before their frame count. Empty when nothing does.
std::string CheckBank(const std::vector<uint8_t>& bytes, const SystemSound& bank) {
    // Must come first, since the count read next lies inside the header.
    if (bytes.size() < SystemSound::kEntriesOffset) return "it ends inside its header";
    const uint32_t declared = Get32(&bytes[SystemSound::kCountOffset]);
    const size_t held = bank.GetEntries().size();
    // The reader's list is shorter than the declared count when entries point outside the file.
    // With 10 declared and 8 held, the message says 2 of 10.
    if (held != declared) {
        return std::to_string(declared - held) + " of " + std::to_string(declared) +
               " sounds lie outside the file";
    }
    for (const SystemSound::Entry& entry : bank.GetEntries()) {
        unsigned channels = 0, rate = 0;
        const size_t samples = DecodeAll(entry, &channels, &rate).size();
        // DecodeAll returns only what could be decoded, so a second decoder is made to ask for the
        // frame count the sound declares.
        const uint32_t frames = SystemSoundDecoder(entry.sound, entry.bytes).GetFrameCount();
        // Has to stay ahead of the division by channels below.
        if (channels == 0 || rate == 0) return "sound '" + entry.name + "' has no channels or no rate";
        // Samples are counted over all channels: 3000 stereo samples are 1500 frames, which is too
        // few if the sound declares 1600.
        if (samples / channels != frames) {
            return "sound '" + entry.name + "' ends after " + std::to_string(samples / channels) +
                   " of its " + std::to_string(frames) + " frames";
        }
    }
    return {};
}

// A bank the game would play whole, or null after one line on standard error.
std::unique_ptr<SystemSound> OpenBank(const std::string& path, std::vector<uint8_t>* bytes) {
    const Signature signature = {"a sound bank", SysSeWriter::kSignature, sizeof(SysSeWriter::kSignature)};
    if (!ReadInput("sysse", path, bytes, &signature)) return nullptr;
    // The size is passed on as a 32-bit value, and a larger one would be cut down silently by the
    // cast below.
    if (bytes->size() > 0xFFFFFFFFu) {
        PrintError("sysse", "'%s' is too large", path.c_str());
        return nullptr;
    }
    // Created ahead of the bank so that it is in place while the file is parsed and checked.
    // Explain then words the failure.
    ReaderLog log;
    auto bank = std::make_unique<SystemSound>(bytes->data(), static_cast<unsigned>(bytes->size()));
    if (const std::string problem = CheckBank(*bytes, *bank); !problem.empty()) {
        PrintError("sysse", "%s", log.Explain("'" + path + "' is cut off or damaged: " + problem).c_str());
        return nullptr;
    }
    return bank;
}

// Reads and encodes every input before it touches OUT.bin, so a bad WAV file or name leaves an
// existing bank as it was. Usage mistakes return 2, failures with files or encoding return 1.
int RunBuild(int argc, char** argv) {
    if (argc < 4) {
        PrintUsage(stderr);
        return 2;
    }
    std::vector<SysSeWriter::Sound> sounds;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // Splits at the first '=', so the path may contain more of them but the name cannot:
        // beep=a=b.wav is the sound beep from a=b.wav. An empty name or an empty path is refused.
        const size_t equals = arg.find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == arg.size()) {
            std::fprintf(stderr, "sysse: '%s' is not NAME=IN.wav\n", arg.c_str());
            return 2;
        }
        WavFile wav;
        std::string error;
        if (!WavFile::Read(arg.substr(equals + 1), &wav, &error)) {
            std::fprintf(stderr, "sysse: %s\n", error.c_str());
            return 1;
        }
        sounds.push_back({arg.substr(0, equals), wav.channels, wav.rate, wav.ToS16()});
    }
    std::vector<uint8_t> bank;
    std::string error;
    if (!SysSeWriter::Build(sounds, &bank, &error)) {
        std::fprintf(stderr, "sysse: %s\n", error.c_str());
        return 1;
    }
    if (WriteWholeFile(argv[2], bank) != FILE_OK) {
        std::fprintf(stderr, "sysse: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

int RunList(int argc, char** argv) {
    if (argc != 3) {
        PrintUsage(stderr);
        return 2;
    }
    std::vector<uint8_t> bytes;
    const std::unique_ptr<SystemSound> bank = OpenBank(argv[2], &bytes);
    if (!bank) return 1;
    for (const SystemSound::Entry& entry : bank->GetEntries()) {
        // The decoder is only asked for its header values here. OpenBank has already decoded each
        // sound once to prove that it is complete.
        const SystemSoundDecoder decoder(entry.sound, entry.bytes);
        std::printf("%s\t%u\t%u\t%u\n", entry.name.c_str(), decoder.GetChannels(), decoder.GetRate(),
                    decoder.GetFrameCount());
    }
    return 0;
}

int RunExtract(int argc, char** argv) {
    if (argc != 4) {
        PrintUsage(stderr);
        return 2;
    }
    std::vector<uint8_t> bytes;
    const std::unique_ptr<SystemSound> bank = OpenBank(argv[2], &bytes);
    if (!bank) return 1;
    std::error_code code;
    // This overload reports through `code` instead of throwing. The code is not examined, and a
    // directory that could not be made shows up below as files that cannot be written.
    std::filesystem::create_directories(argv[3], code);
    int status = 0;
    for (const SystemSound::Entry& entry : bank->GetEntries()) {
        unsigned channels = 0, rate = 0;
        const std::vector<int16_t> samples = DecodeAll(entry, &channels, &rate);
        // The name becomes a file name, so one that is empty or contains a '/' is skipped. The
        // check on channels also guards the division below.
        if (channels == 0 || rate == 0 || entry.name.empty() || entry.name.find('/') != std::string::npos ||
            entry.name == "." || entry.name == "..") {
            std::fprintf(stderr, "sysse: '%s' cannot be extracted\n", entry.name.c_str());
            // One sound that fails does not stop the others. The command carries on and reports
            // the failure through its exit status.
            status = 1;
            continue;
        }
        const std::string path = (std::filesystem::path(argv[3]) / (entry.name + ".wav")).string();
        host::WavWriter writer;
        // The steps run in order and stop at the first failure. Write takes a count of frames, not
        // samples, and Close is tested too, so a file counts as written only once it has been
        // closed successfully.
        if (!writer.Open(path, channels, rate) || !writer.Write(samples.data(), samples.size() / channels) ||
            !writer.Close()) {
            std::fprintf(stderr, "sysse: cannot write %s\n", path.c_str());
            status = 1;
        }
    }
    return status;
}

int RunSysSe(int argc, char** argv) {
    return RunAction(argc, argv, {{"build", RunBuild}, {"list", RunList}, {"extract", RunExtract}},
                     PrintUsage);
}

}  // namespace

RINTO_TOOL_COMMAND(sysse, "build, list and extract the system sound bank", RunSysSe);

}  // namespace rinto::tool
