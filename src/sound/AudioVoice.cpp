/*
 * Creates voices on the currently published engine and converts PCM between sample formats. Both
 * converters scale the negative and positive halves separately, because signed integers reach one
 * step further below zero than above it; that way both ends map exactly to full scale. Their
 * counts are single samples, so a stereo frame counts as two.
 */
#include "sound/AudioVoice.h"

#include <cstring>

#include "sound/AudioManager.h"
#include "sound/MixerVoice.h"

namespace rinto::Audio {

Voice* Voice::Create(unsigned channels, unsigned rate, Delegate* delegate) {
    std::shared_ptr<AudioManager> manager = AudioManager::GetInstance();
    if (!manager) return nullptr;
    auto* voice = new MixerVoice(std::move(manager), channels, rate, delegate);
    // Setup that can fail is kept out of the constructor; a voice that fails it is deleted here
    // and does not reach the caller.
    if (!voice->Initialize()) {
        delete voice;
        return nullptr;
    }
    return voice;
}

void Voice::CopyPCM_S16(void* dst, const void* src, unsigned samples, PCMTYPE type) {
    auto* out = static_cast<int16_t*>(dst);
    switch (type) {
        case PCMTYPE_FLOAT: {
            const auto* in = static_cast<const float*>(src);
            for (unsigned i = 0; i < samples; ++i) {
                const float x = in[i];
                // NaN fails both comparisons and ends in the last branch, so it is never cast to
                // an integer. Other casts drop the fraction: 0.5 gives 16383.
                if (x >= 0.0f) {
                    out[i] = x > 1.0f ? int16_t{32767} : static_cast<int16_t>(x * 32767.0f);
                } else if (x < 0.0f) {
                    out[i] = x < -1.0f ? int16_t{-32768} : static_cast<int16_t>(x * 32768.0f);
                } else {
                    out[i] = 0;  // NaN
                }
            }
            break;
        }
        case PCMTYPE_S16:
            std::memcpy(dst, src, static_cast<size_t>(samples) * 2);
            break;
        case PCMTYPE_U8: {
            const auto* in = static_cast<const uint8_t*>(src);
            for (unsigned i = 0; i < samples; ++i) {
                // Unsigned samples rest at 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
                // 32767.
                const int u = in[i] - 128;
                out[i] = static_cast<int16_t>(u < 0 ? u * 256 : u * 32767 / 127);
            }
            break;
        }
        default:
            std::memset(dst, 0, static_cast<size_t>(samples) * 2);
            break;
    }
}

void Voice::CopyPCM_FLOAT(void* dst, const void* src, unsigned samples, PCMTYPE type) {
    auto* out = static_cast<float*>(dst);
    switch (type) {
        case PCMTYPE_FLOAT:
            std::memcpy(dst, src, static_cast<size_t>(samples) * 4);
            break;
        case PCMTYPE_S16: {
            const auto* in = static_cast<const int16_t*>(src);
            for (unsigned i = 0; i < samples; ++i) {
                // -32768 gives -1.0 and 32767 gives 1.0.
                out[i] = static_cast<float>(in[i]) / (in[i] < 0 ? 32768.0f : 32767.0f);
            }
            break;
        }
        case PCMTYPE_U8: {
            const auto* in = static_cast<const uint8_t*>(src);
            for (unsigned i = 0; i < samples; ++i) {
                const int u = in[i] - 128;
                out[i] = static_cast<float>(u) / (u < 0 ? 128.0f : 127.0f);
            }
            break;
        }
        default:
            for (unsigned i = 0; i < samples; ++i) out[i] = 0.0f;
            break;
    }
}

}  // namespace rinto::Audio
