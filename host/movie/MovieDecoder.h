// Demuxes and decodes one MP4 movie with FFmpeg: pictures become RGBA, the sound becomes
// interleaved 16-bit stereo at kSoundRate. The bytes are outside input: only the MP4 demuxer and
// a short list of decoders are allowed, and the movie can never make the demuxer open another
// file. Used by one thread at a time (the player's worker, or a tool).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace host {

class MovieInput;

struct MovieStreamInfo {
    std::string container;
    // Zero when the container does not say.
    int64_t durationMicros = 0;
    // Pictures; width 0 when there are none.
    int width = 0;
    int height = 0;
    double framesPerSecond = 0;
    std::string videoCodec;
    std::string videoProfile;
    // Sound; rate 0 when there is none.
    unsigned soundRate = 0;
    unsigned soundChannels = 0;
    std::string soundCodec;
    std::string soundProfile;
};

struct MovieFrame {
    // From the start of the movie.
    int64_t timeMicros = 0;
    int width = 0;
    int height = 0;
    // Row 0 is the top; width x 4 bytes a row.
    std::vector<uint8_t> rgba;
};

class MovieDecoder {
public:
    static constexpr unsigned kSoundRate = 48000;
    static constexpr unsigned kSoundChannels = 2;
    // Pictures larger than this either way are refused.
    static constexpr int kMaxSide = 4096;

    MovieDecoder();
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // False, with `error` set, when the input is no MP4 or holds nothing this can decode.
    bool Open(std::unique_ptr<MovieInput> input, std::string* error);
    const MovieStreamInfo& Info() const { return info_; }
    bool HasVideo() const { return video_ != nullptr; }
    bool HasSound() const { return sound_ != nullptr; }

    // Reads and decodes until the next picture is out, in presentation order; the sound of the
    // packets read on the way is appended to `sound` (past 20 s of it, the rest is dropped).
    // False once the pictures have ended (at once when there are none). Damaged packets are
    // skipped.
    bool ReadFrame(MovieFrame* frame, std::vector<int16_t>* sound);
    // Reads and decodes until some sound was appended to `sound`; pictures read on the way wait
    // for ReadFrame. False when the sound has ended (SoundEnded) or when the pictures waiting
    // would outgrow their limit, so that ReadFrame must run first.
    bool ReadSound(std::vector<int16_t>* sound);
    bool SoundEnded() const { return soundEnded_; }

private:
    struct PacketDeleter {
        void operator()(AVPacket* packet) const;
    };
    using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

    bool OpenDecoder(int streamIndex, AVCodecContext** context, std::string* error);
    // One packet from the demuxer: pictures are queued, sound decoded at once. At the end of the
    // input the sound decoder is drained.
    void ReadPacket(std::vector<int16_t>* sound);
    void DecodeSound(const AVPacket* packet, std::vector<int16_t>* sound);
    void ConvertSound(std::vector<int16_t>* sound);
    bool ConvertPicture(MovieFrame* frame);

    std::unique_ptr<MovieInput> input_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* sound_ = nullptr;
    int videoStream_ = -1;
    int soundStream_ = -1;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    int scalerColorspace_ = -1;
    int scalerRange_ = -1;
    SwrContext* resampler_ = nullptr;
    int resamplerFormat_ = -1;
    int resamplerRate_ = 0;
    int resamplerChannels_ = 0;
    MovieStreamInfo info_;

    int64_t startMicros_ = 0;
    int64_t frameMicros_ = 0;  // one picture's duration, for pictures without a time
    int64_t lastFrameMicros_ = -1;
    bool soundStarted_ = false;
    std::deque<PacketPtr> pendingPictures_;
    size_t pendingBytes_ = 0;
    bool inputEnded_ = false;
    bool videoFlushed_ = false;
    bool videoEnded_ = false;
    bool soundEnded_ = false;
};

}  // namespace host
