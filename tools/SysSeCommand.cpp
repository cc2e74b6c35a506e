// rinto-tool sysse: build the system sound bank from WAV files, and list or extract it through
// the runtime's own reader and decoder.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SysSeWriter.h"
#include "ToolCommand.h"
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

bool ReadBank(const std::string& path, std::vector<uint8_t>* bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "sysse: cannot read %s\n", path.c_str());
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (bytes->size() > 0xFFFFFFFFu) {
        std::fprintf(stderr, "sysse: %s is too large\n", path.c_str());
        return false;
    }
    return true;
}

std::vector<int16_t> DecodeAll(const SystemSound::Entry& entry, unsigned* channels, unsigned* rate) {
    SystemSoundDecoder decoder(entry.sound, entry.bytes);
    *channels = decoder.GetChannels();
    *rate = decoder.GetRate();
    std::vector<int16_t> samples;
    std::vector<int16_t> chunk(2400 * 2);
    while (!decoder.IsEnd()) {
        const unsigned frames = decoder.Decode(chunk.data(), 2400);
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + frames * *channels);
    }
    return samples;
}

int RunBuild(int argc, char** argv) {
    if (argc < 4) {
        PrintUsage(stderr);
        return 2;
    }
    std::vector<SysSeWriter::Sound> sounds;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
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
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
    out.close();
    if (!out) {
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
    if (!ReadBank(argv[2], &bytes)) return 1;
    const SystemSound bank(bytes.data(), static_cast<unsigned>(bytes.size()));
    for (const SystemSound::Entry& entry : bank.GetEntries()) {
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
    if (!ReadBank(argv[2], &bytes)) return 1;
    const SystemSound bank(bytes.data(), static_cast<unsigned>(bytes.size()));
    std::error_code code;
    std::filesystem::create_directories(argv[3], code);
    int status = 0;
    for (const SystemSound::Entry& entry : bank.GetEntries()) {
        unsigned channels = 0, rate = 0;
        const std::vector<int16_t> samples = DecodeAll(entry, &channels, &rate);
        if (channels == 0 || rate == 0 || entry.name.empty() || entry.name.find('/') != std::string::npos ||
            entry.name == "." || entry.name == "..") {
            std::fprintf(stderr, "sysse: '%s' cannot be extracted\n", entry.name.c_str());
            status = 1;
            continue;
        }
        const std::string path = (std::filesystem::path(argv[3]) / (entry.name + ".wav")).string();
        host::WavWriter writer;
        if (!writer.Open(path, channels, rate) || !writer.Write(samples.data(), samples.size() / channels) ||
            !writer.Close()) {
            std::fprintf(stderr, "sysse: cannot write %s\n", path.c_str());
            status = 1;
        }
    }
    return status;
}

int RunSysSe(int argc, char** argv) {
    const std::string action = argc >= 2 ? argv[1] : "";
    if (action == "build") return RunBuild(argc, argv);
    if (action == "list") return RunList(argc, argv);
    if (action == "extract") return RunExtract(argc, argv);
    if (action == "--help" || action == "-h") {
        PrintUsage(stdout);
        return 0;
    }
    PrintUsage(stderr);
    return 2;
}

}  // namespace

RINTO_TOOL_COMMAND(sysse, "build, list and extract the system sound bank", RunSysSe);

}  // namespace rinto::tool
