/*
 * Decodes an MP4 file into RGBA pictures and 16-bit stereo sound at one fixed rate, both timed
 * from the container's start. Open must succeed first; it chooses at most one stream of each kind.
 * ReadFrame and ReadSound both draw on ReadPacket, which decodes sound on the spot but only queues
 * compressed pictures in pendingPictures_. Asking for a picture can therefore yield sound too, and
 * asking for sound can fill the picture queue until ReadSound gives up. frame_ and packet_ are
 * shared scratch objects, released after each use.
 */
#include "host/movie/MovieDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

#include "host/movie/FFmpegLog.h"
#include "host/movie/MovieInput.h"

namespace host {
namespace {

// Compressed pictures held back while the sound runs ahead of them in the file.
constexpr size_t kMaxPendingBytes = 16u << 20;
// A first sound packet later than this is taken as damage, not as a late start.
constexpr int64_t kMaxLeadingSilenceMicros = 10'000'000;
// This and kMaxSoundRate bound values that come from the file; ConvertSound skips a decoded frame
// that exceeds either.
constexpr int kMaxSoundChannels = 8;
// Sound a single read may produce before the rest is dropped: a file whose pictures lie far
// behind its sound must not make one ReadFrame hold the whole soundtrack in memory.
constexpr size_t kMaxSoundPerRead = size_t(20) * MovieDecoder::kSoundRate * MovieDecoder::kSoundChannels;
constexpr int kMaxSoundRate = 384000;

// FFmpeg's demuxer for this family goes by the whole list of names; the same list serves as the
// whitelist in Open.
const char* const kContainers = "mov,mp4,m4a,3gp,3g2,mj2";
const AVCodecID kVideoCodecs[] = {AV_CODEC_ID_H264, AV_CODEC_ID_HEVC, AV_CODEC_ID_MPEG4};
const AVCodecID kSoundCodecs[] = {AV_CODEC_ID_AAC, AV_CODEC_ID_MP3};

template <size_t N>
bool Allowed(AVCodecID id, const AVCodecID (&list)[N]) {
    return std::find(std::begin(list), std::end(list), id) != std::end(list);
}

// A movie names no other file we would open: references to other files are refused.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

}  // namespace

void MovieDecoder::PacketDeleter::operator()(AVPacket* packet) const {
    // av_packet_free clears the pointer it is given, which here is just the local copy.
    av_packet_free(&packet);
}

MovieDecoder::MovieDecoder() {
    RouteFFmpegLog();
}

// Each of these calls accepts a null pointer, so this also works after an Open that failed
// halfway. The members are destroyed after this body, so input_ still exists while format_, which
// reads through it, is closed.
MovieDecoder::~MovieDecoder() {
    pendingPictures_.clear();
    sws_freeContext(scaler_);
    swr_free(&resampler_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&video_);
    avcodec_free_context(&sound_);
    avformat_close_input(&format_);
}

bool MovieDecoder::Open(std::unique_ptr<MovieInput> input, std::string* error) {
    error->clear();
    if (!input || !input->Context()) {
        *error = "no input";
        return false;
    }
    // Held for the decoder's whole life, since every later packet is read through its context.
    input_ = std::move(input);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    format_ = avformat_alloc_context();
    if (!frame_ || !packet_ || !format_) {
        *error = "out of memory";
        return false;
    }
    format_->pb = input_->Context();
    // Tells FFmpeg that the I/O context belongs to the caller, so closing format_ leaves it to
    // input_.
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    format_->io_open = RefuseOpen;
    // The format context frees this string itself, so it needs a copy from FFmpeg's allocator.
    format_->format_whitelist = av_strdup(kContainers);
    // Naming the demuxer skips the guess from the file's content; other data fails to open.
    const AVInputFormat* mp4 = av_find_input_format("mp4");
    // On failure the context is freed and the pointer cleared.
    if (int result = avformat_open_input(&format_, nullptr, mp4, nullptr); result < 0) {
        *error = "not an MP4 file (" + ErrorText(result) + ")";
        return false;
    }
    if (int result = avformat_find_stream_info(format_, nullptr); result < 0) {
        *error = "no stream information (" + ErrorText(result) + ")";
        return false;
    }
    info_.container = format_->iformat ? format_->iformat->name : "";
    if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
        info_.durationMicros = format_->duration;
    // Subtracted from the picture and sound timestamps later, so a file whose times begin at
    // 5,000,000 still plays from 0.
    if (format_->start_time != AV_NOPTS_VALUE) startMicros_ = format_->start_time;

    const int video = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A picture stream with another codec or an excessive size is passed over, not treated as an
    // error, so the movie can still play its sound.
    if (video >= 0 && Allowed(format_->streams[video]->codecpar->codec_id, kVideoCodecs)) {
        const AVCodecParameters* parameters = format_->streams[video]->codecpar;
        if (parameters->width > 0 && parameters->height > 0 && parameters->width <= kMaxSide &&
            parameters->height <= kMaxSide && OpenDecoder(video, &video_, error)) {
            videoStream_ = video;
            info_.width = parameters->width;
            info_.height = parameters->height;
            const AVStream* stream = format_->streams[video];
            // The average rate is preferred, and the stream's base rate stands in when there is
            // none.
            AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            if (rate.num > 0 && rate.den > 0) {
                info_.framesPerSecond = av_q2d(rate);
                // One frame in microseconds: 25/1 gives 40,000 and 30000/1001 gives 33,367,
                // rounded to the nearest.
                frameMicros_ = av_rescale(AV_TIME_BASE, rate.den, rate.num);
            }
            info_.videoCodec = avcodec_get_name(parameters->codec_id);
            if (const char* profile = avcodec_profile_name(parameters->codec_id, parameters->profile)) {
                info_.videoProfile = profile;
            }
        }
    }
    const int sound = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (sound >= 0 && Allowed(format_->streams[sound]->codecpar->codec_id, kSoundCodecs) &&
        OpenDecoder(sound, &sound_, error)) {
        soundStream_ = sound;
        const AVCodecParameters* parameters = format_->streams[sound]->codecpar;
        // Clamped before the cast, or a negative value would turn into a huge unsigned one.
        info_.soundRate = static_cast<unsigned>(std::max(parameters->sample_rate, 0));
        info_.soundChannels = static_cast<unsigned>(std::max(parameters->ch_layout.nb_channels, 0));
        info_.soundCodec = avcodec_get_name(parameters->codec_id);
        if (const char* profile = avcodec_profile_name(parameters->codec_id, parameters->profile)) {
            info_.soundProfile = profile;
        }
    }
    if (!video_ && !sound_) {
        // Keeps the more exact reason if OpenDecoder has already written one.
        if (error->empty()) *error = "no picture or sound stream that can be decoded";
        return false;
    }
    // One usable stream is enough, so a message left by the other must not reach the caller of a
    // successful Open.
    error->clear();
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        const int index = static_cast<int>(i);
        // Lets the demuxer skip packets of streams nobody reads.
        if (index != videoStream_ && index != soundStream_) format_->streams[i]->discard = AVDISCARD_ALL;
    }
    videoEnded_ = !video_;
    soundEnded_ = !sound_;
    return true;
}

