#include "storage/AsyncFileReader.h"

#include <algorithm>
#include <utility>

#include "host/Log.h"

namespace rinto {

AsyncFileReader::AsyncFileReader(std::function<void(Buffer&)> callback, const char* path, bool blocksInput)
    : callback_(std::move(callback)), blocksInput_(blocksInput), path_(path ? path : "") {
    if (!handle_.Open(path, true)) {
        failed_ = true;  // the archive layer has logged it
        return;
    }
    sizeBytes_ = handle_.Size();
    if (sizeBytes_ == 0) {
        // No byte can arrive, so the completion test would never pass.
        failed_ = true;
        failure_ = "empty file";
        return;
    }
    buffer_ = Buffer(sizeBytes_);
    if (buffer_.IsEmpty()) {
        failed_ = true;
        failure_ = "out of memory";
        return;
    }
    // The first slice starts now; completion is only ever seen in Update, so the callback never
    // runs before the owner has added the task.
    Issue();
}

void AsyncFileReader::Update(float) {
    Step();
}

void AsyncFileReader::Issue() {
    handle_.Seek(offset_);
    requestedBytes_ = std::min(sizeBytes_ - offset_, File::kSliceBytes);
    if (handle_.Read(buffer_.data + offset_, requestedBytes_)) {
        state_ = STATE_WAITING;
        return;
    }
    // The handle has no other request, so a refusal means the archive reader has stopped: no
    // slice will ever come, and asking again every frame would never end.
    failed_ = true;
    failure_ = "archive reader stopped";
}

void AsyncFileReader::Step() {
    if (state_ == STATE_FINISHED) return;
    if (!failed_ && state_ == STATE_ISSUE) Issue();
    if (failed_) {
        Finish(false);
        return;
    }
    u32 bytes = 0;
    const int result = handle_.Poll(bytes);
    if (result == File::WAIT_PENDING) return;
    if (result == File::WAIT_CANCELLED || bytes < requestedBytes_) {
        // The archive file ended early: what is missing will not come on a retry.
        failure_ = result == File::WAIT_CANCELLED ? "cancelled" : "archive file too short";
        Finish(false);
        return;
    }
    offset_ += bytes;
    if (offset_ >= sizeBytes_) {
        Finish(true);
    } else {
        state_ = STATE_ISSUE;
    }
}

void AsyncFileReader::Finish(bool complete) {
    state_ = STATE_FINISHED;
    handle_.Close();
    if (!complete) {
        if (failure_) host::Log("async read failed : %s (%s)\n", path_.c_str(), failure_);
        buffer_ = Buffer();
    }
    if (callback_) callback_(buffer_);
}

std::unique_ptr<Task> CreateAsyncFileReader(std::function<void(Buffer&)> callback, const char* path,
                                            bool blocksInput) {
    return std::make_unique<AsyncFileReader>(std::move(callback), path, blocksInput);
}

}  // namespace rinto
