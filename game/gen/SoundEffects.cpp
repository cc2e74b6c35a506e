#include "SoundEffects.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Noise.h"
#include "Resonator.h"

namespace rinto::gen {
namespace {

// A mono sound of `seconds`, one sample at a time from the time in seconds.
std::vector<float> Mono(unsigned rate, double seconds, const std::function<double(double)>& at) {
    std::vector<float> out(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(at(static_cast<double>(i) / rate));
    return out;
}

// A struck bar: partials of a bell, each dying at its own pace.
double Bell(double f, double t, double decay) {
    if (t < 0) return 0;
    const double ratios[4] = {1.0, 2.0, 2.76, 5.4};
    const double gains[4] = {1.0, 0.5, 0.35, 0.15};
    double s = 0;
    for (int k = 0; k < 4; ++k)
        s += gains[k] * std::exp(-t * (1 + k) / decay) * std::sin(2 * M_PI * f * ratios[k] * t);
    return s * std::min(1.0, t / 0.002);
}

// A plucked tone with a quick pitch drop, the voice of the interface.
double Blip(double f, double t, double length) {
    if (t < 0 || t > length) return 0;
    const double env = std::min(1.0, t / 0.003) * std::exp(-t / (length * 0.35));
    const double phase = 2 * M_PI * f * t;
    return env * (std::sin(phase) + 0.25 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase));
}

void Normalize(std::vector<float>& samples, float peak) {
    float loudest = 0;
    for (float s : samples) loudest = std::max(loudest, std::abs(s));
    if (loudest > 0)
        for (float& s : samples) s *= peak / loudest;
}

// Noise through a band, with an envelope from the time in seconds.
std::vector<float> Band(unsigned rate, double seconds, double hz, double bandwidth, uint32_t seed,
                        const std::function<double(double)>& envelope) {
    Noise noise(seed);
    Resonator band;
    band.Set(hz, bandwidth, rate);
    float last = 0;
    return Mono(rate, seconds, [&](double t) {
        const float white = noise.Next();
        const float y = band.Process(white - last);
        last = white;
        return y * envelope(t);
    });
}

}  // namespace

bool RenderEffect(const std::string& name, unsigned rate, Effect* effect) {
    effect->channels = 1;
    std::vector<float>& out = effect->samples;
    if (name == "chime") {
        // The school chime: four notes, each left to ring.
        const double keys[4] = {659.3, 523.3, 587.3, 392.0};
        out = Mono(rate, 4.0, [&](double t) {
            double s = 0;
            for (int i = 0; i < 4; ++i) s += Bell(keys[i], t - 0.55 * i, 0.9);
            return s;
        });
    } else if (name == "knock") {
        // Three knocks on a wooden door: a thump and the panel's ring.
        Resonator panel, thud;
        panel.Set(180, 40, rate);
        thud.Set(90, 60, rate);
        Noise noise(7);
        out = Mono(rate, 1.1, [&](double t) {
            const double hits[3] = {0.0, 0.22, 0.40};
            double excite = 0;
            for (double hit : hits)
                if (t >= hit && t < hit + 0.004) excite += (hit == 0.40 ? 0.8 : 1.0) * noise.Next();
            return panel.Process(static_cast<float>(excite)) * 0.6 + thud.Process(static_cast<float>(excite));
        });
    } else if (name == "steps") {
        // Four footsteps on a hard floor, each a heel and a toe.
        out = Band(rate, 2.0, 900, 700, 11, [](double t) {
            double env = 0;
            for (int i = 0; i < 4; ++i) {
                const double heel = t - 0.42 * i, toe = heel - 0.06;
                if (heel >= 0) env += std::exp(-heel / 0.018) * (1.0 - 0.15 * i);
                if (toe >= 0) env += 0.5 * std::exp(-toe / 0.03) * (1.0 - 0.15 * i);
            }
            return env;
        });
    } else if (name == "sparkle") {
        // A rising run of small bells, spread across the stereo field.
        effect->channels = 2;
        const size_t frames = static_cast<size_t>(1.6 * rate);
        out.assign(frames * 2, 0.0f);
        for (int i = 0; i < 9; ++i) {
            const double f = 1046.5 * std::pow(2.0, (i * 2.0 + (i % 3)) / 12.0);
            const double start = 0.07 * i;
            const float pan = -0.8f + 0.2f * static_cast<float>(i);
            for (size_t n = 0; n < frames; ++n) {
                const double t = static_cast<double>(n) / rate - start;
                if (t < 0) continue;
                const float s = static_cast<float>(Bell(f, t, 0.35) * (1.0 - 0.05 * i));
                out[n * 2] += s * (1 - pan) * 0.5f;
                out[n * 2 + 1] += s * (1 + pan) * 0.5f;
            }
        }
    } else if (name == "rain") {
        // Steady rain for an endless loop: drops and hiss rendered in a ring, so the end runs
        // into the start without a seam.
        effect->channels = 2;
        const size_t frames = static_cast<size_t>(4.0 * rate);
        out.assign(frames * 2, 0.0f);
        for (int side = 0; side < 2; ++side) {
            Noise noise(21 + side);
            Resonator hiss;
            hiss.Set(3000, 2500, rate);
            // Twice round the ring, kept the second time: the filter has settled by then.
            float last = 0;
            for (size_t pass = 0; pass < 2; ++pass) {
                for (size_t n = 0; n < frames; ++n) {
                    const float white = noise.Next();
                    const float y = hiss.Process(white - last);
                    last = white;
                    if (pass == 1) out[n * 2 + side] = y * 0.35f;
                }
            }
            for (int drop = 0; drop < 60; ++drop) {
                const size_t at =
                    static_cast<size_t>((noise.Next() * 0.5f + 0.5f) * static_cast<float>(frames));
                const double f = 2000 + 2500 * (noise.Next() * 0.5 + 0.5);
                const float gain = 0.25f + 0.2f * noise.Next();
                for (size_t i = 0; i < static_cast<size_t>(0.03 * rate); ++i) {
                    const double t = static_cast<double>(i) / rate;
                    out[((at + i) % frames) * 2 + side] +=
                        gain *
                        static_cast<float>(std::exp(-t / 0.006) * std::sin(2 * M_PI * f * t * (1 - 4 * t)));
                }
            }
        }
    } else if (name == "wind") {
        // A spring gust through the trees: a swell of low and high rustle whose centre sweeps
        // up as it strengthens, then dies away.
        Noise noise(33);
        Resonator low, high;
        float last = 0;
        out = Mono(rate, 5.0, [&](double t) {
            const double swell = std::pow(std::sin(M_PI * std::min(1.0, t / 5.0)), 1.5) *
                                 (0.8 + 0.2 * std::sin(2 * M_PI * 0.9 * t));
            low.Set(350 + 250 * swell, 500, rate);
            high.Set(1500 + 900 * swell, 900, rate);
            const float white = noise.Next();
            const float edge = white - last;
            last = white;
            return swell * (low.Process(edge) + 0.35 * high.Process(edge));
        });
    } else if (name == "clatter") {
        // A chair knocked over: the scrape of its legs, the crash, and two bounces of wood.
        Resonator legs, seat, frame;
        legs.Set(700, 400, rate);
        seat.Set(210, 50, rate);
        frame.Set(470, 70, rate);
        Noise noise(51);
        out = Mono(rate, 1.4, [&](double t) {
            const float white = noise.Next();
            double excite = t < 0.12 ? 0.15 * white * (t / 0.12) : 0.0;
            const double hits[3] = {0.14, 0.36, 0.5};
            const double strength[3] = {1.0, 0.55, 0.3};
            for (int i = 0; i < 3; ++i)
                if (t >= hits[i] && t < hits[i] + 0.006) excite += strength[i] * white;
            const float e = static_cast<float>(excite);
            return legs.Process(e) * 0.4 + seat.Process(e) + frame.Process(e) * 0.7;
        });
    } else if (name == "Select") {
        out = Mono(rate, 0.25,
                   [](double t) { return Blip(880, t, 0.12) + 0.8 * Blip(1318.5, t - 0.06, 0.18); });
    } else if (name == "Cursor") {
        out = Mono(rate, 0.08, [](double t) { return Blip(1567.98, t, 0.07); });
    } else if (name == "Fail") {
        // Two low, buzzy notes falling: a square wave through a soft edge.
        out = Mono(rate, 0.42, [](double t) {
            const double f = t < 0.18 ? 220.0 : 185.0;
            const double local = t < 0.18 ? t : t - 0.2;
            if (local < 0) return 0.0;
            const double env = std::min(1.0, local / 0.004) * std::exp(-local / 0.09);
            return env * std::tanh(3 * std::sin(2 * M_PI * f * t));
        });
    } else if (name == "Cancel") {
        out = Mono(rate, 0.25,
                   [](double t) { return Blip(1046.5, t, 0.1) + 0.8 * Blip(698.5, t - 0.07, 0.16); });
    } else if (name == "Menu") {
        // A soft swish under an opening chord.
        const std::vector<float> swish = Band(
            rate, 0.4, 2500, 2000, 5, [](double t) { return std::sin(M_PI * std::min(1.0, t / 0.3)) * 0.4; });
        out = Mono(rate, 0.4, [](double t) {
            return Blip(523.3, t - 0.05, 0.3) + Blip(659.3, t - 0.08, 0.3) + Blip(784.0, t - 0.11, 0.28);
        });
        for (size_t i = 0; i < out.size(); ++i) out[i] += swish[i] * 3.0f;
    } else {
        return false;
    }
    Normalize(out, 0.8f);
    return true;
}

}  // namespace rinto::gen
