#include "MusicPiece.h"

#include <algorithm>
#include <cmath>

#include "Noise.h"
#include "Reverb.h"

namespace rinto::gen {
namespace {

enum Instrument { PAD, BELL, BASS, FLUTE, SHAKER, KICK, PIANO, PLUCK, STRINGS };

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

// The tune over the body: beat, length, key.
struct Tone {
    double beat, beats;
    int key;
};

// What a piece plays: eight bars of body that loop, two of intro leading into them, a tune over
// the body, and how the chords are voiced.
struct Score {
    const Chord* body;   // 8 bars
    const Chord* intro;  // 2 bars
    const Tone* melody;
    size_t melodyNotes;
    Instrument lead;    // plays the tune
    Instrument broken;  // plays the chords broken up
    double brokenStep;  // beats between the broken chord's notes
    float brokenGain;
    float padGain;
    bool drums;
    float room;  // reverb send
};

// 桜坂 (the theme), F major: F, C/E, Dm, Am/C, Bb, F/A, Gm, C; the bass walks down an octave and
// the last chord leads home. Bell arpeggios, a flute, a soft kick and shaker.
const Chord kThemeBody[8] = {{{57, 60, 65}, 41}, {{55, 60, 64}, 40}, {{57, 62, 65}, 38}, {{57, 60, 64}, 36},
                             {{58, 62, 65}, 34}, {{57, 60, 65}, 33}, {{58, 62, 67}, 31}, {{55, 58, 64}, 36}};
const Chord kThemeIntro[2] = {{{58, 62, 65}, 34}, {{55, 60, 64}, 36}};
const Tone kThemeMelody[] = {
    {0, 1, 77},  {1, 1, 81},  {2, 1, 79},  {3, 1, 77},  {4, 2, 76},    {6, 1, 72},      {7, 1, 74},
    {8, 1, 77},  {9, 1, 74},  {10, 1, 76}, {11, 1, 77}, {12, 3, 76},   {15, 1, 72},     {16, 1, 74},
    {17, 1, 77}, {18, 1, 82}, {19, 1, 81}, {20, 1, 79}, {21, 1, 77},   {22, 2, 81},     {24, 1, 79},
    {25, 1, 77}, {26, 1, 74}, {27, 1, 79}, {28, 2, 76}, {30, 1.5, 79}, {31.5, 0.5, 72},
};
const Score kTheme = {kThemeBody, kThemeIntro, kThemeMelody, std::size(kThemeMelody), FLUTE, BELL, 0.5, 0.15f,
                      0.16f,      true,        0.35f};

// 雨のあと (the rain), A minor and slow: Am, F, C, G/B, Am, Dm, Fmaj7, E, which turns back to Am.
// A lone piano over a quiet pad and a low bass, no drums, a wetter room.
const Chord kRainBody[8] = {{{57, 60, 64}, 45}, {{57, 60, 65}, 41}, {{55, 60, 64}, 48}, {{55, 59, 62}, 47},
                            {{57, 60, 64}, 45}, {{57, 62, 65}, 38}, {{57, 60, 64}, 41}, {{56, 59, 64}, 40}};
const Chord kRainIntro[2] = {{{57, 60, 64}, 41}, {{56, 59, 64}, 40}};
const Tone kRainMelody[] = {
    {0, 2, 76},  {2, 1, 72},  {3, 1, 74},  {4, 3, 76},  {7, 1, 69},  {8, 2, 67},  {10, 1, 72},
    {11, 1, 76}, {12, 4, 74}, {16, 1, 76}, {17, 2, 81}, {19, 1, 79}, {20, 2, 77}, {22, 1, 76},
    {23, 1, 74}, {24, 2, 72}, {26, 1, 71}, {27, 1, 69}, {28, 3, 68}, {31, 1, 71},
};
const Score kRain = {kRainBody, kRainIntro, kRainMelody, std::size(kRainMelody), PIANO, PIANO, 1.0, 0.09f,
                     0.10f,     false,      0.5f};

// 放課後の美術室 (the art room), C major and calm: C, Am, F, G, Em, F, Dm, G. A piano tune over a
// plucked guitar's broken chords.
const Chord kRoomBody[8] = {{{60, 64, 67}, 48}, {{57, 60, 64}, 45}, {{57, 60, 65}, 41}, {{55, 59, 62}, 43},
                            {{55, 59, 64}, 40}, {{57, 60, 65}, 41}, {{57, 62, 65}, 38}, {{55, 59, 62}, 43}};
const Chord kRoomIntro[2] = {{{57, 60, 65}, 41}, {{55, 59, 62}, 43}};
const Tone kRoomMelody[] = {
    {0, 1.5, 76},  {1.5, 0.5, 74},  {2, 2, 72},  {4, 1, 72},  {5, 1, 74},  {6, 2, 76},
    {8, 1.5, 77},  {9.5, 0.5, 76},  {10, 1, 74}, {11, 1, 72}, {12, 3, 74}, {15, 1, 71},
    {16, 1.5, 71}, {17.5, 0.5, 72}, {18, 2, 76}, {20, 1, 77}, {21, 1, 81}, {22, 2, 79},
    {24, 1, 77},   {25, 1, 76},     {26, 1, 74}, {27, 1, 72}, {28, 3, 74}, {31, 1, 71},
};
const Score kRoom = {kRoomBody, kRoomIntro, kRoomMelody, std::size(kRoomMelody), PIANO, PLUCK, 0.5, 0.12f,
                     0.08f,     false,      0.3f};

// 夕暮れの丘 (the hills at dusk), D major, warm and a little wistful: D, A/C#, Bm, F#m/A, G, D/F#,
// Em, A. A flute over a piano's quarter notes.
const Chord kHillsBody[8] = {{{57, 62, 66}, 38}, {{57, 61, 64}, 37}, {{59, 62, 66}, 35}, {{57, 61, 66}, 33},
                             {{59, 62, 67}, 31}, {{57, 62, 66}, 30}, {{59, 64, 67}, 40}, {{57, 61, 64}, 33}};
const Chord kHillsIntro[2] = {{{59, 62, 67}, 31}, {{57, 61, 64}, 33}};
const Tone kHillsMelody[] = {
    {0, 2, 78},  {2, 1, 76},  {3, 1, 74},  {4, 3, 76},  {7, 1, 69},  {8, 1, 71},  {9, 1, 74},
    {10, 2, 78}, {12, 3, 76}, {15, 1, 73}, {16, 1, 74}, {17, 1, 76}, {18, 2, 79}, {20, 1, 78},
    {21, 1, 76}, {22, 2, 74}, {24, 1, 71}, {25, 1, 74}, {26, 2, 79}, {28, 3, 76}, {31, 1, 73},
};
const Score kHills = {kHillsBody, kHillsIntro, kHillsMelody, std::size(kHillsMelody), FLUTE, PIANO, 1.0, 0.1f,
                      0.12f,      false,       0.45f};

// 一本桜 (the lone cherry), E minor at night: Em, C, Am, B, Em, G, Am, B7. Bowed strings over a
// bell's quiet eighths, in a wide room.
const Chord kCherryBody[8] = {{{55, 59, 64}, 40}, {{55, 60, 64}, 36}, {{57, 60, 64}, 45}, {{54, 59, 63}, 47},
                              {{55, 59, 64}, 40}, {{55, 59, 62}, 43}, {{57, 60, 64}, 45}, {{54, 57, 63}, 47}};
const Chord kCherryIntro[2] = {{{57, 60, 64}, 45}, {{54, 59, 63}, 47}};
const Tone kCherryMelody[] = {
    {0, 2, 79},  {2, 2, 76},  {4, 3, 72},  {7, 1, 74},  {8, 2, 76},  {10, 2, 72}, {12, 4, 71}, {16, 2, 79},
    {18, 1, 78}, {19, 1, 76}, {20, 3, 74}, {23, 1, 72}, {24, 2, 72}, {26, 2, 69}, {28, 3, 71}, {31, 1, 75},
};
const Score kCherry = {kCherryBody, kCherryIntro, kCherryMelody, std::size(kCherryMelody),
                       STRINGS,     BELL,         0.5,           0.07f,
                       0.1f,        false,        0.6f};

// 約束 (the promise), B-flat major and tender: Bb, F/A, Gm, Dm/F, Eb, Bb/D, Cm, F. Strings over a
// piano's broken eighths.
const Chord kPromiseBody[8] = {{{58, 62, 65}, 34}, {{57, 60, 65}, 33}, {{58, 62, 67}, 31},
                               {{57, 62, 65}, 29}, {{58, 63, 67}, 39}, {{58, 62, 65}, 38},
                               {{58, 63, 67}, 36}, {{57, 60, 65}, 41}};
const Chord kPromiseIntro[2] = {{{58, 63, 67}, 39}, {{57, 60, 65}, 41}};
const Tone kPromiseMelody[] = {
    {0, 3, 74},  {3, 1, 72},  {4, 2, 72},  {6, 2, 77},  {8, 3, 74},  {11, 1, 70}, {12, 4, 69}, {16, 2, 70},
    {18, 2, 75}, {20, 2, 74}, {22, 2, 70}, {24, 2, 72}, {26, 1, 74}, {27, 1, 75}, {28, 4, 72},
};
const Score kPromise = {
    kPromiseBody, kPromiseIntro, kPromiseMelody, std::size(kPromiseMelody), STRINGS, PIANO, 0.5, 0.08f, 0.1f,
    false,        0.5f};

// 散りゆく花 (falling petals), D minor, slow and sad: Dm, Bb, Gm, A, Dm, Gm/Bb, Gm, A7. A high
// piano alone but for a bell on every other beat.
const Chord kPetalsBody[8] = {{{57, 62, 65}, 38}, {{58, 62, 65}, 34}, {{58, 62, 67}, 43}, {{57, 61, 64}, 45},
                              {{57, 62, 65}, 38}, {{58, 62, 67}, 34}, {{58, 62, 67}, 31}, {{55, 61, 64}, 33}};
const Chord kPetalsIntro[2] = {{{58, 62, 67}, 31}, {{57, 61, 64}, 33}};
const Tone kPetalsMelody[] = {
    {0, 2, 77},  {2, 1, 76},  {3, 1, 74},  {4, 3, 74},  {7, 1, 70},  {8, 2, 74},  {10, 1, 72},
    {11, 1, 70}, {12, 4, 69}, {16, 2, 81}, {18, 1, 79}, {19, 1, 77}, {20, 3, 77}, {23, 1, 74},
    {24, 2, 79}, {26, 1, 77}, {27, 1, 76}, {28, 3, 73}, {31, 1, 76},
};
const Score kPetals = {kPetalsBody, kPetalsIntro, kPetalsMelody, std::size(kPetalsMelody),
                       PIANO,       BELL,         2.0,           0.06f,
                       0.09f,       false,        0.6f};

// 春の風 (the spring wind), G major and bright: G, D, Em, C, G/B, Am, C, D. A quick flute over
// plucked eighths and the drums.
const Chord kWindBody[8] = {{{59, 62, 67}, 43}, {{57, 62, 66}, 38}, {{59, 64, 67}, 40}, {{60, 64, 67}, 36},
                            {{59, 62, 67}, 35}, {{57, 60, 64}, 33}, {{60, 64, 67}, 36}, {{57, 62, 66}, 38}};
const Chord kWindIntro[2] = {{{60, 64, 67}, 36}, {{57, 62, 66}, 38}};
const Tone kWindMelody[] = {
    {0, 1, 79},  {1, 1, 81},  {2, 1, 83},  {3, 1, 86},  {4, 2, 86},  {6, 1, 83},  {7, 1, 81},
    {8, 1, 83},  {9, 1, 79},  {10, 2, 79}, {12, 1, 76}, {13, 1, 79}, {14, 2, 84}, {16, 1, 83},
    {17, 1, 81}, {18, 1, 79}, {19, 1, 83}, {20, 2, 81}, {22, 1, 79}, {23, 1, 76}, {24, 1, 76},
    {25, 1, 79}, {26, 1, 84}, {27, 1, 83}, {28, 2, 81}, {30, 1, 78}, {31, 1, 81},
};
const Score kWind = {kWindBody, kWindIntro, kWindMelody, std::size(kWindMelody), FLUTE, PLUCK, 0.5, 0.13f,
                     0.1f,      true,       0.25f};

// 月あかり (moonlight), A major and hushed: A, F#m, D, E, C#m, F#m, Bm, E. A bell tune over a
// piano's slow quarters.
const Chord kMoonBody[8] = {{{57, 61, 64}, 45}, {{57, 61, 66}, 42}, {{57, 62, 66}, 38}, {{56, 59, 64}, 40},
                            {{56, 61, 64}, 37}, {{57, 61, 66}, 42}, {{59, 62, 66}, 35}, {{56, 59, 64}, 40}};
const Chord kMoonIntro[2] = {{{57, 62, 66}, 38}, {{56, 59, 64}, 40}};
const Tone kMoonMelody[] = {
    {0, 2, 85},  {2, 2, 81},  {4, 2, 81},  {6, 2, 78},  {8, 3, 81},  {11, 1, 83}, {12, 4, 83}, {16, 2, 80},
    {18, 2, 85}, {20, 2, 85}, {22, 1, 83}, {23, 1, 81}, {24, 2, 83}, {26, 2, 81}, {28, 3, 80}, {31, 1, 83},
};
const Score kMoon = {kMoonBody, kMoonIntro, kMoonMelody, std::size(kMoonMelody), BELL, PIANO, 1.0, 0.07f,
                     0.11f,     false,      0.55f};

// スケッチブック (the sketchbook), E-flat major, light but wistful: Eb, Bb/D, Cm, Gm/Bb, Ab, Eb/G,
// Fm, Bb. A piano tune over plucked eighths.
const Chord kSketchBody[8] = {{{55, 58, 63}, 39}, {{58, 62, 65}, 38}, {{55, 60, 63}, 36}, {{55, 58, 62}, 34},
                              {{56, 60, 63}, 32}, {{55, 58, 63}, 31}, {{56, 60, 65}, 29}, {{58, 62, 65}, 34}};
const Chord kSketchIntro[2] = {{{56, 60, 63}, 32}, {{58, 62, 65}, 34}};
const Tone kSketchMelody[] = {
    {0, 1, 79},  {1, 1, 77},  {2, 1, 75},  {3, 1, 77},  {4, 2, 74},  {6, 2, 70},  {8, 1, 72},  {9, 1, 74},
    {10, 1, 75}, {11, 1, 79}, {12, 3, 74}, {15, 1, 70}, {16, 1, 72}, {17, 1, 75}, {18, 2, 80}, {20, 1, 79},
    {21, 1, 77}, {22, 2, 75}, {24, 1, 77}, {25, 1, 80}, {26, 1, 79}, {27, 1, 77}, {28, 3, 74}, {31, 1, 77},
};
const Score kSketch = {kSketchBody, kSketchIntro, kSketchMelody, std::size(kSketchMelody),
                       PIANO,       PLUCK,        0.5,           0.1f,
                       0.08f,       false,        0.35f};

// また、春に (until the spring), E major, the ending: E, B/D#, C#m, G#m/B, A, E/G#, F#m, B. Strings
// over a piano's broken eighths and the soft drums.
const Chord kEndingBody[8] = {{{56, 59, 64}, 40}, {{54, 59, 63}, 39}, {{56, 61, 64}, 37}, {{56, 59, 63}, 35},
                              {{57, 61, 64}, 33}, {{56, 59, 64}, 32}, {{57, 61, 66}, 42}, {{54, 59, 63}, 47}};
const Chord kEndingIntro[2] = {{{57, 61, 64}, 33}, {{54, 59, 63}, 47}};
const Tone kEndingMelody[] = {
    {0, 2, 80},  {2, 1, 78},  {3, 1, 76},  {4, 2, 78},  {6, 2, 71},  {8, 2, 73},  {10, 1, 76},
    {11, 1, 80}, {12, 4, 78}, {16, 2, 81}, {18, 1, 80}, {19, 1, 78}, {20, 2, 76}, {22, 2, 80},
    {24, 1, 78}, {25, 1, 76}, {26, 1, 73}, {27, 1, 78}, {28, 3, 75}, {31, 1, 78},
};
const Score kEnding = {kEndingBody, kEndingIntro, kEndingMelody, std::size(kEndingMelody),
                       STRINGS,     PIANO,        0.5,           0.08f,
                       0.11f,       true,         0.45f};

// 胸さわぎ (unease), C minor, the news: Cm, Ab, Fm, G, Cm, Ab, Db, G7. Low strings over a
// plucked sixteenth-note ostinato and the drums, in a dry room.
const Chord kUnrestBody[8] = {{{55, 60, 63}, 36}, {{56, 60, 63}, 32}, {{56, 60, 65}, 29}, {{55, 59, 62}, 31},
                              {{55, 60, 63}, 36}, {{56, 60, 63}, 32}, {{56, 61, 65}, 37}, {{53, 59, 62}, 31}};
const Chord kUnrestIntro[2] = {{{56, 60, 65}, 29}, {{55, 59, 62}, 31}};
const Tone kUnrestMelody[] = {
    {0, 2, 72},  {2, 1, 71},  {3, 1, 72},  {4, 3, 75},  {7, 1, 74},  {8, 2, 72},
    {10, 2, 68}, {12, 4, 67}, {16, 2, 72}, {18, 1, 74}, {19, 1, 75}, {20, 3, 77},
    {23, 1, 75}, {24, 2, 73}, {26, 2, 72}, {28, 3, 71}, {31, 1, 74},
};
const Score kUnrest = {kUnrestBody, kUnrestIntro, kUnrestMelody, std::size(kUnrestMelody),
                       STRINGS,     PLUCK,        0.25,          0.09f,
                       0.07f,       true,         0.2f};

// The pieces by the names the build asks for.
const struct {
    const char* name;
    const Score* score;
} kPieces[] = {{"theme", &kTheme},   {"rain", &kRain},       {"room", &kRoom},     {"hills", &kHills},
               {"cherry", &kCherry}, {"promise", &kPromise}, {"petals", &kPetals}, {"wind", &kWind},
               {"moon", &kMoon},     {"sketch", &kSketch},   {"ending", &kEnding}, {"unrest", &kUnrest}};

float LeadGain(Instrument lead) {
    switch (lead) {
        case PIANO:
            return 0.3f;
        case STRINGS:
            return 0.2f;
        case BELL:
            return 0.26f;
        default:
            return 0.22f;
    }
}

void Section(const Score& score, const Chord* chords, int bars, bool melody, bool intro,
             std::vector<Note>* notes) {
    const int arpeggio[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    const int steps = static_cast<int>(4.0 / score.brokenStep);
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& chord = chords[bar];
        const double at = bar * 4.0;
        // The intro swells in; the body holds a steady level.
        const float swell = intro ? 0.45f + 0.55f * static_cast<float>(bar) / static_cast<float>(bars) : 1.0f;
        for (int i = 0; i < 3; ++i)
            notes->push_back({at, 4.0, chord.tones[i], PAD, score.padGain * swell, -0.5f + 0.5f * i});
        for (int step = 0; step < steps; ++step) {
            const float accent = step % 2 == 0 ? 1.0f : 0.75f;
            notes->push_back({at + step * score.brokenStep, score.brokenStep,
                              chord.tones[arpeggio[step % 8]] + 12, score.broken,
                              score.brokenGain * accent * swell, step % 2 ? 0.35f : -0.2f});
        }
        if (!intro || bar == bars - 1) {
            notes->push_back({at, 1.8, chord.bass, BASS, 0.5f, 0.0f});
            notes->push_back({at + 2, 1.8, chord.bass + (bar % 2 ? 7 : 12), BASS, 0.4f, 0.0f});
        }
        if (!intro && score.drums) {
            notes->push_back({at, 0.5, 0, KICK, 0.55f, 0.0f});
            notes->push_back({at + 2.5, 0.5, 0, KICK, 0.35f, 0.0f});
            for (int step = 0; step < 8; ++step)
                notes->push_back({at + step * 0.5, 0.25, 0, SHAKER, step % 2 ? 0.09f : 0.05f, 0.4f});
        }
    }
    if (melody) {
        for (size_t i = 0; i < score.melodyNotes; ++i) {
            const Tone& m = score.melody[i];
            notes->push_back({m.beat, m.beats, m.key, score.lead, LeadGain(score.lead), 0.1f});
        }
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
        case PIANO:
            release = 0.3;
            tail = 1.2;
            break;
        case PLUCK:
            tail = 0.9;
            break;
        case STRINGS:
            release = 0.5;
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
            case PIANO: {
                // A struck string: bright partials that die faster than the fundamental, a
                // slight stretch of the upper ones, damped when the key is let go.
                const double damper = t < held ? 1.0 : std::exp(-(t - held) / 0.25);
                double tone = 0;
                for (int k = 1; k <= 6; ++k) {
                    const double partial = f * k * (1 + 0.0004 * k * k);
                    tone += std::exp(-t * (0.9 + 0.8 * k)) / k * std::sin(2 * M_PI * partial * t);
                }
                s = std::min(1.0, t / 0.002) * damper * tone;
                break;
            }
            case PLUCK: {
                // A nylon string: a bright pluck whose upper partials fade first.
                double tone = 0;
                for (int k = 1; k <= 5; ++k)
                    tone += std::exp(-t * (2.5 + 3.0 * k)) / k * std::sin(2 * M_PI * f * k * t);
                s = std::min(1.0, t / 0.001) * tone;
                break;
            }
            case STRINGS: {
                // A bowed section: a slow swell, odd and even partials falling off gently, and a
                // vibrato that comes in late.
                const double vibrato = 0.005 * std::min(1.0, t / 0.6) * std::sin(2 * M_PI * 5.5 * t);
                const double phase = 2 * M_PI * f * t * (1 + vibrato);
                double tone = 0;
                for (int k = 1; k <= 5; ++k) tone += std::sin(k * phase) / (k * k * 0.6 + 0.4);
                s = shape(0.18) * 0.7 * tone;
                break;
            }
        }
        out[at * 2] += static_cast<float>(s * l) * left;
        out[at * 2 + 1] += static_cast<float>(s * r) * right;
    }
}

std::vector<float> RenderScore(const Score& score, unsigned rate, size_t introFrames, size_t loopFrames) {
    if (rate == 0 || introFrames == 0 || introFrames * 4 != loopFrames) return {};
    const double framesPerBeat = static_cast<double>(loopFrames) / 32;
    Noise noise(96);

    // The body is played twice into a ring: the room's answer and every ringing note then carry
    // over the loop point exactly as they sound in the repeats.
    std::vector<Note> body, intro;
    Section(score, score.body, 8, true, false, &body);
    Section(score, score.intro, 2, false, true, &intro);
    std::vector<float> loop(loopFrames * 2, 0.0f);
    for (const Note& note : body)
        Play(note, framesPerBeat, rate, static_cast<size_t>(note.beat * framesPerBeat), true, loop, noise);
    std::vector<float> twice(loop);
    twice.insert(twice.end(), loop.begin(), loop.end());
    Reverb room(rate);
    room.Process(twice, score.room);

    // The intro ends where the loop begins; what would ring past it is left to the loop's own
    // carried-over tail of the same chord.
    std::vector<float> start(introFrames * 2, 0.0f);
    for (const Note& note : intro)
        Play(note, framesPerBeat, rate, static_cast<size_t>(note.beat * framesPerBeat), false, start, noise);
    Reverb introRoom(rate);
    introRoom.Process(start, score.room);

    std::vector<float> out(start);
    out.insert(out.end(), twice.begin() + static_cast<std::ptrdiff_t>(loop.size()), twice.end());
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::abs(s));
    if (peak > 0)
        for (float& s : out) s *= 0.85f / peak;
    return out;
}

}  // namespace

std::vector<float> MusicPiece::Render(unsigned rate, size_t introFrames, size_t loopFrames) {
    return RenderScore(kTheme, rate, introFrames, loopFrames);
}

bool MusicPiece::IsPiece(const std::string& name) {
    for (const auto& piece : kPieces)
        if (name == piece.name) return true;
    return false;
}

std::vector<float> MusicPiece::RenderPiece(const std::string& name, unsigned rate, size_t introFrames,
                                           size_t loopFrames) {
    for (const auto& piece : kPieces)
        if (name == piece.name) return RenderScore(*piece.score, rate, introFrames, loopFrames);
    return {};
}

}  // namespace rinto::gen
