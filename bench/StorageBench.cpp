// The archive layer against plain stdio over the same bytes: streaming a 256 MiB entry, loading
// 1 000 small files through the cache, and path lookups in an archive of 10 000 entries.
// Each pair reports bytes or items per second; the ratio of a pair is the figure of interest.

#include <benchmark/benchmark.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "RomWriter.h"
#include "storage/Archive.h"
#include "storage/CachedFile.h"
#include "storage/File.h"
#include "storage/FileInputStream.h"

namespace {

using namespace rinto;
namespace fs = std::filesystem;

// The shift is unsigned and gives 268435456, which still fits a u32.
constexpr u32 kLargeBytes = 256u << 20;
constexpr int kSmallFiles = 1000;
constexpr u32 kSmallBytes = 4096;
constexpr int kLookupFiles = 10000;

std::string SmallPath(int i) {
    return "/small/f" + std::to_string(i) + ".bin";
}
// A hundred files share each directory: 1234 gives /voice/ch12/v1234.ogg, so the 10 000 entries
// spread over 100 directories.
std::string LookupPath(int i) {
    return "/voice/ch" + std::to_string(i / 100) + "/v" + std::to_string(i) + ".ogg";
}

// Builds the archives once per process, mounts them, and removes them at exit.
class Fixture {
public:
    // The static is built by whichever benchmark asks first and then shared, so a filtered run
    // that needs no archive never pays for it. Its destructor runs at normal exit.
    static Fixture& Get() {
        static Fixture fixture;
        return fixture;
    }
    const std::string& ArchivePath() const { return archivePath_; }

private:
    Fixture() {
        // The process id keeps two runs at the same time out of each other's directory.
        dir_ = fs::temp_directory_path() / ("rinto-bench-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        tool::RomWriter writer;
        std::string error;
        std::vector<u8> large(kLargeBytes);
        // One byte in each 4096 is set to the block's number modulo 256, so block 257 gets 1; the
        // rest stays zero.
        for (u32 i = 0; i < kLargeBytes; i += 4096) large[i] = u8(i >> 12);
        bool ok = writer.AddFile("/movie.mp4", std::move(large), error);
        // The first failure ends both loops and skips Write, so error still holds its message when
        // it is printed below.
        for (int i = 0; ok && i < kSmallFiles; ++i)
            ok = writer.AddFile(SmallPath(i), std::vector<u8>(kSmallBytes, u8(i)), error);
        for (int i = 0; ok && i < kLookupFiles; ++i) ok = writer.AddFile(LookupPath(i), {u8(i)}, error);
        archivePath_ = (dir_ / "bench.rom").string();
        if (!ok || !writer.Write(archivePath_, 2048, error)) {
            std::fprintf(stderr, "bench: %s\n", error.c_str());
            std::exit(1);
        }
        File::Initialize();
        File::MountArchives({{"bench", 0}}, dir_.string() + "/");
        CachedFile::Initialize();
    }
    ~Fixture() {
        // Tear down in reverse of the constructor, and delete the directory only after the archive
        // layer has been shut down.
        CachedFile::Finalize();
        File::Finalize();
        fs::remove_all(dir_);
    }

    fs::path dir_;
    std::string archivePath_;
};

// Opening the stream is inside the timed loop, so the path lookup counts, though over 256 MiB it
// weighs little.
void BM_LargeEntry_FileInputStream(benchmark::State& state) {
    Fixture::Get();
    const u32 chunk = u32(state.range(0));
    std::vector<u8> buffer(chunk);
    for (auto _ : state) {
        FileInputStream stream("/movie.mp4");
        u64 total = 0;
        while (u32 n = stream.Read(buffer.data(), chunk)) total += n;
        // A stream that ends early would look faster than it is, so a wrong total marks the run as
        // failed.
        if (total != kLargeBytes) state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    // The iteration count is widened first: 16 passes already make 4 GiB, more than 32 bits hold.
    state.SetBytesProcessed(int64_t(state.iterations()) * kLargeBytes);
}
// The last size takes the whole entry in one request. Wall-clock time is used so that waiting for
// data counts as well as CPU time.
BENCHMARK(BM_LargeEntry_FileInputStream)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Arg(256 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Asks the mount table where the entry lies, then reads that range straight from the archive file,
// so both halves of the pair move the same bytes.
void BM_LargeEntry_Fread(benchmark::State& state) {
    const Fixture& fixture = Fixture::Get();
    File::ExistInfo info;
    File::Exist("/movie.mp4", info);
    const u32 chunk = u32(state.range(0));
    std::vector<u8> buffer(chunk);
    for (auto _ : state) {
        std::FILE* file = std::fopen(fixture.ArchivePath().c_str(), "rb");
        fseeko(file, off_t(info.offsetBytes), SEEK_SET);
        u64 total = 0;
        while (total < info.sizeBytes) {
            // The last request is cut to what remains, so a chunk size that does not divide the
            // entry would not run into the bytes after it.
            const size_t want = size_t(std::min<u64>(chunk, info.sizeBytes - total));
            total += std::fread(buffer.data(), 1, want, file);
        }
        std::fclose(file);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kLargeBytes);
}
BENCHMARK(BM_LargeEntry_Fread)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Arg(256 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Opens all files at once, as a scene's loading task does, and waits until every one is ready.
void BM_SmallFiles_Cache(benchmark::State& state) {
    Fixture::Get();
    std::vector<std::string> paths;
    for (int i = 0; i < kSmallFiles; ++i) paths.push_back(SmallPath(i));
    std::vector<CachedFile::EntryRef> refs(kSmallFiles);
    for (auto _ : state) {
        // Every open is issued before the first wait, so loads can proceed while earlier files are
        // still being waited for.
        for (int i = 0; i < kSmallFiles; ++i) refs[i].Open(paths[i].c_str());
        for (auto& ref : refs) {
            u32 size = 0;
            while (!ref.GetBuffer(size)) {
                std::this_thread::yield();
                if (ref.GetStatus() == CachedFile::STATUS_FAILED) state.SkipWithError("load failed");
            }
        }
        // Dropping the references and flushing happen off the clock. Without them the next pass
        // could find its files still cached and measure no loading.
        state.PauseTiming();
        for (auto& ref : refs) ref.Close();
        CachedFile::Flush();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSmallFiles);
}
BENCHMARK(BM_SmallFiles_Cache)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SmallFiles_Fread(benchmark::State& state) {
    const Fixture& fixture = Fixture::Get();
    std::vector<File::ExistInfo> infos(kSmallFiles);
    // Offsets and sizes are gathered before timing, so the loop below measures only opening,
    // allocating, seeking and reading.
    for (int i = 0; i < kSmallFiles; ++i) File::Exist(SmallPath(i).c_str(), infos[i]);
    std::vector<std::vector<u8>> buffers(kSmallFiles);
    for (auto _ : state) {
        std::FILE* file = std::fopen(fixture.ArchivePath().c_str(), "rb");
        for (int i = 0; i < kSmallFiles; ++i) {
            buffers[i].resize(infos[i].sizeBytes);
            fseeko(file, off_t(infos[i].offsetBytes), SEEK_SET);
            benchmark::DoNotOptimize(std::fread(buffers[i].data(), 1, infos[i].sizeBytes, file));
        }
        std::fclose(file);
        state.PauseTiming();
        // Swapping with an empty vector releases the memory, where clear() would keep the
        // capacity. Each pass therefore pays for its 1000 allocations again.
        for (auto& buffer : buffers) std::vector<u8>().swap(buffer);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSmallFiles);
}
BENCHMARK(BM_SmallFiles_Fread)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Through the mount table, as _Open and Exist look paths up.
void BM_Lookup_Exist(benchmark::State& state) {
    Fixture::Get();
    std::vector<std::string> paths;
    // Every seventh file gives 1429 paths, from 0 to 9996, that touch all 100 directories. They
    // are built up front so that string formatting is not timed.
    for (int i = 0; i < kLookupFiles; i += 7) paths.push_back(LookupPath(i));
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(File::Exist(paths[next].c_str()));
        if (++next == paths.size()) next = 0;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_Lookup_Exist);

// One archive's index alone, with a Japanese path that takes the Shift-JIS conversion.
void BM_Lookup_ArchiveJapanese(benchmark::State& state) {
    Fixture::Get();
    const auto table = File::GetMountTable();
    // The fixture mounts a single archive, so the front of the table is the bench archive.
    const File::Archive& archive = *table.front().archive;
    File::Archive::Entry entry;
    // The directory ch12 exists but the fixture adds no file of this name, so this times a lookup
    // that misses.
    for (auto _ : state) benchmark::DoNotOptimize(archive.Lookup("/voice/ch12/音声.ogg", entry));
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_Lookup_ArchiveJapanese);

}  // namespace
