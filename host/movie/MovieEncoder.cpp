/*
 * Turns RGBA pictures and interleaved float sound into an MP4 through FFmpeg's libx264, aac and
 * mp4 muxer. Open builds the whole chain in a fresh State and writes the header; AddFrame and
 * AddSound then feed it, and Finish empties it and writes the index. A picture is converted to YUV
 * 4:2:0 and goes straight to its encoder, while sound passes a resampler and a FIFO that cuts it
 * to the encoder's frame size. Both paths end in State::Write, which hands packets to the muxer.
 * headerWritten and finished decide which calls are accepted.
 */
#include "host/movie/MovieEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <vector>

#include "host/movie/FFmpegLog.h"

namespace host {
namespace {

constexpr const char* kVideoEncoder = "libx264";
constexpr const char* kSoundEncoder = "aac";
constexpr unsigned kFallbackSoundRate = 48000;

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

bool Fail(std::string* error, const std::string& what, int code) {
    *error = what + " (" + ErrorText(code) + ")";
    return false;
}

// The list ends with a 0; a codec without a list sets no limit, so any rate passes. For aac 44100
// is listed and kept, while 50000 is not and Open falls back to 48000.
bool SupportsRate(const AVCodec* codec, int rate) {
    if (!codec->supported_samplerates) return true;
    for (const int* r = codec->supported_samplerates; *r; ++r) {
        if (*r == rate) return true;
    }
    return false;
}

}  // namespace

struct MovieEncoder::State {
    // Runs after a finished movie as well as after an Open that failed halfway, so any pointer may
    // still be null. The streams belong to `format` and go with it. `pb` is closed first because
    // avformat_free_context does not close it; after a successful Finish it is already null.
    ~State() {
        sws_freeContext(scaler);
        swr_free(&resampler);
        if (fifo) av_audio_fifo_free(fifo);
        av_frame_free(&picture);
        av_frame_free(&sound);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Takes packets out of `codec` until it has no more for now (EAGAIN) or is fully drained
    // (EOF); both are success. An encoder may hold pictures back to look ahead, so a call that
    // writes nothing is normal.
    bool Write(AVCodecContext* codec, AVStream* stream, std::string* error) {
        for (;;) {
            const int result = avcodec_receive_packet(codec, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
            if (result < 0) return Fail(error, "encoding failed", result);
            // The encoder counts in its own time base, but avformat_write_header may have changed
            // the stream's. With 1/30 and 1/15360, picture 45 goes from 45 to 23040, both 1.5 s.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int written = av_interleaved_write_frame(format, packet);
            if (written < 0) return Fail(error, "writing failed", written);
        }
    }

    // Sends whole encoder frames from the FIFO and leaves the rest for the next call. With a frame
    // size of 1024 and 2500 samples a channel waiting, two frames go out and 452 stay; with
    // `flush` those 452 follow as a short frame. Only the last frame may be short, so `flush`
    // belongs to Finish alone.
    bool EncodeSound(bool flush, std::string* error) {
        while (av_audio_fifo_size(fifo) >= audio->frame_size || (flush && av_audio_fifo_size(fifo) > 0)) {
            const int frames = std::min(av_audio_fifo_size(fifo), audio->frame_size);
            // The encoder may still refer to the previous buffer, so each frame gets a new one.
            // Unref also clears the fields, which av_frame_get_buffer needs set to know the size.
            av_frame_unref(sound);
            sound->nb_samples = frames;
            sound->format = audio->sample_fmt;
            sound->sample_rate = audio->sample_rate;
            if (av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout) < 0 ||
                av_frame_get_buffer(sound, 0) < 0) {
                *error = "out of memory";
                return false;
            }
            av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->data), frames);
            // The audio time base is 1/rate, so the running count of samples per channel is the
            // timestamp: at 48000 Hz, 96000 means 2 s.
            sound->pts = soundPts;
            soundPts += frames;
            if (int result = avcodec_send_frame(audio, sound); result < 0)
                return Fail(error, "encoding failed", result);
            if (!Write(audio, soundStream, error)) return false;
        }
        return true;
    }

    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* soundStream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    Options options;
    int64_t picturePts = 0;
    int64_t soundPts = 0;
    bool headerWritten = false;
    bool finished = false;
};

MovieEncoder::MovieEncoder() {
    RouteFFmpegLog();
}
// Defined here because unique_ptr needs the complete State to delete it.
MovieEncoder::~MovieEncoder() = default;

const char* MovieEncoder::VideoEncoderName() {
    return kVideoEncoder;
}
const char* MovieEncoder::SoundEncoderName() {
    return kSoundEncoder;
}

