/*
 * Plays a movie by steering a video element of the page through an integer id. The constructor
 * hands over the movie's byte range; the control methods keep the started, stopped and suspended
 * flags here and tell the element to play or pause accordingly. The status methods ask the element
 * afresh through Query. An id of 0 means there is no element, and Query's default state then
 * reports a failed movie.
 */
#include "host/web/VideoMoviePlayer.h"

#include <cstring>

#include "host/Log.h"

extern "C" {
// host/web/library_rinto.js; the page's main thread.
int rinto_video_create(const char* path, unsigned offsetLow, unsigned offsetHigh, unsigned sizeBytes);
void rinto_video_play(int id, int play);
void rinto_video_state(int id, double* info);
int rinto_video_upload(int id, unsigned texture);
void rinto_video_destroy(int id);
}

namespace host {
namespace {

// The element's pictures arrive top row first; the runtime samples v = 0 at the bottom.
constexpr float kFlipMatrix[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};
// The element reads the movie from one array; an archive's movie past this is refused.
constexpr uint64_t kMaxMovieBytes = 1u << 30;

}  // namespace

std::unique_ptr<MoviePlayer> MoviePlayer::Create(const Source& source, const Options& options) {
    return std::make_unique<VideoMoviePlayer>(source, options);
}

VideoMoviePlayer::VideoMoviePlayer(const Source& source, const Options& options) : texture_(options.texture) {
    // Leaves id_ at 0, so the player is neither preparing nor playing from the outset.
    if (source.path.empty()) return;
    if (options.external) {
        Log("movie : the browser has no external textures");
        return;
    }
    if (source.sizeBytes == 0 || source.sizeBytes > kMaxMovieBytes) {
        Log("movie : %s holds no movie the browser can take (%llu bytes)", source.path.c_str(),
            static_cast<unsigned long long>(source.sizeBytes));
        return;
    }
    // The offset crosses as two 32-bit halves: 0x180000000 becomes low 0x80000000 and high 1. The
    // size fits in one, being at most 2^30 here.
    id_ = rinto_video_create(source.path.c_str(), static_cast<unsigned>(source.offsetBytes),
                             static_cast<unsigned>(source.offsetBytes >> 32),
                             static_cast<unsigned>(source.sizeBytes));
}

VideoMoviePlayer::~VideoMoviePlayer() {
    if (id_ != 0) rinto_video_destroy(id_);
}

VideoMoviePlayer::State VideoMoviePlayer::Query() const {
    State state;
    if (id_ == 0) return state;
    double info[6] = {};
    rinto_video_state(id_, info);
    state.failed = info[0] != 0;
    state.ready = info[1] != 0;
    state.ended = info[2] != 0;
    state.timeMs = info[3];
    state.width = static_cast<int>(info[4]);
    state.height = static_cast<int>(info[5]);
    return state;
}

bool VideoMoviePlayer::IsPreparing() {
    const State state = Query();
    return !state.failed && !state.ready;
}

// suspended_ is left out on purpose of the test: a suspended movie still counts as playing.
bool VideoMoviePlayer::IsPlaying() {
    const State state = Query();
    return started_ && !stopped_ && !state.failed && !state.ended;
}

int64_t VideoMoviePlayer::GetTime() {
    return static_cast<int64_t>(Query().timeMs);
}

void VideoMoviePlayer::Start() {
    started_ = true;
    stopped_ = false;
    // While suspended the start is only noted; Resume then sets the element going.
    if (id_ != 0 && !suspended_) rinto_video_play(id_, 1);
}

void VideoMoviePlayer::Stop() {
    stopped_ = true;
    if (id_ != 0) rinto_video_play(id_, 0);
}

void VideoMoviePlayer::Suspend() {
    suspended_ = true;
    if (id_ != 0) rinto_video_play(id_, 0);
}

void VideoMoviePlayer::Resume() {
    suspended_ = false;
    // A movie stopped before or during the suspension stays paused.
    if (id_ != 0 && started_ && !stopped_) rinto_video_play(id_, 1);
}

void VideoMoviePlayer::GetVideoSize(int* size) {
    size[0] = width_;
    size[1] = height_;
}

// The size is refreshed only after a successful upload, so GetVideoSize keeps describing the last
// delivered picture.
bool VideoMoviePlayer::UpdateTexture(float* matrix) {
    if (id_ == 0 || texture_ == 0 || !rinto_video_upload(id_, texture_)) return false;
    const State state = Query();
    width_ = state.width;
    height_ = state.height;
    // Maps v to 1 - v: v = 0 reads row coordinate 1, the picture's bottom, and v = 1 reads 0.
    std::memcpy(matrix, kFlipMatrix, sizeof(kFlipMatrix));
    return true;
}

unsigned VideoMoviePlayer::ReadAudio(int16_t*, unsigned) {
    return 0;
}

}  // namespace host
