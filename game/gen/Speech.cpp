/*
 * Turns romanised Japanese into mono samples and the times of its syllables and pauses. Parse cuts
 * the text into moras and pauses; Say lays these out in time, gives each phrase its pitch and
 * writes per-sample targets into a Track. The render loop smooths the targets and drives a pulse
 * and noise source through three resonators in series, with the hiss added beside them. Gains are
 * then measured on the finished samples, so they have to come last. Random choices draw in turn
 * from one generator, so an added or moved draw changes everything after it.
 */
#include "Speech.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "Noise.h"
#include "Resonator.h"

namespace rinto::gen {
namespace {

// Say switches on this twice: for the length of the consonant and for the sources that sound
// during it.
enum Manner { NONE, PLOSIVE, FRICATIVE, AFFRICATE, NASAL, GLIDE, FLAP };

struct Consonant {
    const char* spelling;
    Manner manner;
    // Lets the voice sound under plosives, affricates and fricatives with a noise band. Nasals,
    // glides and flaps get their voice without looking at it.
    bool voiced;
    float noiseHz;      // centre of the frication band; 0 = breath through the formants (h)
    float formants[3];  // where a voiced consonant holds the vocal tract; 0 = the vowel's
};

// Longer spellings first, so that "sh" is not read as "s" + "h".
const Consonant kConsonants[] = {
    {"ky", PLOSIVE, false, 3000, {280, 2200, 3000}}, {"gy", PLOSIVE, true, 2800, {280, 2200, 3000}},
    {"sh", FRICATIVE, false, 3800, {0, 0, 0}},       {"ch", AFFRICATE, false, 3900, {0, 0, 0}},
    {"ts", AFFRICATE, false, 6000, {0, 0, 0}},       {"ny", NASAL, true, 0, {260, 2000, 2800}},
    {"hy", FRICATIVE, false, 3400, {0, 0, 0}},       {"my", NASAL, true, 0, {250, 1800, 2600}},
    {"ry", FLAP, true, 0, {300, 2000, 2800}},        {"by", PLOSIVE, true, 1000, {280, 2100, 2900}},
    {"py", PLOSIVE, false, 1000, {280, 2100, 2900}}, {"k", PLOSIVE, false, 2200, {0, 0, 0}},
    {"g", PLOSIVE, true, 2000, {0, 0, 0}},           {"s", FRICATIVE, false, 6500, {0, 0, 0}},
    {"z", FRICATIVE, true, 6000, {0, 0, 0}},         {"j", AFFRICATE, true, 3600, {0, 0, 0}},
    {"t", PLOSIVE, false, 4000, {0, 0, 0}},          {"d", PLOSIVE, true, 3600, {0, 0, 0}},
    {"n", NASAL, true, 0, {250, 1600, 2600}},        {"h", FRICATIVE, false, 0, {0, 0, 0}},
    {"f", FRICATIVE, false, 1500, {0, 0, 0}},        {"m", NASAL, true, 0, {250, 1100, 2300}},
    {"y", GLIDE, true, 0, {280, 2200, 3000}},        {"r", FLAP, true, 0, {350, 1400, 2400}},
    {"w", GLIDE, true, 0, {320, 750, 2300}},         {"b", PLOSIVE, true, 900, {0, 0, 0}},
    {"p", PLOSIVE, false, 900, {0, 0, 0}},           {"v", PLOSIVE, true, 900, {0, 0, 0}},
};

// A man's formants of the five vowels and of the moraic n; the speaker scales them.
struct Vowel {
    // The capital N cannot clash with a typed letter, because Parse lowers the whole text first.
    char letter;
    float formants[3];
    float bandwidths[3];
};
const Vowel kVowels[] = {
    {'a', {800, 1200, 2500}, {80, 90, 120}},  {'i', {300, 2250, 3000}, {50, 100, 150}},
    {'u', {350, 1350, 2300}, {60, 100, 130}}, {'e', {500, 1900, 2550}, {60, 100, 130}},
    {'o', {500, 850, 2450}, {70, 80, 120}},   {'N', {280, 1500, 2500}, {120, 200, 250}},
};

// The pointer leads into the static table, so units may keep it. An unknown letter gives null,
// which in a Unit would mean a pause.
const Vowel* FindVowel(char letter) {
    for (const Vowel& vowel : kVowels)
        if (vowel.letter == letter) return &vowel;
    return nullptr;
}

struct Unit {
    // Null for a bare vowel, a long mark and the moraic n.
    const Consonant* onset = nullptr;
    const Vowel* vowel = nullptr;  // null for a pause
    bool geminate = false;         // a held closure before the onset (small tsu)
    float pauseSeconds = 0;
    bool question = false;
    std::string text;
};

bool IsVowel(char c) {
    // strchr also finds the terminating zero of its string, so '\0' has to be ruled out
    // separately.
    return std::strchr("aiueo", c) != nullptr && c != '\0';
}

// Appends to *units, which should come in empty, since the marks and the long mark look back at
// its last entry. On failure *error is set and *units may hold the part already read.
bool Parse(const std::string& source, std::vector<Unit>* units, std::string* error) {
    std::string text;
    // tolower is undefined for negative values, which bytes outside ASCII can be where char is
    // signed.
    for (char c : source) text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t i = 0;
    bool geminate = false;
    // Captures i by reference, so the message names the column reached at the time of the call,
    // counted from 1.
    auto fail = [&](const char* what) {
        *error = std::string(what) + " at column " + std::to_string(i + 1) + " of \"" + source + "\"";
        return false;
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ') {
            ++i;
            continue;
        }
        if (c == ',' || c == '.' || c == '!' || c == '?') {
            if (geminate) return fail("a doubled consonant before a pause");
            // The first mark after a mora opens a pause, and further marks only lengthen it: ",."
            // goes from 0.30 to 0.50 s. Marks before any mora are dropped.
            if (!units->empty() && units->back().vowel) {
                Unit pause;
                pause.pauseSeconds = c == ',' ? 0.30f : 0.50f;
                // Has to precede the push, after which back() would be the pause and not the mora
                // that asks.
                units->back().question = c == '?';
                units->push_back(pause);
            } else if (!units->empty()) {
                units->back().pauseSeconds = std::max(units->back().pauseSeconds, c == ',' ? 0.30f : 0.50f);
            }
            ++i;
            continue;
        }
        if (c == '-') {
            // A long mark becomes a mora of its own with the same vowel, so "a-" lasts about twice
            // as long as "a". After a moraic n it lengthens the n.
            if (units->empty() || !units->back().vowel) return fail("a long mark without a vowel before it");
            Unit longer;
            longer.vowel = units->back().vowel;
            longer.text = "-";
            units->push_back(longer);
            ++i;
            continue;
        }
        // The moraic n: an n not followed by a vowel or y ("n'" separates it explicitly).
        if (c == 'n' && (i + 1 >= text.size() || (!IsVowel(text[i + 1]) && text[i + 1] != 'y'))) {
            if (geminate) return fail("a doubled consonant before n");
            Unit n;
            n.vowel = FindVowel('N');
            n.text = "n";
            units->push_back(n);
            // The apostrophe is consumed with the n: "kin'en" reads as ki, n, e, n.
            i += (i + 1 < text.size() && text[i + 1] == '\'') ? 2 : 1;
            continue;
        }
        Unit mora;
        // The flag moves from the loop into this mora. If the consonant turns out to be doubled,
        // the mora is thrown away and the flag is set again for the next round.
        mora.geminate = geminate;
        geminate = false;
        if (!IsVowel(c)) {
            for (const Consonant& consonant : kConsonants) {
                const size_t length = std::strlen(consonant.spelling);
                // compare stops at the end of the text, so a two-letter spelling neither matches
                // nor reads past a lone last letter.
                if (text.compare(i, length, consonant.spelling) == 0) {
                    mora.onset = &consonant;
                    break;
                }
            }
            if (!mora.onset) return fail("a letter that is not romanised Japanese");
            const size_t length = std::strlen(mora.onset->spelling);
            // A doubled consonant is the small tsu: a held closure, then the consonant.
            if (i + length < text.size() && text[i + length] == c && c != 'n' && length == 1) {
                geminate = true;
                // Steps over one letter only. In "kitte" the first t sets the flag, and the next
                // round reads "te" as a mora with a closure before it.
                ++i;
                continue;
            }
            // The closure before ch is written with a t, as in "matcha", so the two letters differ
            // and the test above misses it.
            if (c == 't' && i + 2 < text.size() && text[i + 1] == 'c' && text[i + 2] == 'h') {
                geminate = true;
                ++i;
                continue;
            }
            i += length;
        }
        // A consonant must be followed directly by its vowel. i already stands behind the
        // consonant, so the message points to where the vowel was due.
        if (i >= text.size() || !IsVowel(text[i])) return fail("a consonant without its vowel");
        mora.vowel = FindVowel(text[i]);
        // i is at the vowel, so the slice reaches back over the onset: for "sha" it starts two
        // letters earlier and takes three. The extra letter of a doubled consonant is left out.
        mora.text = text.substr(i - (mora.onset ? std::strlen(mora.onset->spelling) : 0),
                                (mora.onset ? std::strlen(mora.onset->spelling) : 0) + 1);
        units->push_back(mora);
        ++i;
    }
    if (geminate) return fail("a doubled consonant at the end");
    // A text of blanks and marks alone is refused, so Say can count on at least one mora.
    bool any = false;
    for (const Unit& unit : *units) any = any || unit.vowel;
    if (!any) {
        *error = "\"" + source + "\" has nothing to say";
        return false;
    }
    return true;
}

// Per-sample targets; the renderer smooths them.
struct Track {
    // All of these have one entry per output sample. Zero means silence for the three sources, and
    // for noiseHz that there is no hiss.
    std::vector<float> voice, frication, aspiration, pitch, formants[3], bandwidths[3], noiseHz;

