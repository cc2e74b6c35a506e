/*
 * Turns interleaved float samples into a complete Ogg Vorbis stream in memory, in one call that
 * keeps no state between calls. Format and loop points are checked first, then the tags are set
 * and the three header packets written, because the comment packet is built from the tags present
 * at that moment. After that the samples pass in chunks from the analysis buffer to blocks, from
 * blocks to packets and from packets to pages, and each finished page is appended to the output. A
 * zero-length write marks the end and drains what the encoder still holds. EncoderState releases
 * the library's structures on every return path.
 */
#include "OggEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace rinto::tool {
namespace {

// Copies at once, because the page points into the stream's own buffers, which later calls on the
// stream reuse.
void Append(std::vector<uint8_t>* out, const ogg_page& page) {
    out->insert(out->end(), page.header, page.header + page.header_len);
    out->insert(out->end(), page.body, page.body + page.body_len);
}

// libvorbis' C structures, cleared in reverse order of their setup.
struct EncoderState {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    // Each flag is set right after its setup calls, so an early return clears just what was set
    // up.
    bool dspReady = false;
    bool streamReady = false;

    EncoderState() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~EncoderState() {
        if (streamReady) ogg_stream_clear(&stream);
        if (dspReady) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
};

}  // namespace

bool OggEncoder::Encode(const float* samples, size_t frames, unsigned channels, unsigned rate,
                        const Options& options, std::vector<uint8_t>* out, std::string* error) {
    // The Vorbis header stores the channel count in one byte, hence 255.
    if (channels < 1 || channels > 255 || rate < 1) {
        *error = "impossible format";
        return false;
    }
    // Rejecting a start at or past the end also keeps `frames - start` below from wrapping around.
    if (options.loopStartFrame && *options.loopStartFrame >= frames) {
        *error = "loop start " + std::to_string(*options.loopStartFrame) + " is not inside the " +
                 std::to_string(frames) + " frames";
        return false;
    }
    if (options.loopLengthFrames) {
        const uint64_t start = options.loopStartFrame.value_or(0);
        // With 1000 frames and a start of 400, a length of 600 reaches exactly to the end and
        // passes; 601 is refused.
        if (*options.loopLengthFrames == 0 || *options.loopLengthFrames > frames - start) {
            *error = "loop length " + std::to_string(*options.loopLengthFrames) + " does not fit the " +
                     std::to_string(frames) + " frames";
            return false;
        }
    }

    EncoderState state;
    const float quality = std::clamp(options.quality, -0.1f, 1.0f);
    if (vorbis_encode_init_vbr(&state.info, static_cast<long>(channels), static_cast<long>(rate), quality) !=
        0) {
        *error = "the encoder refuses " + std::to_string(channels) + " channels at " + std::to_string(rate) +
                 " Hz";
        return false;
    }
    if (options.loopStartFrame) {
        vorbis_comment_add_tag(&state.comment, "LOOPSTART", std::to_string(*options.loopStartFrame).c_str());
    }
    if (options.loopLengthFrames) {
        vorbis_comment_add_tag(&state.comment, "LOOPLENGTH",
                               std::to_string(*options.loopLengthFrames).c_str());
    }
    for (const std::string& comment : options.comments) vorbis_comment_add(&state.comment, comment.c_str());
    vorbis_analysis_init(&state.dsp, &state.info);
    vorbis_block_init(&state.dsp, &state.block);
    state.dspReady = true;
    ogg_stream_init(&state.stream, static_cast<int>(options.serial));
    state.streamReady = true;

    ogg_packet identification, comments, codebooks;
    vorbis_analysis_headerout(&state.dsp, &state.comment, &identification, &comments, &codebooks);
    ogg_stream_packetin(&state.stream, &identification);
    ogg_stream_packetin(&state.stream, &comments);
    ogg_stream_packetin(&state.stream, &codebooks);
    // Earlier content is replaced, not appended to. Every failure returns before this point and
    // leaves `out` as it was.
    out->clear();
    ogg_page page;
    // The headers end a page of their own, as the format asks.
    while (ogg_stream_flush(&state.stream, &page) != 0) Append(out, page);

    constexpr size_t kChunkFrames = 1024;
    size_t done = 0;
    bool finished = false;
    while (!finished) {
        const size_t count = std::min(kChunkFrames, frames - done);
        if (count == 0) {
            vorbis_analysis_wrote(&state.dsp, 0);  // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&state.dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i) {
                // For stereo, frame 2 takes samples[4] for channel 0 and samples[5] for channel 1.
                for (unsigned c = 0; c < channels; ++c) buffer[c][i] = samples[(done + i) * channels + c];
            }
            vorbis_analysis_wrote(&state.dsp, static_cast<int>(count));
            done += count;
        }
        // One chunk may complete no block or several, so the loop drains whatever is ready before
        // more samples go in.
        while (vorbis_analysis_blockout(&state.dsp, &state.block) == 1) {
            vorbis_analysis(&state.block, nullptr);
            vorbis_bitrate_addblock(&state.block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&state.dsp, &packet) == 1) {
                ogg_stream_packetin(&state.stream, &packet);
                while (ogg_stream_pageout(&state.stream, &page) != 0) {
                    Append(out, page);
                    if (ogg_page_eos(&page)) finished = true;
                }
            }
        }
        // If no page marked as the last came out above, the remaining packets are forced out here,
        // and the loop ends either way.
        if (count == 0 && !finished) {
            while (ogg_stream_flush(&state.stream, &page) != 0) Append(out, page);
            finished = true;
        }
    }
    return true;
}

}  // namespace rinto::tool
