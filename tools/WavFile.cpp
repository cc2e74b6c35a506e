/*
 * Decodes the bytes of a RIFF WAVE file into interleaved floats and turns such floats back into
 * 16-bit samples. Read checks the path, loads the file, passes the bytes to Parse and then refuses
 * a data chunk that was cut short. Parse first walks the chunks, noting the format fields and
 * where the samples lie, and only afterwards validates and converts them, so fmt and data may come
 * in either order. It writes to `out` only after its last check, so a failed Parse leaves `out` as
 * it was.
 */
#include "WavFile.h"

#include <cmath>
#include <cstring>

#include "ToolFiles.h"

namespace rinto::tool {
namespace {

// Assembles little-endian values byte by byte, so neither the alignment of `p` nor the byte order
// of the host matters.
uint32_t Get16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0] | (p[1] << 8));
}
uint32_t Get32(const uint8_t* p) {
    return Get16(p) | (Get16(p + 2) << 16);
}

constexpr uint32_t kFormatPCM = 1;
constexpr uint32_t kFormatFloat = 3;
constexpr uint32_t kFormatExtensible = 0xFFFE;

}  // namespace

std::vector<int16_t> WavFile::ToS16() const {
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // The factor mirrors the division by 32768 in Parse. A float of 1.0 gives 32768, one more
        // than int16_t holds, and is clipped to 32767.
        const long value = std::lrint(samples[i] * 32768.0f);
        out[i] = static_cast<int16_t>(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
    }
    return out;
}

bool WavFile::Read(const std::string& path, WavFile* out, std::string* error) {
    std::vector<uint8_t> bytes;
    std::string problem = InputPathProblem(path);
    if (problem.empty()) {
        if (const FileResult result = ReadWholeFile(path, &bytes); result != FILE_OK)
            problem = FileResultText(result);
    }
    if (!problem.empty()) {
        *error = "cannot read '" + path + "': " + problem;
        return false;
    }
    if (!Parse(bytes.data(), bytes.size(), out, error)) {
        *error = path + ": " + *error;
        return false;
    }
    // Parse has already filled `out` by now, so this failure leaves the shortened samples in it.
    if (out->missingBytes != 0) {
        *error =
            path + ": cut off: the data chunk lacks its last " + std::to_string(out->missingBytes) + " bytes";
        return false;
    }
    return true;
}

bool WavFile::Parse(const uint8_t* data, size_t size, WavFile* out, std::string* error) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        *error = "not a RIFF WAVE file";
        return false;
    }
    // Zero means "not seen yet"; the checks after the loop depend on it.
    uint32_t format = 0, channels = 0, rate = 0, bits = 0;
    const uint8_t* pcm = nullptr;
    size_t pcmBytes = 0;
    size_t missingBytes = 0;
    // The condition guarantees a complete chunk header and keeps `available` from wrapping below
    // zero. Fewer than 8 trailing bytes are ignored.
    for (size_t offset = 12; offset + 8 <= size;) {
        const uint32_t chunkBytes = Get32(data + offset + 4);
        const uint8_t* body = data + offset + 8;
        const size_t available = size - offset - 8;
        if (std::memcmp(data + offset, "fmt ", 4) == 0) {
            // Both the declared size and the bytes really present must cover the fields read
            // below.
            if (chunkBytes < 16 || available < 16) {
                *error = "short fmt chunk";
                return false;
            }
            format = Get16(body);
            channels = Get16(body + 2);
            rate = Get32(body + 4);
            bits = Get16(body + 14);
            if (format == kFormatExtensible) {
                if (chunkBytes < 40 || available < 40) {
                    *error = "short extensible fmt chunk";
                    return false;
                }
                format = Get16(body + 24);  // the sub-format GUID begins with the format code
            }
        } else if (std::memcmp(data + offset, "data", 4) == 0) {
            pcm = body;
            // With 1000 bytes declared and 600 left, pcmBytes is 600 and missingBytes 400.
            pcmBytes = chunkBytes < available ? chunkBytes : available;  // a truncated file keeps what it has
            // Writers that stream put the largest size there, meaning "to the end of the file".
            missingBytes = chunkBytes == 0xFFFFFFFFu ? 0 : chunkBytes - pcmBytes;
        }
        if (chunkBytes > available) break;
        // Chunks are padded to an even length: one of 5 bytes advances the offset by 8 + 5 + 1 =
        // 14.
        offset += 8 + static_cast<size_t>(chunkBytes) + (chunkBytes & 1);
    }
    if (format == 0) {
        *error = "no fmt chunk";
        return false;
    }
    if (!pcm) {
        *error = "no data chunk";
        return false;
    }
    const bool integer = format == kFormatPCM && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floating = format == kFormatFloat && bits == 32;
    if (!integer && !floating) {
        *error =
            "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits";
        return false;
    }
    if (channels == 0 || rate == 0) {
        *error = "no channels or no rate";
        return false;
    }
    const size_t bytesPerSample = bits / 8;
    // The division drops an incomplete last frame: 10 bytes of 16-bit stereo make 10 / 4 = 2
    // frames. Both factors are nonzero after the checks above.
    const size_t frames = pcmBytes / (bytesPerSample * channels);
    out->channels = channels;
    out->rate = rate;
    out->missingBytes = missingBytes;
    out->samples.resize(frames * channels);
    for (size_t i = 0; i < out->samples.size(); ++i) {
        const uint8_t* p = pcm + i * bytesPerSample;
        float value = 0.0f;
        if (floating) {
            const uint32_t word = Get32(p);
            std::memcpy(&value, &word, 4);
        } else if (bits == 8) {
            // 8-bit samples are unsigned with silence at 128, so 0 becomes -1.0 and 128 becomes
            // 0.0.
            value = (static_cast<int>(p[0]) - 128) / 128.0f;
        } else if (bits == 16) {
            value = static_cast<int16_t>(Get16(p)) / 32768.0f;
        } else if (bits == 24) {
            // The three bytes go into the upper 24 bits so that their sign bit becomes that of the
            // word. The low byte is zero, which makes the division by 256 exact: FF FF FF gives
            // -256, then -1.
            const int32_t word =
                static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24));
            value = static_cast<float>(word / 256) / 8388608.0f;
        } else {
            // Divided as double, which holds each 32-bit integer exactly; rounding happens once,
            // in the conversion to float.
            value = static_cast<float>(static_cast<int32_t>(Get32(p)) / 2147483648.0);
        }
        out->samples[i] = value;
    }
    return true;
}

}  // namespace rinto::tool
