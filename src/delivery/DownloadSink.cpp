/*
 * Writes each piece to the file on the calling thread, then queues a copy that the worker hashes
 * in the same order. The mutex guards the queue, the spare buffers, the byte count and the closing
 * flag, and one condition variable serves both directions. Open comes first, and the digest is
 * ready only once Close has joined the worker.
 */
#include "delivery/DownloadSink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace rinto {

DownloadSink::~DownloadSink() {
    Stop();
    if (fd_ >= 0) ::close(fd_);
}

bool DownloadSink::Open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) return false;
    sha_.Reset();
    worker_ = std::thread(&DownloadSink::Hash, this);
    return true;
}

bool DownloadSink::Write(const u8* data, size_t size) {
    if (fault_) {
        if (const int error = fault_(writtenBytes_)) {
            errno = error;
            return false;
        }
    }
    for (size_t done = 0; done < size;) {
        const ssize_t wrote = ::write(fd_, data + done, size - done);
        if (wrote < 0 && errno == EINTR) continue;
        // A write of nothing sets no errno, so one is supplied for the caller.
        if (wrote == 0) errno = EIO;
        if (wrote <= 0) return false;
        done += size_t(wrote);
    }
    writtenBytes_ += size;

    std::unique_lock<std::mutex> lock(mutex_);
    // Tested before the piece is added, so the queue can pass the limit by one piece.
    changed_.wait(lock, [&] { return queuedBytes_ < kMaxQueuedBytes; });
    std::vector<u8> piece;
    if (!spare_.empty()) {
        piece = std::move(spare_.back());
        spare_.pop_back();
    }
    piece.assign(data, data + size);
    queuedBytes_ += size;
    queue_.push_back(std::move(piece));
    lock.unlock();
    changed_.notify_all();
    return true;
}

void DownloadSink::Hash() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
        // An empty queue here means closing; pieces still waiting are hashed first.
        if (queue_.empty()) return;
        std::vector<u8> piece = std::move(queue_.front());
        queue_.pop_front();
        // Hashing runs unlocked, so Write can queue more meanwhile.
        lock.unlock();
        sha_.Update(piece.data(), piece.size());
        lock.lock();
        queuedBytes_ -= piece.size();
        piece.clear();
        spare_.push_back(std::move(piece));
        changed_.notify_all();
    }
}

void DownloadSink::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

bool DownloadSink::Close(std::string& sha256Hex) {
    Stop();
    const int result = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    if (result != 0) return false;
    sha256Hex = SHA256::ToHex(sha_.Finish());
    return true;
}

}  // namespace rinto