    void Resize(size_t n) {
        for (std::vector<float>* v : {&voice, &frication, &aspiration, &pitch, &noiseHz}) v->resize(n, 0.0f);
        for (int f = 0; f < 3; ++f) {
            formants[f].resize(n, 0.0f);
            bandwidths[f].resize(n, 0.0f);
        }
    }
};

}  // namespace

Speech::Speech(const Speaker& speaker, unsigned rate) : speaker_(speaker), rate_(rate) {}

// Replaces *samples and *marks on success; if the text does not parse, only *error is written.
// peak is roughly the level that each vowel's loudest sample reaches; a moraic n gets 0.45 of it,
// so about 0.405 for 0.9.
bool Speech::Say(const std::string& text, float peak, std::vector<float>* samples,
                 std::vector<SpeechMark>* marks, std::string* error) const {
    std::vector<Unit> units;
    if (!Parse(text, &units, error)) return false;

    const double rate = rate_;
    const double mora = speaker_.moraSeconds;
    const double leadSeconds = 0.15, tailSeconds = 0.35;
    // Seeded from the speaker and the length of the text, not its letters, so two texts of equal
    // length start from the same seed.
    Noise random(speaker_.seed ^ static_cast<uint32_t>(text.size() * 2654435761u));

    // Lay the units out in time.
    struct Placed {
        // Points into units, which must not grow or move while placed is in use.
        const Unit* unit;
        double start, onsetStart, consonantEnd, end;  // a held closure lies between start and onsetStart
        float pitch;
    };
    std::vector<Placed> placed;
    double t = leadSeconds;
    size_t phraseStart = 0;
    // Sets the pitch of the moras from phraseStart up to end and starts the next phrase there. It
    // runs at each pause and once more after the loop, for a last phrase that no mark closes.
    auto closePhrase = [&](size_t end) {
        // Tokyo-like intonation: the first mora low, then high until a nucleus, then falling.
        const size_t count = end - phraseStart;
        if (count == 0) return;
        // For four moras and a draw of 0 the nucleus is 1 + 2 = 3. With 250 Hz and a range of
        // 1.30, high is 1.18, and the moras get about 230, 286, 277 and 205 Hz, the slow fall
        // included.
        const size_t nucleus =
            1 + static_cast<size_t>((random.Next() * 0.5f + 0.5f) * static_cast<float>(count));
        const float high = 1.0f + (speaker_.pitchRange - 1.0f) * 0.6f;
        for (size_t k = 0; k < count; ++k) {
            const float fall = 1.0f - 0.12f * static_cast<float>(k) / static_cast<float>(count);
            float level = (k == 0 && count > 1) ? 0.92f : (k < nucleus ? high : 0.9f);
            // A question overrides the contour on its last mora alone: with a range of 1.30 the
            // level is 1.365, above anything else in the phrase.
            if (placed[phraseStart + k].unit->question && k + 1 == count) level = speaker_.pitchRange * 1.05f;
            placed[phraseStart + k].pitch = speaker_.pitchHz * level * fall;
        }
        phraseStart = end;
    };
    for (const Unit& unit : units) {
        if (!unit.vowel) {
            // The pause itself is not placed. It remains as a gap between one mora's end and the
            // next one's start, which later steps use to detect it.
            closePhrase(placed.size());
            t += unit.pauseSeconds;
            continue;
        }
        // The held closure comes on top of the mora's length, so a doubled consonant delays
        // everything after it by 70 ms.
        const double closure = unit.geminate ? 0.07 : 0.0;
        double consonant = 0;
        if (unit.onset) {
            switch (unit.onset->manner) {
                case PLOSIVE:
                    consonant = 0.060;
                    break;
                case FRICATIVE:
                    consonant = 0.080;
                    break;
                case AFFRICATE:
                    consonant = 0.075;
                    break;
                case NASAL:
                    consonant = 0.055;
                    break;
                case GLIDE:
                    consonant = 0.045;
                    break;
                case FLAP:
                    consonant = 0.025;
                    break;
                case NONE:
                    break;
            }
        }
        const double length =
            (unit.vowel->letter == 'N' ? 0.85 : 1.0) * mora * (0.92 + 0.16 * (random.Next() * 0.5 + 0.5));
        // The vowel keeps at least 60 ms. A fricative in a 0.125 s mora needs 0.080 + 0.06 = 0.14
        // s, so the mora is stretched to that.
        const double end = t + closure + std::max(length, consonant + 0.06);
        // The pitch is a placeholder until closePhrase knows how long the phrase is.
        placed.push_back({&unit, t, t + closure, t + closure + consonant, end, speaker_.pitchHz});
        t = end;
    }
    closePhrase(placed.size());
    const double totalSeconds = t + tailSeconds;
    const size_t total = static_cast<size_t>(totalSeconds * rate);

    // Targets, sample by sample.
    Track track;
    track.Resize(total);
    const float scale = speaker_.formantScale;
    std::fill(track.pitch.begin(), track.pitch.end(), speaker_.pitchHz);
    // Pauses and closures write no formants of their own, so the filters rest on this vowel there
    // instead of on zero.
    const Vowel* neutral = FindVowel('e');
    for (int f = 0; f < 3; ++f) {
        std::fill(track.formants[f].begin(), track.formants[f].end(), neutral->formants[f] * scale);
        std::fill(track.bandwidths[f].begin(), track.bandwidths[f].end(), neutral->bandwidths[f]);
    }
    // Turns a time or a duration into samples, rounding down. The limit lets the result serve as a
    // loop bound over the tracks.
    auto index = [&](double seconds) { return std::min(total, static_cast<size_t>(seconds * rate)); };
    for (size_t p = 0; p < placed.size(); ++p) {
        const Placed& at = placed[p];
        const Unit& unit = *at.unit;
        // Neighbouring moras share the same time exactly, so any real gap after this one is a
        // pause.
        const bool phraseEnd = p + 1 == placed.size() || placed[p + 1].start > at.end + 1e-6;
        // Writing starts at onsetStart, so the closure of a doubled consonant keeps the zeros from
        // Resize and stays silent.
        const size_t a = index(at.onsetStart), b = index(at.consonantEnd), c = index(at.end);
        for (size_t n = a; n < c; ++n) {
            track.pitch[n] = at.pitch;
            for (int f = 0; f < 3; ++f) {
                track.formants[f][n] = unit.vowel->formants[f] * scale;
                track.bandwidths[f][n] = unit.vowel->bandwidths[f];
            }
        }
        // The vowel, fading at the end of a phrase as breath runs out.
        for (size_t n = b; n < c; ++n) {
            float level = unit.vowel->letter == 'N' ? 0.45f : 1.0f;
            // Falls from the full level towards 0.4 of it across the last vowel.
            if (phraseEnd) level *= 1.0f - 0.6f * static_cast<float>(n - b) / static_cast<float>(c - b);
            track.voice[n] = level;
            track.aspiration[n] = speaker_.breath * 0.3f * level;
        }
        if (!unit.onset) continue;
        const Consonant& onset = *unit.onset;
        // A plosive lasts 60 ms: 38 ms of closure, then 22 ms of release, of which the first 8 ms
        // carry the burst.
        const size_t burst = index(at.consonantEnd - 0.022);
        for (size_t n = a; n < b; ++n) {
            // Testing the first formant is enough, as a row of the table sets either all three or
            // none. Without them the vowel's values, written above, remain.
            if (onset.formants[0] > 0) {
                for (int f = 0; f < 3; ++f) track.formants[f][n] = onset.formants[f] * scale;
            }
            switch (onset.manner) {
                case PLOSIVE:
                    // Closure (a voice bar when voiced), then the burst and, when voiceless, breath.
                    if (n < burst) {
                        track.voice[n] = onset.voiced ? 0.08f : 0.0f;
                    } else {
                        track.frication[n] = n < burst + index(0.008) ? 0.9f : 0.0f;
                        track.aspiration[n] = onset.voiced ? 0.0f : 0.25f;
                        track.voice[n] = onset.voiced ? 0.3f : 0.0f;
                    }
                    break;
                case AFFRICATE:
                    // 25 ms of closure, then 50 ms of hiss at a steady level.
                    if (n < index(at.onsetStart + 0.025)) {
                        track.voice[n] = onset.voiced ? 0.08f : 0.0f;
                    } else {
                        track.frication[n] = 0.5f;
                        track.voice[n] = onset.voiced ? 0.25f : 0.0f;
                    }
                    break;
                case FRICATIVE:
                    if (onset.noiseHz == 0) {
                        track.aspiration[n] = 0.45f;
                    } else {
                        track.frication[n] = 0.45f;
                        track.voice[n] = onset.voiced ? 0.25f : 0.0f;
                    }
                    break;
                case NASAL:
                    track.voice[n] = 0.4f;
                    break;
                case GLIDE:
                    track.voice[n] = 0.7f;
                    break;
                case FLAP:
                    track.voice[n] = 0.5f;
                    break;
                case NONE:
                    break;
            }
            track.noiseHz[n] = onset.noiseHz;
        }
    }

    // Render: the pulse train has a fixed number of harmonics, chosen for the highest pitch, so
    // none passes half the rate and changing pitch never clicks.
    const double maxPitch = speaker_.pitchHz * speaker_.pitchRange * 1.3;
    // With 250 Hz and a range of 1.30, maxPitch is 422.5 Hz; at a rate of 24000 that gives 10800 /
    // 422.5, so 25 harmonics, the highest near 10.6 kHz and below the 12 kHz limit.
    const int harmonics = std::max(1, static_cast<int>(0.45 * rate / maxPitch));
    Resonator formant[3], frication;
    double phase = 0;
    float voice = 0, fric = 0, asp = 0, pitch = speaker_.pitchHz, source = 0, lastNoise = 0;
    // Starts on the first targets, so the filters do not sweep up from zero at the beginning.
    float formants[3] = {track.formants[0][0], track.formants[1][0], track.formants[2][0]};
    // Each step is a one-pole smoother with its own time constant: after 6 ms the voice has
    // covered about 63% of a jump. Noise follows faster to keep bursts crisp, pitch slowest so
    // that it glides between moras.
    const float voiceStep = static_cast<float>(1.0 - std::exp(-1.0 / (0.006 * rate)));
    const float noiseStep = static_cast<float>(1.0 - std::exp(-1.0 / (0.002 * rate)));
    const float pitchStep = static_cast<float>(1.0 - std::exp(-1.0 / (0.035 * rate)));
    const float formantStep = static_cast<float>(1.0 - std::exp(-1.0 / (0.012 * rate)));
    double wobble = 0;
    std::vector<float> out(total);
    for (size_t n = 0; n < total; ++n) {
        voice += (track.voice[n] - voice) * voiceStep;
        fric += (track.frication[n] - fric) * noiseStep;
        asp += (track.aspiration[n] - asp) * noiseStep;
        pitch += (track.pitch[n] - pitch) * pitchStep;
        for (int f = 0; f < 3; ++f) formants[f] += (track.formants[f][n] - formants[f]) * formantStep;
        // A slow random drift and a little vibrato keep the pitch alive.
        wobble = wobble * 0.9995 + random.Next() * 0.0005;
        // The vibrato is 0.8% at 5.3 Hz, so about 2 Hz either way at 250 Hz.
        const double f0 =
            pitch * (1.0 + 0.008 * std::sin(2 * M_PI * 5.3 * static_cast<double>(n) / rate) + wobble);
        // The phase is summed up sample by sample, so a change of pitch bends the wave without a
        // jump. One subtraction is enough because f0 stays far below the rate.
        phase += f0 / rate;
        if (phase >= 1) phase -= 1;
        const double theta = 2 * M_PI * phase;
        const double half = std::sin(theta / 2);
        // The closed form of the sum of cos(k * theta) for k from 1 to harmonics, divided by their
        // number so that the peak is 1. At theta = 0 it would be 0 / 0, so the limit is put in
        // directly.
        const double pulse = std::abs(half) < 1e-9
                                 ? 1.0
                                 : (std::sin((harmonics + 0.5) * theta) / (2 * half) - 0.5) / harmonics;
        // A low-pass whose two weights add up to 1: a higher tilt gives a duller voice.
        source = static_cast<float>(pulse) * (1 - speaker_.tilt) + source * speaker_.tilt;
        const float noise = random.Next();
        const float excitation =
            voice * source * 4.0f + (asp + voice * speaker_.breath * 0.15f) * noise * 0.25f;
        float y = excitation;
        for (int f = 0; f < 3; ++f) {
            // Set for each sample because the formants keep gliding. Each resonator filters the
            // output of the one before.
            formant[f].Set(formants[f], track.bandwidths[f][n], rate);
            y = formant[f].Process(y);
        }
        float hiss = 0;
        // noiseHz is not smoothed and is zero outside consonants, so the hiss ends with its
        // consonant even while fric is still dying away.
        if (fric > 1e-4f && track.noiseHz[n] > 0) {
            frication.Set(track.noiseHz[n], track.noiseHz[n] * 0.4, rate);
            // The difference of neighbouring samples weakens the low end of the noise before the
            // band filter.
            hiss = frication.Process(noise - lastNoise) * fric;
        }
        // Updated even when no hiss sounds, so that the next one starts from the true previous
        // sample.
        lastNoise = noise;
        out[n] = y + hiss * 0.5f;
    }

    // Loudness per syllable: vowels differ by several decibels through a cascade, but lip-sync
    // wants every syllable to open the mouth, so each mora's vowel is brought to the same peak.
    std::vector<float> gain(total, 1.0f);
    std::vector<float> moraGain(placed.size(), 1.0f);
    for (size_t p = 0; p < placed.size(); ++p) {
        // Only the vowel is measured; the consonant gets its own limit further down.
        const size_t b = index(placed[p].consonantEnd), c = index(placed[p].end);
        float moraPeak = 0;
        for (size_t n = b; n < c; ++n) moraPeak = std::max(moraPeak, std::abs(out[n]));
        const float wanted = placed[p].unit->vowel->letter == 'N' ? 0.45f : 1.0f;
        // A vowel that peaks at 0.25 gets a gain of 4. A nearly silent one keeps 1, since dividing
        // by its peak would blow up the noise.
        moraGain[p] = moraPeak > 1e-6f ? wanted / moraPeak : 1.0f;
    }
    // The gain glides from mora to mora, so the shaping adds no clicks.
    for (size_t p = 0; p < placed.size(); ++p) {
        const size_t a = index(placed[p].start), c = index(placed[p].end);
        // Glides only towards a mora that follows at once; before a pause the gain holds still.
        const float next =
            p + 1 < placed.size() && index(placed[p + 1].start) == c ? moraGain[p + 1] : moraGain[p];
        for (size_t n = a; n < c; ++n) {
            const float x = static_cast<float>(n - a) / static_cast<float>(c - a);
            // The last fifth of the mora moves to the next gain: from 2 to 4, it is 3 at x = 0.9.
            gain[n] = x < 0.8f ? moraGain[p] : moraGain[p] + (next - moraGain[p]) * (x - 0.8f) / 0.2f;
        }
        // Release into a pause at the mora's own gain.
        for (size_t n = c; n < std::min(total, c + index(0.08)); ++n)
            if (p + 1 == placed.size() || n < index(placed[p + 1].start)) gain[n] = moraGain[p];
    }
    // Bursts and hisses stay below the vowels, so the vowels take the loudness and the mouth
    // opens on them, not on a consonant.
    const size_t glide = index(0.005);
    for (size_t p = 0; p < placed.size(); ++p) {
        const size_t a = index(placed[p].onsetStart), b = index(placed[p].consonantEnd);
        float consonantPeak = 0;
        // Measured with the mora's gain applied, so this has to run after the gains are laid out.
        // A mora without an onset has an empty range and is skipped by the test below.
        for (size_t n = a; n < b; ++n) consonantPeak = std::max(consonantPeak, std::abs(out[n] * gain[n]));
        if (consonantPeak <= 0.5f) continue;
        const float cut = 0.5f / consonantPeak;
        for (size_t n = a; n < std::min(total, b + glide); ++n) {
            const float x = n < b ? 0.0f : static_cast<float>(n - b) / static_cast<float>(glide);
            // A consonant peaking at 0.8 is cut by 0.625, and the factor climbs back to 1 within
            // the first 5 ms of the vowel to avoid a step.
            gain[n] *= cut + (1.0f - cut) * x;
        }
    }
    for (size_t n = 0; n < total; ++n) out[n] *= gain[n] * peak;

    samples->swap(out);
    marks->clear();
    double last = 0;
    for (const Placed& at : placed) {
        // The marks cover the sound from 0 to its end without gaps. The lead becomes the first
        // pause, and a held closure counts towards its mora, as start lies before it.
        if (at.start > last + 1e-6) marks->push_back({true, last, at.start, ""});
        marks->push_back({false, at.start, at.end, at.unit->text});
        last = at.end;
    }
    // A closing pause in the text and the silent tail end up in one mark.
    marks->push_back({true, last, totalSeconds, ""});
    return true;
}

}  // namespace rinto::gen