bool MovieEncoder::Open(const std::string& path, const Options& options, std::string* error) {
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.options = options;
    // 4:2:0 stores one colour sample for 2 x 2 pixels, hence the even sides: 640 x 360 passes, 641
    // x 360 does not. The upper limit equals MovieDecoder::kMaxSide.
    if (options.width <= 0 || options.height <= 0 || options.width % 2 || options.height % 2 ||
        options.width > 4096 || options.height > 4096) {
        *error = "the size must be even and at most 4096 x 4096";
        return false;
    }
    if (options.framesPerSecond <= 0 || options.framesPerSecond > 120) {
        *error = "frames per second must be 1 to 120";
        return false;
    }
    if (options.soundChannels > 2 ||
        (options.soundChannels > 0 && (options.soundRate < 8000 || options.soundRate > 192000))) {
        *error = "sound must be mono or stereo at 8 to 192 kHz";
        return false;
    }
    // "file:" so that a colon in the name is never read as a protocol.
    const std::string url = "file:" + path;
    if (int result = avformat_alloc_output_context2(&s.format, nullptr, "mp4", url.c_str()); result < 0) {
        return Fail(error, "no MP4 writer", result);
    }
    s.format->flags |= AVFMT_FLAG_BITEXACT;
    s.picture = av_frame_alloc();
    s.sound = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.picture || !s.sound || !s.packet) {
        *error = "out of memory";
        return false;
    }

    const AVCodec* h264 = avcodec_find_encoder_by_name(kVideoEncoder);
    if (!h264) {
        *error = std::string("this FFmpeg has no ") + kVideoEncoder + " encoder";
        return false;
    }
    s.videoStream = avformat_new_stream(s.format, nullptr);
    s.video = avcodec_alloc_context3(h264);
    if (!s.videoStream || !s.video) {
        *error = "out of memory";
        return false;
    }
    s.video->width = options.width;
    s.video->height = options.height;
    s.video->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one picture, so AddFrame can use the numbers 0, 1, 2 as timestamps.
    s.video->time_base = AVRational{1, options.framesPerSecond};
    s.video->framerate = AVRational{options.framesPerSecond, 1};
    // A key picture at least every two seconds: 60 pictures at 30 a second.
    s.video->gop_size = options.framesPerSecond * 2;
    s.video->thread_count = 1;
    s.video->flags |= AV_CODEC_FLAG_BITEXACT;
    // MP4 keeps the codec headers in the index instead of in the packets. The flag works only if
    // set before avcodec_open2.
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER) s.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(s.video->priv_data, "preset", "fast", 0);
    av_opt_set(s.video->priv_data, "profile", "high", 0);
    av_opt_set_double(s.video->priv_data, "crf", std::clamp(options.quality, 0, 51), 0);
    if (int result = avcodec_open2(s.video, h264, nullptr); result < 0)
        return Fail(error, "cannot open libx264", result);
    // Must follow avcodec_open2, which fills in the codec headers that are copied here.
    avcodec_parameters_from_context(s.videoStream->codecpar, s.video);
    s.videoStream->time_base = s.video->time_base;
    s.videoStream->avg_frame_rate = s.video->framerate;
    s.scaler = sws_getContext(options.width, options.height, AV_PIX_FMT_RGBA, options.width, options.height,
                              AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr,
                              nullptr, nullptr);
    if (!s.scaler) {
        *error = "no colour converter";
        return false;
    }

    if (options.soundChannels > 0) {
        const AVCodec* aac = avcodec_find_encoder_by_name(kSoundEncoder);
        if (!aac) {
            *error = std::string("this FFmpeg has no ") + kSoundEncoder + " encoder";
            return false;
        }
        s.soundStream = avformat_new_stream(s.format, nullptr);
        s.audio = avcodec_alloc_context3(aac);
        if (!s.soundStream || !s.audio) {
            *error = "out of memory";
            return false;
        }
        const int rate = SupportsRate(aac, static_cast<int>(options.soundRate))
                             ? static_cast<int>(options.soundRate)
                             : static_cast<int>(kFallbackSoundRate);
        av_channel_layout_default(&s.audio->ch_layout, static_cast<int>(options.soundChannels));
        s.audio->sample_rate = rate;
        s.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        s.audio->bit_rate = options.soundChannels == 2 ? 128000 : 64000;
        s.audio->profile = FF_PROFILE_AAC_LOW;
        s.audio->time_base = AVRational{1, rate};
        s.audio->flags |= AV_CODEC_FLAG_BITEXACT;
        if (s.format->oformat->flags & AVFMT_GLOBALHEADER) s.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (int result = avcodec_open2(s.audio, aac, nullptr); result < 0)
            return Fail(error, "cannot open aac", result);
        avcodec_parameters_from_context(s.soundStream->codecpar, s.audio);
        s.soundStream->time_base = s.audio->time_base;
        AVChannelLayout in = {};
        av_channel_layout_default(&in, static_cast<int>(options.soundChannels));
        // From the caller's interleaved float to the planar float the encoder takes, and to its
        // rate if that differs. `result` is tested only after `in` is released, so a failure does
        // not leak it.
        int result = swr_alloc_set_opts2(&s.resampler, &s.audio->ch_layout, AV_SAMPLE_FMT_FLTP, rate, &in,
                                         AV_SAMPLE_FMT_FLT, static_cast<int>(options.soundRate), 0, nullptr);
        av_channel_layout_uninit(&in);
        if (result >= 0) result = swr_init(s.resampler);
        if (result < 0) return Fail(error, "no resampler", result);
        // frame_size is known only once the encoder is open. It is just a first size; the FIFO
        // grows when more is written.
        s.fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, static_cast<int>(options.soundChannels),
                                     s.audio->frame_size);
        if (!s.fifo) {
            *error = "out of memory";
            return false;
        }
    }

    // Left until the encoders and converters are ready, so that bad options or a missing encoder
    // do not create or truncate a file.
    if (int result = avio_open(&s.format->pb, url.c_str(), AVIO_FLAG_WRITE); result < 0) {
        return Fail(error, "cannot create " + path, result);
    }
    AVDictionary* muxerOptions = nullptr;
    // Makes av_write_trailer move the index in front of the media data in a second pass.
    av_dict_set(&muxerOptions, "movflags", "+faststart", 0);
    const int header = avformat_write_header(s.format, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (header < 0) return Fail(error, "cannot write the header", header);
    s.headerWritten = true;
    return true;
}

