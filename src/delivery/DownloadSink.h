// Where a download's body goes: its temporary file, written as each piece arrives, and hashed
// (SHA-256) on a thread of the sink's own from a bounded queue of copies, so that the hash, the
// slowest part, runs beside the network and the disk instead of after them.
//
// One thread uses a sink (the download thread); the hashing worker is the sink's own.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/SHA256.h"
#include "base/Types.h"

namespace rinto {

class DownloadSink {
public:
    // Copies queued for the hash beyond this wait for the worker, so memory stays bounded.
    static constexpr size_t kMaxQueuedBytes = 4u << 20;

    DownloadSink() = default;
    // Stops the worker and closes the file when Close was not called.
    ~DownloadSink();
    DownloadSink(const DownloadSink&) = delete;
    DownloadSink& operator=(const DownloadSink&) = delete;

    // Creates `path`, which must not exist. False with errno set.
    bool Open(const std::string& path);
    // A test seam: before the piece at `offsetBytes` is written, a non-zero errno fails it.
    void SetFault(std::function<int(u64 offsetBytes)> fault) { fault_ = std::move(fault); }
    // Writes the piece and queues it for the hash; false with errno set when the write failed.
    bool Write(const u8* data, size_t size);
    // Closes the file and gives the digest of everything written (64 lower-case hex digits).
    // False with errno set when the close failed.
    bool Close(std::string& sha256Hex);

private:
    void Hash();
    void Stop();

    int fd_ = -1;
    u64 writtenBytes_ = 0;
    std::function<int(u64)> fault_;
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<u8>> queue_;
    std::vector<std::vector<u8>> spare_;  // hashed pieces, reused
    size_t queuedBytes_ = 0;
    bool closing_ = false;
    SHA256 sha_;
};

}  // namespace rinto
