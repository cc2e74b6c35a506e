// Synthesises the demo's sounds as WAV files for `rinto-tool ogg encode` and `rinto-tool sysse
// build`. Run by the build:
//   rinto-sound-gen music PIECE OUT.wav INTRO LOOP            a piece (theme, rain, room, ...:
//   MusicPiece.cpp), 44.1 kHz stereo rinto-sound-gen effect NAME OUT.wav                      an effect or a
//   bank sound, 44.1 kHz rinto-sound-gen voices SPEAKER LINES OUT_DIR             a character's lines, 24 kHz
//   mono,
//                                                            each with NAME.marks (its syllables)
//   rinto-sound-gen sysvoices CHARACTER LINES OUT_DIR        the menus' lines of character 0–7
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "MusicPiece.h"
#include "SoundEffects.h"
#include "Speech.h"
#include "host/audio/WavWriter.h"
#include "sound/SystemVoice.h"

namespace {

using rinto::gen::Speaker;

constexpr unsigned kMusicRate = 44100;
constexpr unsigned kEffectRate = 44100;
constexpr unsigned kVoiceRate = 24000;  // 50 ms lip-sync windows of whole frames

// The eight characters of the system voices, by column; the story's two speakers are the first
// two. pitch, range, formants, mora, breath, tilt, seed.
const Speaker kCharacters[rinto::kSysVoiceCharacters] = {
    {250, 1.30f, 1.18f, 0.125f, 0.25f, 0.70f, 101},  // A: the heroine, bright
    {168, 1.22f, 1.10f, 0.140f, 0.18f, 0.78f, 202},  // B: her senior, a low and calm woman's voice
    {295, 1.35f, 1.24f, 0.110f, 0.20f, 0.65f, 303},  // C: quick and high
    {205, 1.18f, 1.12f, 0.150f, 0.35f, 0.78f, 404},  // D: soft, unhurried
    {335, 1.40f, 1.30f, 0.115f, 0.15f, 0.62f, 505},  // F: a child
    {180, 1.15f, 1.08f, 0.135f, 0.50f, 0.82f, 606},  // E: breathy, low for a woman
    {98, 1.18f, 0.95f, 0.150f, 0.10f, 0.85f, 707},   // H: a deep man's voice
    {270, 1.45f, 1.20f, 0.120f, 0.20f, 0.68f, 808},  // G: lively, wide intonation
};
// The number is the row in kCharacters. ReadLines checks the speaker column of the lines file
// against these keys, and main looks up its argument here.
const std::map<std::string, int> kSpeakers = {{"ka", 0}, {"ke", 1}};

// Converts to 16 bits and writes the whole file, reporting any failure on stderr. channels must
// not be zero, as it divides the sample count.
bool WriteWav(const std::string& path, unsigned channels, unsigned rate, const std::vector<float>& samples) {
    std::vector<int16_t> pcm(samples.size());
    // Clamping comes before the conversion, so that an overshoot cannot leave the 16-bit range:
    // 1.2 becomes 32767 and -1.2 becomes -32767.
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    host::WavWriter writer;
    // Write is given frames, not samples: 2000 stereo samples count as 1000. The chain stops at
    // the first step that fails, and a failing Close counts too.
    if (!writer.Open(path, channels, rate) || !writer.Write(pcm.data(), pcm.size() / channels) ||
        !writer.Close()) {
        std::fprintf(stderr, "rinto-sound-gen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Accepts positive decimal counts only and leaves *value alone on failure. Zero is refused, so
// callers that allow it test for "0" before they call.
bool ParseCount(const char* text, size_t* value) {
    char* end = nullptr;
    // strtoull reports overflow through errno but never clears it, so an old error would otherwise
    // look like a new one.
    errno = 0;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    // The end check refuses trailing letters, as in "12x". The minus is tested separately because
    // strtoull accepts it and wraps the value round; an empty text parses as 0 and is refused with
    // it.
    if (errno != 0 || *end != '\0' || text[0] == '-' || parsed == 0) return false;
    *value = static_cast<size_t>(parsed);
    return true;
}

// The lines file: "NAME SPEAKER TEXT" for the story's voices and "situation N TEXT" for the
// menus'; "#" starts a comment line.
struct Lines {
    struct Line {
        std::string name, speaker, text;
    };
    // In file order, for both speakers together; main picks out the ones it was asked for.
    std::vector<Line> voices;
    std::map<int, std::string> situations;
};

// Stops at the first bad line, with whatever was read before it left in *lines, so the result is
// of use only when this returns true.
bool ReadLines(const std::string& path, Lines* lines) {
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "rinto-sound-gen: cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    // Skipped lines are counted too, so that the number in a message is the line's place in the
    // file.
    for (int number = 1; std::getline(file, line); ++number) {
        // Only a "#" in the first column makes a comment. A line of nothing but blanks is not
        // skipped: it finds no words and ends in the error below.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string first, second, text;
        words >> first >> second;
        // The text is the rest of the line with its inner spaces kept; std::ws drops the blanks in
        // front of it.
        std::getline(words >> std::ws, text);
        if (first.empty() || second.empty() || text.empty()) {
            std::fprintf(stderr, "%s:%d: expected NAME SPEAKER TEXT or situation N TEXT\n", path.c_str(),
                         number);
            return false;
        }
        if (first == "situation") {
            size_t situation = 0;
            // ParseCount refuses zero, yet 0 is a valid situation.
            if (second == "0") {
                situation = 0;
            } else if (!ParseCount(second.c_str(), &situation) || situation >= rinto::kSysVoiceSituations) {
                std::fprintf(stderr, "%s:%d: no situation %s\n", path.c_str(), number, second.c_str());
                return false;
            }
            // A situation given twice keeps its last text.
            lines->situations[static_cast<int>(situation)] = text;
        } else {
            // Checked for every voice line whichever command runs, so a mistyped speaker also
            // stops a run that would not have spoken the line.
            if (!kSpeakers.count(second)) {
                std::fprintf(stderr, "%s:%d: no speaker %s\n", path.c_str(), number, second.c_str());
                return false;
            }
            lines->voices.push_back({first, second, text});
        }
    }
    return true;
}

// Speaks one line into a mono WAV and, on request, writes the marks beside it. The WAV comes
// first, so a failure with the marks leaves it on disk.
bool SayTo(const Speaker& speaker, const std::string& text, const std::filesystem::path& wav,
           bool withMarks) {
    const rinto::gen::Speech speech(speaker, kVoiceRate);
    std::vector<float> samples;
    std::vector<rinto::gen::SpeechMark> marks;
    std::string error;
    if (!speech.Say(text, 0.9f, &samples, &marks, &error)) {
        std::fprintf(stderr, "rinto-sound-gen: %s: %s\n", wav.stem().c_str(), error.c_str());
        return false;
    }
    if (!WriteWav(wav.string(), 1, kVoiceRate, samples)) return false;
    if (!withMarks) return true;
    std::filesystem::path marksPath = wav;
    // Only the last extension changes: "dir/a.wav" gives "dir/a.marks".
    marksPath.replace_extension(".marks");
    std::ofstream out(marksPath);
    for (const rinto::gen::SpeechMark& mark : marks) {
        // Speech's syllable texts have at most three letters, so a row stays well within the
        // buffer. A pause has an empty text, and its row ends in a blank.
        char row[96];
        std::snprintf(row, sizeof(row), "%s %.4f %.4f %s\n", mark.pause ? "pause" : "syllable",
                      mark.startSeconds, mark.endSeconds, mark.text.c_str());
        out << row;
    }
    // Closing flushes the stream, so a full disk may only show here; the test has to come after
    // it.
    out.close();
    if (!out) {
        std::fprintf(stderr, "rinto-sound-gen: cannot write %s\n", marksPath.c_str());
        return false;
    }
    return true;
}

// Returns 2, which main passes on as the exit code, to tell a wrong call from a run that failed
// with 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: rinto-sound-gen music PIECE OUT.wav INTRO_FRAMES LOOP_FRAMES\n"
                 "       rinto-sound-gen effect NAME OUT.wav\n"
                 "       rinto-sound-gen voices SPEAKER LINES OUT_DIR\n"
                 "       rinto-sound-gen sysvoices CHARACTER LINES OUT_DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Without arguments the command is empty, matches no branch and falls through to Usage, as
    // does a known command with the wrong number of arguments.
    const std::string command = argc >= 2 ? argv[1] : "";
    if (command == "music" && argc == 6) {
        const std::string piece = argv[2];
        if (!rinto::gen::MusicPiece::IsPiece(piece)) return Usage();
        size_t intro = 0, loop = 0;
        if (!ParseCount(argv[4], &intro) || !ParseCount(argv[5], &loop)) return Usage();
        const std::vector<float> samples =
            rinto::gen::MusicPiece::RenderPiece(piece, kMusicRate, intro, loop);
        // An empty buffer means that the lengths were refused. Two bars to eight make the loop
        // four times the intro, as 88200 frames to 352800.
        if (samples.empty()) {
            std::fprintf(stderr,
                         "rinto-sound-gen: the piece is 2 bars of intro to 8 of loop; %zu and %zu frames "
                         "do not fit\n",
                         intro, loop);
            return 1;
        }
        return WriteWav(argv[3], 2, kMusicRate, samples) ? 0 : 1;
    }
    if (command == "effect" && argc == 4) {
        rinto::gen::Effect effect;
        if (!rinto::gen::RenderEffect(argv[2], kEffectRate, &effect)) {
            std::fprintf(stderr, "rinto-sound-gen: no effect named %s\n", argv[2]);
            return 1;
        }
        // The effect decides between mono and stereo, so the channel count comes from the result.
        return WriteWav(argv[3], effect.channels, kEffectRate, effect.samples) ? 0 : 1;
    }
    if ((command == "voices" || command == "sysvoices") && argc == 5) {
        Lines lines;
        if (!ReadLines(argv[3], &lines)) return 1;
        const std::filesystem::path dir = argv[4];
        std::error_code code;
        // This overload reports through code instead of throwing. If the directory cannot be made,
        // the first WAV fails to open and the run ends there with a message.
        std::filesystem::create_directories(dir, code);
        if (command == "voices") {
            const auto speaker = kSpeakers.find(argv[2]);
            if (speaker == kSpeakers.end()) {
                std::fprintf(stderr, "rinto-sound-gen: no speaker %s\n", argv[2]);
                return 1;
            }
            int said = 0;
            for (const Lines::Line& line : lines.voices) {
                if (line.speaker != speaker->first) continue;
                if (!SayTo(kCharacters[speaker->second], line.text, dir / (line.name + ".wav"), true))
                    return 1;
                ++said;
            }
            // A speaker without lines is an error, so that a build does not carry on with no
            // voices written.
            if (said == 0) {
                std::fprintf(stderr, "rinto-sound-gen: %s has no lines in %s\n", argv[2], argv[3]);
                return 1;
            }
            return 0;
        }
        size_t character = 0;
        if (std::string(argv[2]) != "0" && !ParseCount(argv[2], &character)) return Usage();
        // The table of characters is indexed below, so the range is checked before anything is
        // spoken.
        if (character >= rinto::kSysVoiceCharacters) {
            std::fprintf(stderr, "rinto-sound-gen: characters are 0 to %d\n", rinto::kSysVoiceCharacters - 1);
            return 1;
        }
        // Each situation must have a text. They are spoken one by one, so the first gap ends the
        // run with the earlier WAVs already written.
        for (int situation = 0; situation < rinto::kSysVoiceSituations; ++situation) {
            const auto text = lines.situations.find(situation);
            if (text == lines.situations.end()) {
                std::fprintf(stderr, "rinto-sound-gen: %s has no line for situation %d\n", argv[3],
                             situation);
                return 1;
            }
            const std::string name = rinto::GetSysVoiceName(situation, static_cast<int>(character));
            if (!SayTo(kCharacters[character], text->second, dir / (name + ".wav"), false)) return 1;
        }
        return 0;
    }
    return Usage();
}