// Writes *context only on success. Open relies on this: a null video_ or sound_ means that the
// stream is not available.
bool MovieDecoder::OpenDecoder(int streamIndex, AVCodecContext** context, std::string* error) {
    const AVCodecParameters* parameters = format_->streams[streamIndex]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        *error = std::string("no decoder for ") + avcodec_get_name(parameters->codec_id);
        return false;
    }
    AVCodecContext* created = avcodec_alloc_context3(codec);
    if (!created) {
        *error = "out of memory";
        return false;
    }
    // One thread: a movie is decoded well ahead of its clock, and the order of work stays fixed.
    created->thread_count = 1;
    int result = avcodec_parameters_to_context(created, parameters);
    if (result >= 0) {
        // Gives the decoder the unit of the packet timestamps, which the codec parameters do not
        // carry.
        created->pkt_timebase = format_->streams[streamIndex]->time_base;
        result = avcodec_open2(created, codec, nullptr);
    }
    if (result < 0) {
        *error = std::string("cannot open the ") + codec->name + " decoder (" + ErrorText(result) + ")";
        avcodec_free_context(&created);
        return false;
    }
    *context = created;
    return true;
}

// Asks the decoder for a finished picture first and feeds it only when it wants more input,
// because one packet need not give one picture. Sound met on the way is appended to `sound`. False
// means that the pictures have ended for good.
bool MovieDecoder::ReadFrame(MovieFrame* frame, std::vector<int16_t>* sound) {
    while (!videoEnded_) {
        const int received = avcodec_receive_frame(video_, frame_);
        if (received == 0) {
            const bool converted = ConvertPicture(frame);
            av_frame_unref(frame_);
            if (converted) return true;
            // A picture that cannot be converted is skipped, and the loop tries the next one.
            continue;
        }
        // Anything but a request for input, the regular end included, finishes the pictures.
        if (received != AVERROR(EAGAIN)) {
            videoEnded_ = true;
            break;
        }
        if (!pendingPictures_.empty()) {
            PacketPtr packet = std::move(pendingPictures_.front());
            pendingPictures_.pop_front();
            // Must match what ReadPacket added for this packet; ReadSound depends on the total to
            // know when to stop.
            pendingBytes_ -= static_cast<size_t>(packet->size);
            // A packet the decoder rejects is damage; the next one may decode.
            avcodec_send_packet(video_, packet.get());
        } else if (inputEnded_) {
            // The decoder is flushed once. If it still asks for input after that, nothing more can
            // come, and ending here keeps the loop from running forever.
            if (videoFlushed_) {
                videoEnded_ = true;
                break;
            }
            // A null packet starts the drain: the following rounds receive the pictures the
            // decoder was still holding back.
            avcodec_send_packet(video_, nullptr);
            videoFlushed_ = true;
        } else {
            ReadPacket(sound);
        }
    }
    return false;
}