bool MovieEncoder::AddFrame(const uint8_t* rgba, std::string* error) {
    if (!state_ || !state_->headerWritten || state_->finished) {
        *error = "the encoder is not open";
        return false;
    }
    State& s = *state_;
    av_frame_unref(s.picture);
    s.picture->format = AV_PIX_FMT_YUV420P;
    s.picture->width = s.options.width;
    s.picture->height = s.options.height;
    if (av_frame_get_buffer(s.picture, 0) < 0) {
        *error = "out of memory";
        return false;
    }
    const uint8_t* planes[1] = {rgba};
    const int strides[1] = {s.options.width * 4};
    sws_scale(s.scaler, planes, strides, 0, s.options.height, s.picture->data, s.picture->linesize);
    s.picture->pts = s.picturePts++;
    if (int result = avcodec_send_frame(s.video, s.picture); result < 0)
        return Fail(error, "encoding failed", result);
    return s.Write(s.video, s.videoStream, error);
}

bool MovieEncoder::AddSound(const float* samples, size_t frames, std::string* error) {
    if (!state_ || !state_->headerWritten || state_->finished || !state_->audio) {
        *error = "the encoder takes no sound";
        return false;
    }
    State& s = *state_;
    // Long input goes through in pieces so that the temporary buffer stays small: 10000 frames
    // become 4096, 4096 and 1808.
    constexpr size_t kChunkFrames = 4096;
    std::vector<uint8_t*> planes(s.options.soundChannels);
    while (frames > 0) {
        const int in = static_cast<int>(std::min(frames, kChunkFrames));
        // An upper bound that counts what the resampler still holds; `got` is the real number and
        // can be smaller, even 0.
        const int capacity = swr_get_out_samples(s.resampler, in);
        uint8_t** out = nullptr;
        if (av_samples_alloc_array_and_samples(&out, nullptr, static_cast<int>(s.options.soundChannels),
                                               capacity, AV_SAMPLE_FMT_FLTP, 0) < 0) {
            *error = "out of memory";
            return false;
        }
        const auto* input = reinterpret_cast<const uint8_t*>(samples);
        const int got = swr_convert(s.resampler, out, capacity, &input, in);
        if (got > 0) av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(out), got);
        av_freep(&out[0]);
        av_freep(&out);
        if (got < 0) return Fail(error, "resampling failed", got);
        samples += static_cast<size_t>(in) * s.options.soundChannels;
        frames -= static_cast<size_t>(in);
        if (!s.EncodeSound(false, error)) return false;
    }
    return true;
}

bool MovieEncoder::Finish(std::string* error) {
    if (!state_ || !state_->headerWritten || state_->finished) {
        *error = "the encoder is not open";
        return false;
    }
    State& s = *state_;
    // Set before the draining, so that after a failure too neither more input nor a second Finish
    // is accepted.
    s.finished = true;
    if (s.audio) {
        // What the resampler still holds, then the encoder's delay.
        uint8_t** out = nullptr;
        const int capacity = swr_get_out_samples(s.resampler, 0);
        if (capacity > 0 &&
            av_samples_alloc_array_and_samples(&out, nullptr, static_cast<int>(s.options.soundChannels),
                                               capacity, AV_SAMPLE_FMT_FLTP, 0) >= 0) {
            const int got = swr_convert(s.resampler, out, capacity, nullptr, 0);
            if (got > 0) av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(out), got);
            av_freep(&out[0]);
            av_freep(&out);
        }
        if (!s.EncodeSound(true, error)) return false;
        // A null frame starts draining; Write then runs until EOF. The encoder takes no frames
        // after it.
        avcodec_send_frame(s.audio, nullptr);
        if (!s.Write(s.audio, s.soundStream, error)) return false;
    }
    avcodec_send_frame(s.video, nullptr);
    if (!s.Write(s.video, s.videoStream, error)) return false;
    // Also writes packets the muxer still held for interleaving, so both encoders must be drained
    // first.
    if (int result = av_write_trailer(s.format); result < 0)
        return Fail(error, "cannot write the index", result);
    // Buffered bytes may reach the disk only here, so a full disk can still show up now. It also
    // nulls `pb`, which keeps ~State from closing it again.
    if (int result = avio_closep(&s.format->pb); result < 0)
        return Fail(error, "cannot close the file", result);
    return true;
}

}  // namespace host
