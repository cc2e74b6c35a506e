/*
 * Connects vorbisfile to an InputStream and wraps its calls. Open registers four callbacks with
 * this object as their source, so the library reads, seeks and closes through stream_ and
 * position_. Every query checks open_ first and returns an empty or failing result when nothing is
 * open. The object must stay at its address while open, because the library keeps the pointer to
 * it.
 */
#include "sound/VorbisDecoder.h"

#include <cctype>
#include <cstring>

#if RINTO_VORBIS_TREMOR
#include <tremor/ivorbisfile.h>
#else
#include <vorbis/vorbisfile.h>
#endif

#include "storage/InputStream.h"

namespace rinto {

// Defined here so that the header does not depend on which of the two Vorbis libraries is used.
struct VorbisDecoder::State {
    OggVorbis_File file;
};

VorbisDecoder::VorbisDecoder() : state_(std::make_unique<State>()) {}

VorbisDecoder::~VorbisDecoder() {
    Close();
}

// Follows fread: the result counts whole items, not bytes, and 0 means that none could be read.
size_t VorbisDecoder::ReadEntry(void* ptr, size_t size, size_t count, void* source) {
    auto* self = static_cast<VorbisDecoder*>(source);
    if (size == 0 || count == 0) return 0;
    const size_t wanted = size * count;
    const uint32_t length = wanted > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(wanted);
    // position_ is the decoder's own place in the stream, so the stream is moved there before each
    // read, wherever it stood.
    self->stream_->Seek(self->position_);
    // Bytes of an incomplete last item are not counted, and the next read begins with them: 10
    // bytes read in items of 4 give 2 items and advance by 8.
    const size_t items = self->stream_->Read(ptr, length) / size;
    self->position_ += static_cast<uint32_t>(items * size);
    return items;
}

int VorbisDecoder::SeekEntry(void* source, int64_t offset, int whence) {
    auto* self = static_cast<VorbisDecoder*>(source);
    // Only the low 32 bits are kept. A negative offset still works, because unsigned addition
    // wraps: -10 from position 100 gives 90.
    const uint32_t low = static_cast<uint32_t>(offset);
    switch (whence) {
        case SEEK_SET:
            self->position_ = low;
            break;
        case SEEK_CUR:
            self->position_ += low;
            break;
        case SEEK_END:
            self->position_ = self->stream_->Size() + low;
            break;
        default:
            return -1;
    }
    return 0;
}

int VorbisDecoder::CloseEntry(void* source) {
    static_cast<VorbisDecoder*>(source)->stream_->Close();
    return 0;
}

long VorbisDecoder::TellEntry(void* source) {
    return static_cast<long>(static_cast<VorbisDecoder*>(source)->position_);
}

bool VorbisDecoder::Open(InputStream* stream) {
    Close();
    if (!stream) return false;
    stream_ = stream;
    position_ = 0;
    ov_callbacks callbacks;
    callbacks.read_func = &VorbisDecoder::ReadEntry;
    // The lambda bridges the library's 64-bit type and int64_t, which may be different types on
    // some platforms.
    callbacks.seek_func = [](void* source, ogg_int64_t offset, int whence) {
        return SeekEntry(source, static_cast<int64_t>(offset), whence);
    };
    callbacks.close_func = &VorbisDecoder::CloseEntry;
    callbacks.tell_func = &VorbisDecoder::TellEntry;
    // On failure the decoder has not taken the stream; the caller still owns what it opened.
    if (ov_open_callbacks(this, &state_->file, nullptr, 0, callbacks) != 0) {
        stream_ = nullptr;
        return false;
    }
    open_ = true;
    return true;
}

void VorbisDecoder::Close() {
    // After a failed Open this returns early, so the caller's stream is not closed.
    if (!open_) return;
    // ov_clear calls CloseEntry, which uses stream_, so the pointer may be cleared only
    // afterwards.
    ov_clear(&state_->file);
    open_ = false;
    stream_ = nullptr;
}

unsigned VorbisDecoder::GetChannels() const {
    if (!open_) return 0;
    // The link number -1 asks for the logical bitstream being decoded at the moment.
    const vorbis_info* info = ov_info(&state_->file, -1);
    return info && info->channels > 0 ? static_cast<unsigned>(info->channels) : 0;
}

unsigned VorbisDecoder::GetRate() const {
    if (!open_) return 0;
    const vorbis_info* info = ov_info(&state_->file, -1);
    return info && info->rate > 0 ? static_cast<unsigned>(info->rate) : 0;
}

uint64_t VorbisDecoder::GetTotalFrames() {
    if (!open_) return 0;
    // Here -1 asks for the sum over all logical bitstreams; a stream that cannot be seeked gives a
    // negative error code, reported as 0.
    const ogg_int64_t total = ov_pcm_total(&state_->file, -1);
    return total > 0 ? static_cast<uint64_t>(total) : 0;
}

std::vector<std::string> VorbisDecoder::GetComments() const {
    std::vector<std::string> comments;
    if (!open_) return comments;
    const vorbis_comment* comment = ov_comment(&state_->file, -1);
    if (!comment) return comments;
    for (int i = 0; i < comment->comments; ++i) {
        // The length is passed explicitly because a comment may hold zero bytes.
        comments.emplace_back(comment->user_comments[i], static_cast<size_t>(comment->comment_lengths[i]));
    }
    return comments;
}

std::optional<uint64_t> VorbisDecoder::FindNumberComment(const char* prefix) const {
    const size_t prefixLength = std::strlen(prefix);
    for (const std::string& comment : GetComments()) {
        // The comparison is case-sensitive, so "loopstart=" does not match "LOOPSTART=".
        if (comment.compare(0, prefixLength, prefix) != 0) continue;
        uint64_t value = 0;
        size_t i = prefixLength;
        for (; i < comment.size() && std::isdigit(static_cast<unsigned char>(comment[i])); ++i) {
            value = value * 10 + static_cast<uint64_t>(comment[i] - '0');
        }
        // The first comment with the prefix decides, even if a later one has digits.
        // "LOOPSTART=12ab" gives 12, while "LOOPSTART=ab" gives nothing.
        if (i == prefixLength) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

bool VorbisDecoder::Seek(uint64_t frame) {
    return open_ && ov_pcm_seek(&state_->file, static_cast<ogg_int64_t>(frame)) == 0;
}

uint64_t VorbisDecoder::Tell() {
    if (!open_) return 0;
    const ogg_int64_t position = ov_pcm_tell(&state_->file);
    // An error and the very start both give 0.
    return position > 0 ? static_cast<uint64_t>(position) : 0;
}

long VorbisDecoder::Read(void* buffer, int bytes) {
    if (!open_) return -1;
    int section = 0;
#if RINTO_VORBIS_TREMOR
    return ov_read(&state_->file, static_cast<char*>(buffer), bytes, &section);
#else
    // The constants ask for little-endian, 2-byte, signed samples. One call may return fewer bytes
    // than asked for before the end, so callers have to loop until it returns 0.
    return ov_read(&state_->file, static_cast<char*>(buffer), bytes, 0, 2, 1, &section);
#endif
}

}  // namespace rinto
