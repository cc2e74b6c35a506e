// Temporary folders with ROM2 archives built by the tool's writer, and the archive layer started
// and stopped around each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "RomWriter.h"
#include "base/Types.h"
#include "host/Log.h"
#include "storage/File.h"

namespace rinto::test {

// Repeatable test bytes: the same size and seed always give the same content, and a shorter
// pattern is a prefix of a longer one with the same seed. The arithmetic wraps at 32 bits. For
// seed 0, x starts at 1, becomes 1015568748, and the first byte is 60.
inline std::vector<u8> Pattern(size_t size, u32 seed) {
    std::vector<u8> bytes(size);
    u32 x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        bytes[i] = u8(x >> 24);
    }
    return bytes;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<u8> ReadDiskFile(const std::filesystem::path& path) {
    std::vector<u8> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        u8 chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return bytes;
}

// Creates missing parent folders and replaces an existing file. A failed ASSERT returns from this
// helper only; the calling test runs on.
inline void WriteDiskFile(const std::filesystem::path& path, const std::vector<u8>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) {
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    std::fclose(f);
}

// Collects log lines while alive.
class LogCapture {
public:
    // There is one sink for the process, so a newer capture takes over from an older one, and
    // destroying either leaves no sink set.
    LogCapture() { host::SetLogSink(&LogCapture::Sink, this); }
    ~LogCapture() { host::SetLogSink(nullptr, nullptr); }
    std::vector<std::string> Lines() {
        // Lines may arrive from other threads, so the caller gets a copy made under the lock.
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    static void Sink(const char* line, void* user) {
        auto* self = static_cast<LogCapture*>(user);
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->lines_.push_back(line);
    }
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Gives each test an empty folder and a started archive layer. Build and Mount work on that same
// folder, so a test names an archive once, without path or extension.
class StorageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Parameterized and typed tests have '/' in their names, which would otherwise create
        // nested folders.
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        // The process id keeps test processes running in parallel apart; the test name separates
        // tests within one process.
        dir_ = std::filesystem::temp_directory_path() / ("rinto-storage-" + std::to_string(getpid())) / name;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        File::Initialize();
    }
    void TearDown() override {
        // The observer goes first, so no callback stays registered while the layer shuts down; the
        // folder is deleted only after that.
        File::SetSliceObserver(nullptr, nullptr);
        File::Finalize();
        std::filesystem::remove_all(dir_);
    }

    // Directory for MountArchives, ending with a separator.
    std::string Dir() const { return dir_.string() + "/"; }

    // Builds `name`.rom in Dir() from archive paths and contents.
    void Build(const std::string& name, const std::map<std::string, std::vector<u8>>& files,
               u32 unitBytes = tool::RomWriter::kDefaultUnitBytes) {
        tool::RomWriter writer;
        std::string error;
        // The map yields paths in sorted order, so the order written in the test does not affect
        // the archive.
        for (const auto& [path, data] : files) ASSERT_TRUE(writer.AddFile(path, data, error)) << error;
        ASSERT_TRUE(writer.Write(Dir() + name + ".rom", unitBytes, error)) << error;
    }

    void Mount(const std::vector<File::MountParam>& params) { File::MountArchives(params, Dir()); }

    std::filesystem::path dir_;
};

// Records the reader thread's slices; optionally holds the first one until released, so a test
// can queue more work while a request is known to be in flight.
class SliceRecorder {
public:
    explicit SliceRecorder(bool holdFirst = false) : hold_(holdFirst) {
        // Registered in the body, when all members exist, since the reader thread may call Observe
        // at once.
        File::SetSliceObserver(&Observe, this);
    }
    ~SliceRecorder() {
        // Must come first: a reader still held in Observe would otherwise wait for a release that
        // never comes.
        Release();
        File::SetSliceObserver(nullptr, nullptr);
    }

    struct Slice {
        const File::Handle* handle;
        u32 bytes;
    };
    std::vector<Slice> Slices() {
        std::lock_guard<std::mutex> lock(mutex_);
        return slices_;
    }
    // Blocks until the held first slice has been read.
    void WaitHeld() {
        std::unique_lock<std::mutex> lock(mutex_);
        // Needs holdFirst, as holding_ is set nowhere else. It is never cleared, so a call after
        // the slice has arrived returns immediately.
        changed_.wait(lock, [this] { return holding_; });
    }
    // May be called repeatedly. Called before the first slice, it cancels the hold altogether.
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        hold_ = false;
        changed_.notify_all();
    }

private:
    static void Observe(const File::Handle* handle, u32 bytes, void* user) {
        auto* self = static_cast<SliceRecorder*>(user);
        std::unique_lock<std::mutex> lock(self->mutex_);
        // Recorded before the hold, so Slices() already contains the held slice. The wait below
        // gives up the mutex, which lets the test call Slices() and Release() meanwhile.
        self->slices_.push_back({handle, bytes});
        if (self->hold_) {
            self->holding_ = true;
            self->changed_.notify_all();
            self->changed_.wait(lock, [self] { return !self->hold_; });
        }
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    bool hold_;
    bool holding_ = false;
    std::vector<Slice> slices_;
};

}  // namespace rinto::test