bool MovieDecoder::ReadSound(std::vector<int16_t>* sound) {
    const size_t before = sound->size();
    // Loops because a packet may belong to the pictures or give no sound yet.
    while (sound->size() == before) {
        // Two different reasons share this false, and the caller tells them apart with
        // SoundEnded(). Too many pending bytes are only a pause, which ends as ReadFrame uses up
        // the queue.
        if (soundEnded_ || pendingBytes_ > kMaxPendingBytes) return false;
        ReadPacket(sound);
    }
    return true;
}

void MovieDecoder::ReadPacket(std::vector<int16_t>* sound) {
    if (inputEnded_) return;
    // A read error is handled like the end of the file; pictures already queued can still be
    // decoded by ReadFrame.
    if (av_read_frame(format_, packet_) < 0) {
        inputEnded_ = true;
        if (sound_ && !soundEnded_) {
            // Drains the decoder and the resampler before the sound is marked as ended, so the
            // last samples are not lost.
            DecodeSound(nullptr, sound);
            soundEnded_ = true;
        }
        return;
    }
    if (packet_->stream_index == videoStream_ && !videoEnded_) {
        // The clone holds its own reference to the data, so packet_ can be reused for the next
        // read. If it cannot be made, this one packet is left out.
        PacketPtr queued(av_packet_clone(packet_));
        if (queued) {
            pendingBytes_ += static_cast<size_t>(queued->size);
            pendingPictures_.push_back(std::move(queued));
        }
    } else if (packet_->stream_index == soundStream_ && !soundEnded_) {
        DecodeSound(packet_, sound);
    }
    av_packet_unref(packet_);
}

void MovieDecoder::DecodeSound(const AVPacket* packet, std::vector<int16_t>* sound) {
    // A rejected packet is skipped. With a null packet the work goes on regardless, since the
    // drain must still empty the decoder and the resampler.
    if (avcodec_send_packet(sound_, packet) < 0 && packet) return;
    while (avcodec_receive_frame(sound_, frame_) == 0) {
        ConvertSound(sound);
        av_frame_unref(frame_);
    }
    if (!packet && resampler_) {
        // What the resampler still holds.
        for (;;) {
            const size_t at = sound->size();
            constexpr int kTailFrames = 4096;
            // Makes room for a full block, then cuts back to what arrived: 1,000 frames out of
            // 4,096 keep 1,000, and the next round asks again until none come.
            sound->resize(at + kTailFrames * kSoundChannels);
            auto* out = reinterpret_cast<uint8_t*>(sound->data() + at);
            const int got = swr_convert(resampler_, &out, kTailFrames, nullptr, 0);
            sound->resize(at + static_cast<size_t>(std::max(got, 0)) * kSoundChannels);
            if (got <= 0) break;
        }
    }
}

