// A task that reads one whole file in 1 MiB slices, one step per frame, and hands the buffer to a
// callback. GL thread only, like every task.
//
// The callback runs exactly once, always from Update (never from the factory), and the task
// reports killed right after it:
//   - with the whole file when it was read completely;
//   - with an empty Buffer (data null, size 0) when no archive holds the path, when the file is
//     empty, when the archive file ended before the entry's data did, or when the archive
//     reader was stopped before the whole file had arrived. An empty buffer is the
//     failure flag: a successful read of a non-empty file never gives size 0.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/Task.h"
#include "base/Buffer.h"
#include "base/Types.h"
#include "storage/File.h"

namespace rinto {

class AsyncFileReader : public Task {
public:
    AsyncFileReader(std::function<void(Buffer&)> callback, const char* path, bool blocksInput);

    bool IsKilled() override { return state_ == STATE_FINISHED; }
    bool UI(bool active) override { return active && !blocksInput_; }
    void Update(float frames) override;

private:
    enum State { STATE_FINISHED = -1, STATE_ISSUE = 0, STATE_WAITING = 1 };

    void Step();
    void Issue();
    void Finish(bool complete);

    std::function<void(Buffer&)> callback_;
    bool blocksInput_;
    std::string path_;
    // Declared before the handle, so that destruction closes the handle (waiting for a slice in
    // flight) before the buffer it writes into is freed.
    Buffer buffer_;
    File::HandleRef handle_;
    u32 sizeBytes_ = 0;
    u32 offset_ = 0;
    u32 requestedBytes_ = 0;
    bool failed_ = false;
    const char* failure_ = nullptr;  // logged when the read ends without the file
    int state_ = STATE_ISSUE;
};

std::unique_ptr<Task> CreateAsyncFileReader(std::function<void(Buffer&)> callback, const char* path,
                                            bool blocksInput);

}  // namespace rinto
