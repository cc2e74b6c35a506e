// Speech-like babble for the demo's voices: romanised Japanese read mora by mora through a
// formant synthesiser (a band-limited pulse train with breath noise, shaped by three cascaded
// formants, plus filtered noise for the consonants). It says nothing a listener understands, but
// it has the rhythm, the vowels and the pauses of speech, so lip-sync sees syllables and
// silences where a real line has them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rinto::gen {

struct Speaker {
    float pitchHz;       // the voice's middle pitch
    float pitchRange;    // how far the intonation moves, as a factor (1.3 = up to 30 % higher)
    float formantScale;  // vocal tract: 1 a man's, 1.15–1.3 women's and children's
    float moraSeconds;   // speaking rate
    float breath;        // aspiration noise mixed into the voicing, 0…1
    float tilt;          // brightness: the source's low-pass pole, 0.5 bright … 0.95 dull
    uint32_t seed;       // the intonation's and the noise's randomness
};

// What the line holds where: syllables (mora by mora) and the silences between phrases.
struct SpeechMark {
    bool pause = false;
    double startSeconds = 0;
    double endSeconds = 0;
    std::string text;  // the mora as written; empty for a pause
};

class Speech {
public:
    Speech(const Speaker& speaker, unsigned rate);

    // `text`: letters of the Hepburn romanisation (ka, shi, tsu, kyo, n, small tsu as a doubled
    // consonant), "-" lengthens the vowel before it, "," is a short pause, "." "!" "?" a long
    // one ("?" rises). Mono samples in -1…1, peaking at `peak`. False, with `error` naming the
    // place, for anything else.
    bool Say(const std::string& text, float peak, std::vector<float>* samples, std::vector<SpeechMark>* marks,
             std::string* error) const;

private:
    Speaker speaker_;
    unsigned rate_;
};

}  // namespace rinto::gen