void MovieDecoder::ConvertSound(std::vector<int16_t>* sound) {
    // Tested before each decoded frame, so the buffer can pass the limit by what one frame adds.
    if (sound->size() >= kMaxSoundPerRead) return;
    const int channels = frame_->ch_layout.nb_channels;
    if (frame_->nb_samples <= 0 || channels <= 0 || channels > kMaxSoundChannels ||
        frame_->sample_rate <= 0 || frame_->sample_rate > kMaxSoundRate) {
        return;
    }
    // The sample format, rate or channel count can change within a stream, and a resampler fits
    // only the combination it was built for.
    if (!resampler_ || resamplerFormat_ != frame_->format || resamplerRate_ != frame_->sample_rate ||
        resamplerChannels_ != channels) {
        swr_free(&resampler_);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout in = {};
        // Some files give a channel count without saying which speakers are meant; the default
        // layout for that count is used then, such as stereo for 2.
        if (av_channel_layout_copy(&in, &frame_->ch_layout) < 0 || in.order == AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_uninit(&in);
            av_channel_layout_default(&in, channels);
        }
        const int result =
            swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, kSoundRate, &in,
                                static_cast<AVSampleFormat>(frame_->format), frame_->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        if (result < 0 || swr_init(resampler_) < 0) {
            // Leaves the pointer null, so the next frame tries to build a resampler again.
            swr_free(&resampler_);
            return;
        }
        resamplerFormat_ = frame_->format;
        resamplerRate_ = frame_->sample_rate;
        resamplerChannels_ = channels;
    }
    if (!soundStarted_) {
        // Set whether or not a timestamp exists: silence may be added only ahead of the very first
        // sound.
        soundStarted_ = true;
        // A sound that starts after the pictures begins with silence, so both keep one clock.
        const AVStream* stream = format_->streams[soundStream_];
        const int64_t pts = frame_->best_effort_timestamp;
        if (pts != AV_NOPTS_VALUE) {
            const int64_t lead = av_rescale_q(pts, stream->time_base, AV_TIME_BASE_Q) - startMicros_;
            // A lead of 500,000 becomes kSoundRate / 2 frames of zeros. Sound that starts with or
            // before the container's start gets none.
            if (lead > 0 && lead <= kMaxLeadingSilenceMicros) {
                sound->resize(
                    sound->size() + static_cast<size_t>(lead * kSoundRate / 1'000'000) * kSoundChannels, 0);
            }
        }
    }
    // An upper bound that includes samples the resampler kept from earlier calls. The buffer grows
    // by this much and is trimmed below to the frames really written; an error counts as none.
    const int capacity = swr_get_out_samples(resampler_, frame_->nb_samples);
    if (capacity <= 0) return;
    const size_t at = sound->size();
    sound->resize(at + static_cast<size_t>(capacity) * kSoundChannels);
    auto* out = reinterpret_cast<uint8_t*>(sound->data() + at);
    const int got = swr_convert(resampler_, &out, capacity,
                                const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
    sound->resize(at + static_cast<size_t>(std::max(got, 0)) * kSoundChannels);
}

bool MovieDecoder::ConvertPicture(MovieFrame* frame) {
    const int width = frame_->width;
    const int height = frame_->height;
    // Checks the decoded frame's own size, because it can differ from the one the container
    // announced and Open checked.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    SwsContext* scaler =
        sws_getCachedContext(scaler_, width, height, static_cast<AVPixelFormat>(frame_->format), width,
                             height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return false;
    // Only pictures tagged BT.709 get that matrix; all others, untagged ones included, use the
    // default. Range is 1 for full-range input and 0 for limited.
    const int colorspace = frame_->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
    const int range = frame_->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    if (scaler != scaler_ || colorspace != scalerColorspace_ || range != scalerRange_) {
        // The output is full range with neutral brightness; contrast and saturation are 16.16
        // fixed point, so 1 << 16 stands for 1.0.
        sws_setColorspaceDetails(scaler, sws_getCoefficients(colorspace), range,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        scalerColorspace_ = colorspace;
        scalerRange_ = range;
    }
    scaler_ = scaler;
    frame->width = width;
    frame->height = height;
    // Four bytes per pixel without row padding: 1920 by 1080 takes 8,294,400 bytes. The factors
    // are widened first so the product is not computed in int.
    frame->rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    uint8_t* planes[4] = {frame->rgba.data(), nullptr, nullptr, nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    if (sws_scale(scaler_, frame_->data, frame_->linesize, 0, height, planes, strides) != height)
        return false;

    const AVStream* stream = format_->streams[videoStream_];
    const int64_t pts = frame_->best_effort_timestamp;
    int64_t micros = 0;
    if (pts != AV_NOPTS_VALUE) {
        // A timestamp of 90,000 in units of 1/30,000 second is 3,000,000 microseconds, less the
        // container's start. Without a timestamp the picture follows the previous one by one
        // frame, or gets 0 if there is none.
        micros = av_rescale_q(pts, stream->time_base, AV_TIME_BASE_Q) - startMicros_;
    } else if (lastFrameMicros_ >= 0) {
        micros = lastFrameMicros_ + frameMicros_;
    }
    // A picture stamped before the container's start is shown at 0, so callers never see a
    // negative time.
    frame->timeMicros = std::max<int64_t>(micros, 0);
    lastFrameMicros_ = frame->timeMicros;
    return true;
}

}  // namespace host
