/*
 * Drives tasks that read a file in slices and hand the outcome to a callback, which stores it in a
 * Result for the test to inspect. Each test mounts an archive first, then makes its tasks through
 * Reader and steps them by hand with RunToEnd, queries them directly or gives one to a TaskPool. A
 * SliceRecorder logs the slices and can hold the first, so that a stop or a destruction lands in
 * mid-read. A task that runs to its end calls back once, with an empty buffer on failure; one
 * destroyed early does not call back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/TaskPool.h"
#include "storage/AsyncFileReader.h"
#include "storage/StorageFixture.h"

namespace rinto {
namespace {

using test::Pattern;

class AsyncFileReaderTest : public test::StorageFixture {
protected:
    struct Result {
        int calls = 0;
        Buffer buffer;
    };

    // Runs the task a frame at a time, as its pool would, until it reports killed.
    static int RunToEnd(Task& task) {
        int frames = 0;
        // The time limit turns a task that never ends into a failed IsKilled check instead of a
        // hung test run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!task.IsKilled() && std::chrono::steady_clock::now() < deadline) {
            task.Prepare();
            task.UI(true);
            task.Update(1.0f);
            ++frames;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return frames;
    }

    // The callback keeps a reference to result, so result must outlive the task. Counting the
    // calls lets a test tell a missing callback from one that delivered an empty buffer.
    std::unique_ptr<Task> Reader(Result& result, const char* path, bool blocksInput = false) {
        return CreateAsyncFileReader(
            [&result](Buffer& buffer) {
                ++result.calls;
                result.buffer = std::move(buffer);
            },
            path, blocksInput);
    }
};

TEST_F(AsyncFileReaderTest, ReadsTwoAndAHalfMebibytesInThreeSlicesWithOneCallback) {
    const std::vector<u8> data = Pattern((5 << 20) / 2, 4);
    Build("a", {{"/font.fnt", data}});
    Mount({{"a", 0}});
    test::SliceRecorder recorder;
    Result result;
    auto task = Reader(result, "/font.fnt");
    EXPECT_EQ(result.calls, 0);  // never from the factory
    RunToEnd(*task);
    ASSERT_TRUE(task->IsKilled());
    task->Update(1.0f);  // a killed task still gets the rest of its frame
    EXPECT_EQ(result.calls, 1);
    ASSERT_EQ(result.buffer.size, data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), result.buffer.data));
    const auto slices = recorder.Slices();
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(slices[0].bytes, File::kSliceBytes);
    EXPECT_EQ(slices[1].bytes, File::kSliceBytes);
    EXPECT_EQ(slices[2].bytes, (1u << 20) / 2);
}

TEST_F(AsyncFileReaderTest, EndsWithAnEmptyBufferWhenTheFileCannotArrive) {
    Build("a", {{"/empty", {}}, {"/cut", Pattern(3 << 20, 1)}}, 1);
    Mount({{"a", 0}});
    File::ExistInfo info;
    ASSERT_TRUE(File::Exist("/cut", info));
    // This leaves 1 MiB and 10 bytes of a 3 MiB entry: the first slice arrives whole and the
    // second falls short. The bytes that did arrive must not reach the callback as a partial
    // buffer.
    std::filesystem::resize_file(info.path, info.offsetBytes + (1 << 20) + 10);
    for (const char* path : {"/missing", "/empty", "/cut"}) {
        SCOPED_TRACE(path);
        Result result;
        auto task = Reader(result, path);
        RunToEnd(*task);
        EXPECT_TRUE(task->IsKilled());
        EXPECT_EQ(result.calls, 1);
        EXPECT_TRUE(result.buffer.IsEmpty());
        EXPECT_EQ(result.buffer.size, 0u);
    }
}

TEST_F(AsyncFileReaderTest, EndsWhenTheArchiveReaderStopsBetweenSlices) {
    Build("a", {{"/f", Pattern(3 << 20, 1)}});
    Mount({{"a", 0}});
    test::SliceRecorder recorder(true);
    Result result;
    auto task = Reader(result, "/f");
    recorder.WaitHeld();
    // The first slice finishes while the reader stops, so the second can never be served.
    std::thread stop([] { File::Finalize(); });
    // Gives Finalize time to begin while the first slice is still held.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    recorder.Release();
    stop.join();
    RunToEnd(*task);
    EXPECT_TRUE(task->IsKilled());
    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.buffer.IsEmpty());
    EXPECT_EQ(recorder.Slices().size(), 1u);
}

TEST_F(AsyncFileReaderTest, InputAndDestructionMidRead) {
    Build("a", {{"/f", Pattern(3 << 20, 1)}});
    Mount({{"a", 0}});
    Result result;
    // The task blocks input only when it was asked to and input is still available to it, so UI
    // gives input && !blocksInput.
    EXPECT_FALSE(Reader(result, "/f", true)->UI(true));
    EXPECT_TRUE(Reader(result, "/f", false)->UI(true));
    EXPECT_FALSE(Reader(result, "/f", false)->UI(false));

    // Destroyed with a slice in flight: the handle closes before the buffer is freed.
    test::SliceRecorder recorder(true);
    auto pool = std::make_unique<TaskPool>();
    pool->AddTask(Reader(result, "/f"));
    recorder.WaitHeld();
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        recorder.Release();
    });
    pool.reset();
    release.join();
    // The pool destroyed the task before its read was complete, so the callback must not have run.
    EXPECT_EQ(result.calls, 0);
}

}  // namespace
}  // namespace rinto
