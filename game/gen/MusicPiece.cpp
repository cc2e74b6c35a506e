#include "MusicPiece.h"

#include <algorithm>
#include <cmath>

#include "Noise.h"
#include "Reverb.h"

namespace rinto::gen {
namespace {

enum Instrument { PAD, BELL, BASS, FLUTE, SHAKER, KICK };

struct Note {
    double beat;   // from the start of its section
    double beats;  // held for
    int key;       // MIDI note number
    Instrument instrument;
    float gain;
    float pan;  // -1 left … 1 right
};

double Frequency(int key) {
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

// One bar each: the chord's three tones and the bass note under it.
struct Chord {
    int tones[3];
    int bass;
};
// F, C/E, Dm, Am/C, Bb, F/A, Gm, C: the bass walks down an octave and the last chord leads home.
const Chord kBody[8] = {{{57, 60, 65}, 41}, {{55, 60, 64}, 40}, {{57, 62, 65}, 38}, {{57, 60, 64}, 36},
                        {{58, 62, 65}, 34}, {{57, 60, 65}, 33}, {{58, 62, 67}, 31}, {{55, 58, 64}, 36}};
const Chord kIntro[2] = {{{58, 62, 65}, 34}, {{55, 60, 64}, 36}};

// The tune over the body: beat, length, key.
const double kMelody[][3] = {
    {0, 1, 77},  {1, 1, 81},  {2, 1, 79},  {3, 1, 77},  {4, 2, 76},    {6, 1, 72},      {7, 1, 74},
    {8, 1, 77},  {9, 1, 74},  {10, 1, 76}, {11, 1, 77}, {12, 3, 76},   {15, 1, 72},     {16, 1, 74},
    {17, 1, 77}, {18, 1, 82}, {19, 1, 81}, {20, 1, 79}, {21, 1, 77},   {22, 2, 81},     {24, 1, 79},
    {25, 1, 77}, {26, 1, 74}, {27, 1, 79}, {28, 2, 76}, {30, 1.5, 79}, {31.5, 0.5, 72},
};

void Section(const Chord* chords, int bars, bool melody, bool intro, std::vector<Note>* notes) {
    const int arpeggio[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& chord = chords[bar];
        const double at = bar * 4.0;
        // The intro swells in; the body holds a steady level.
        const float swell = intro ? 0.45f + 0.55f * static_cast<float>(bar) / static_cast<float>(bars) : 1.0f;
        for (int i = 0; i < 3; ++i)
            notes->push_back({at, 4.0, chord.tones[i], PAD, 0.16f * swell, -0.5f + 0.5f * i});
        for (int step = 0; step < 8; ++step) {
            const float accent = step % 2 == 0 ? 1.0f : 0.75f;
            notes->push_back({at + step * 0.5, 0.5, chord.tones[arpeggio[step]] + 12, BELL,
                              0.15f * accent * swell, step % 2 ? 0.35f : -0.2f});
        }
        if (!intro || bar == bars - 1) {
            notes->push_back({at, 1.8, chord.bass, BASS, 0.5f, 0.0f});
            notes->push_back({at + 2, 1.8, chord.bass + (bar % 2 ? 7 : 12), BASS, 0.4f, 0.0f});
        }
        if (!intro) {
            notes->push_back({at, 0.5, 0, KICK, 0.55f, 0.0f});
            notes->push_back({at + 2.5, 0.5, 0, KICK, 0.35f, 0.0f});
            for (int step = 0; step < 8; ++step)
                notes->push_back({at + step * 0.5, 0.25, 0, SHAKER, step % 2 ? 0.09f : 0.05f, 0.4f});
        }
    }
    if (melody) {
        for (const auto& m : kMelody)
            notes->push_back({m[0], m[1], static_cast<int>(m[2]), FLUTE, 0.22f, 0.1f});
    }
}

// Adds one note at `start` into `out` (interleaved stereo of `frames` frames); with `wrap`, what
// passes the end comes back in at the start, as it will when the loop repeats.
void Play(const Note& note, double framesPerBeat, unsigned rate, size_t start, bool wrap,
          std::vector<float>& out, Noise& noise) {
    const size_t frames = out.size() / 2;
    const double held = note.beats * framesPerBeat / rate;  // seconds
    double release = 0.08, tail = 0;
    switch (note.instrument) {
        case PAD:
            release = 0.9;
            break;
        case BELL:
            tail = 1.6;
            break;
        case BASS:
            release = 0.08;
            break;
        case FLUTE:
            release = 0.12;
            break;
        case SHAKER:
            tail = 0.08;
            break;
        case KICK:
            tail = 0.3;
            break;
    }
    const size_t length = static_cast<size_t>((held + release + tail) * rate);
    const double f = Frequency(note.key);
    const float left = note.gain * std::sqrt(0.5f * (1.0f - note.pan));
    const float right = note.gain * std::sqrt(0.5f * (1.0f + note.pan));
    float highPass = 0;
    for (size_t i = 0; i < length; ++i) {
        size_t at = start + i;
        if (at >= frames) {
            if (!wrap) break;
            at %= frames;
        }
        const double t = static_cast<double>(i) / rate;
        // Attack, hold, release.
        auto shape = [&](double attack) {
            const double rise = std::min(1.0, t / attack);
            return t < held ? rise : rise * std::max(0.0, 1.0 - (t - held) / release);
        };
        double s = 0, l = 1, r = 1;
        switch (note.instrument) {
            case PAD: {
                // Three detuned voices, the outer ones spread left and right.
                const double env = shape(0.35);
                double voices[3] = {0, 0, 0};
                const double detune[3] = {-0.004, 0.0, 0.004};
                static const double weights[7] = {0, 1.0, 0.330, 0.172, 0.109, 0.076, 0.057};  // 1 / k^1.6
                for (int v = 0; v < 3; ++v)
                    for (int k = 1; k <= 6; ++k)
                        voices[v] += std::sin(2 * M_PI * f * (1 + detune[v]) * k * t + v) * weights[k];
                s = env * 0.5;
                l = voices[0] + 0.6 * voices[1];
                r = voices[2] + 0.6 * voices[1];
                break;
            }
            case BELL: {
                const double env = std::min(1.0, t / 0.003) * std::exp(-t / 0.45);
                s = env *
                    std::sin(2 * M_PI * f * t + 1.2 * std::exp(-t / 0.25) * std::sin(2 * M_PI * f * 3.5 * t));
                break;
            }
            case BASS:
                s = shape(0.006) * std::exp(-t / 0.9) *
                    (std::sin(2 * M_PI * f * t) + 0.3 * std::sin(4 * M_PI * f * t));
                break;
            case FLUTE: {
                // Vibrato that comes in as the note is held, and a breath of noise.
                const double vibrato = 0.004 * std::min(1.0, t / 0.4) * std::sin(2 * M_PI * 5.0 * t);
                const double phase = 2 * M_PI * f * t * (1 + vibrato);
                s = shape(0.05) * (std::sin(phase) + 0.22 * std::sin(2 * phase) + 0.08 * std::sin(3 * phase) +
                                   0.03 * noise.Next());
                break;
            }
            case SHAKER: {
                const float white = noise.Next();
                highPass = white - highPass * 0.2f;
                s = std::exp(-t / 0.025) * (white - 0.8 * highPass);
                break;
            }
            case KICK: {
                const double sweep = 50 + 70 * std::exp(-t / 0.03);
                s = std::exp(-t / 0.14) * std::sin(2 * M_PI * sweep * t);
                break;
            }
        }
        out[at * 2] += static_cast<float>(s * l) * left;
        out[at * 2 + 1] += static_cast<float>(s * r) * right;
    }
}

}  // namespace

std::vector<float> MusicPiece::Render(unsigned rate, size_t introFrames, size_t loopFrames) {
    if (rate == 0 || introFrames == 0 || introFrames * 4 != loopFrames) return {};
    const double framesPerBeat = static_cast<double>(loopFrames) / 32;
    Noise noise(96);

    // The body is played twice into a ring: the room's answer and every ringing note then carry
    // over the loop point exactly as they sound in the repeats.
    std::vector<Note> body, intro;
    Section(kBody, 8, true, false, &body);
    Section(kIntro, 2, false, true, &intro);
    std::vector<float> loop(loopFrames * 2, 0.0f);
    for (const Note& note : body)
        Play(note, framesPerBeat, rate, static_cast<size_t>(note.beat * framesPerBeat), true, loop, noise);
    std::vector<float> twice(loop);
    twice.insert(twice.end(), loop.begin(), loop.end());
    Reverb room(rate);
    room.Process(twice, 0.35f);

    // The intro ends where the loop begins; what would ring past it is left to the loop's own
    // carried-over tail of the same chord.
    std::vector<float> start(introFrames * 2, 0.0f);
    for (const Note& note : intro)
        Play(note, framesPerBeat, rate, static_cast<size_t>(note.beat * framesPerBeat), false, start, noise);
    Reverb introRoom(rate);
    introRoom.Process(start, 0.35f);

    std::vector<float> out(start);
    out.insert(out.end(), twice.begin() + static_cast<std::ptrdiff_t>(loop.size()), twice.end());
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::abs(s));
    if (peak > 0)
        for (float& s : out) s *= 0.85f / peak;
    return out;
}

}  // namespace rinto::gen
