/*
 * Encodes PCM sounds into one bank: a header, a table of fixed-size entries, then each sound with
 * its own header and blocks. Build checks all the sounds first, reserves the table, then appends
 * the sounds one by one and fills in each table entry once its offset is known. For every block it
 * calls EncodeBlock, which tries out candidates with the runtime's own DecodeSample. The decoder
 * history that comes out of one block goes into the next block of the same channel, so blocks must
 * be encoded in playing order.
 */
#include "SysSeWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "sound/SystemSound.h"

namespace rinto::tool {
namespace {

// Stores the low 16 bits, low byte first, and drops the rest. Put32 relies on that when it passes
// its value unmasked. The vector must already reach past the bytes written.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    Put16(out, at, value);
    Put16(out, at + 2, value >> 16);
}

// The shift shares a byte with the filter and has its low four bits, so 15 is the largest that
// fits.
constexpr int kMaxShift = 15;

}  // namespace

void SysSeWriter::EncodeBlock(const int16_t* target, unsigned stride, SystemSoundDecoder::History& history,
                              uint8_t* block) {
    using Decoder = SystemSoundDecoder;
    // Starting at the largest double lets the first candidate win, so `best` is always filled from
    // a real trial.
    double bestError = std::numeric_limits<double>::max();
    uint8_t best[Decoder::kBlockBytes] = {};
    Decoder::History bestHistory = history;
    for (int filter = 0; filter < Decoder::kFilterCount; ++filter) {
        for (int shift = 0; shift <= kMaxShift; ++shift) {
            // DecodeSample advances the history it is given, so each candidate needs a fresh copy
            // of the state at the start of the block.
            Decoder::History trial = history;
            uint8_t candidate[Decoder::kBlockBytes] = {};
            // Filter in the high half, shift in the low half: filter 1 with shift 5 gives 0x15.
            candidate[0] = static_cast<uint8_t>(filter << 4 | shift);
            double error = 0;
            // Gives up on a candidate as soon as it is no better than the best so far. On a tie
            // the earlier one stays.
            for (unsigned i = 0; i < Decoder::kBlockFrames && error < bestError; ++i) {
                const int wanted = target[i * stride];
                const int* c = Decoder::kCoefficients[filter];
                const int predicted = (c[0] * trial.previous1 + c[1] * trial.previous2 + 32) / 64;
                // The nibble is a signed four-bit step, scaled by the shift. Wanting 1000 with 900
                // predicted and shift 4 gives 100 / 16 = 6.25, so 6. A step of -6 is stored as 10,
                // and steps beyond -8 to 7 are clamped.
                const long step = std::lround(static_cast<double>(wanted - predicted) / (1 << shift));
                const int nibble = static_cast<int>(std::clamp(step, -8L, 7L)) & 0x0F;
                // Measures against what the decoder really produces, and leaves that value in
                // `trial`, so later predictions include the rounding and clamping errors playback
                // will have.
                const int got = Decoder::DecodeSample(nibble, shift, filter, trial);
                error += static_cast<double>(wanted - got) * (wanted - got);
                // Even samples take the low half of a byte and odd ones the high half, after the
                // header byte: sample 5 goes into the high half of byte 3.
                candidate[1 + i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? nibble : nibble << 4);
            }
            if (error < bestError) {
                bestError = error;
                std::memcpy(best, candidate, sizeof(best));
                bestHistory = trial;
            }
        }
    }
    std::memcpy(block, best, sizeof(best));
    history = bestHistory;
}

bool SysSeWriter::Build(const std::vector<Sound>& sounds, std::vector<uint8_t>* out, std::string* error) {
    using Decoder = SystemSoundDecoder;
    std::set<std::string> names;
    for (const Sound& sound : sounds) {
        // A name must be shorter than its field, which leaves at least one zero byte after it. A
        // zero inside the name would end it early.
        if (sound.name.empty() || sound.name.size() >= SystemSound::kNameBytes ||
            sound.name.find('\0') != std::string::npos) {
            *error = "'" + sound.name + "': a name takes 1 to 15 bytes";
            return false;
        }
        if (!names.insert(sound.name).second) {
            *error = "'" + sound.name + "' is named twice";
            return false;
        }
        if (sound.channels < 1 || sound.channels > 2 || sound.rate < 1 || sound.rate > 0xFFFF) {
            *error = "'" + sound.name + "': only mono or stereo at up to 65535 Hz";
            return false;
        }
    }

    const size_t entriesEnd = SystemSound::kEntriesOffset + SystemSound::kEntryBytes * sounds.size();
    // Zero filling here is what pads the names in the table.
    out->assign(entriesEnd, 0);
    std::memcpy(out->data(), kSignature, sizeof(kSignature));
    Put32(*out, SystemSound::kCountOffset, static_cast<uint32_t>(sounds.size()));
    for (size_t i = 0; i < sounds.size(); ++i) {
        const Sound& sound = sounds[i];
        const size_t frames = sound.samples.size() / sound.channels;
        // Rounds up to whole blocks: with 30 frames a block, 60 frames take 2 steps and 61 take 3.
        // An empty sound takes none and consists of its header alone.
        const size_t steps = (frames + Decoder::kBlockFrames - 1) / Decoder::kBlockFrames;
        const size_t bytes = Decoder::kHeaderBytes + steps * Decoder::kBlockBytes * sound.channels;
        // Rounds up to a multiple of four, so 101 becomes 104. The resize below fills the gap with
        // zeros.
        const size_t offset = (out->size() + 3) & ~size_t{3};
        if (offset + bytes > 0xFFFFFFFFu) {
            *error = "the bank would pass 4 GiB";
            return false;
        }
        const size_t entry = SystemSound::kEntriesOffset + SystemSound::kEntryBytes * i;
        std::memcpy(out->data() + entry, sound.name.data(), sound.name.size());
        Put32(*out, entry + SystemSound::kOffsetOffset, static_cast<uint32_t>(offset));

        out->resize(offset + bytes, 0);
        Put32(*out, offset + 4, static_cast<uint32_t>(bytes));
        Put16(*out, offset + 8, sound.channels);
        Put16(*out, offset + 10, sound.rate);
        Put32(*out, offset + 12, static_cast<uint32_t>(frames));
        // Each sound starts from a fresh history, with one per channel, so the channels never
        // predict from each other.
        Decoder::History history[2];
        std::vector<int16_t> step(Decoder::kBlockFrames * sound.channels);
        for (size_t s = 0; s < steps; ++s) {
            // The last step is padded with silence; the frame count cuts it off again.
            std::fill(step.begin(), step.end(), 0);
            const size_t first = s * Decoder::kBlockFrames;
            const size_t count = std::min<size_t>(Decoder::kBlockFrames, frames - first);
            std::copy_n(sound.samples.begin() + static_cast<std::ptrdiff_t>(first * sound.channels),
                        count * sound.channels, step.begin());
            // Picks one channel out of the interleaved step by starting at sample c and striding
            // over the others. The channels' blocks alternate in the file, so in stereo step 2 of
            // channel 1 is block 5.
            for (unsigned c = 0; c < sound.channels; ++c) {
                const size_t at =
                    offset + Decoder::kHeaderBytes + (s * sound.channels + c) * Decoder::kBlockBytes;
                EncodeBlock(step.data() + c, sound.channels, history[c], out->data() + at);
            }
        }
    }
    return true;
}

}  // namespace rinto::tool
