// A full save and a full load of the save file of a finished game (SaveBenchData.h).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "SaveBenchData.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"

namespace {

using namespace rinto;
using rinto::bench::BenchDirectory;
using rinto::bench::FullSave;

const SaveFile::Key kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void SetCounters(benchmark::State& state, const std::string& path) {
    state.counters["fileBytes"] = double(std::filesystem::file_size(path));
}

void BM_Save(benchmark::State& state) {
    const SaveData data = FullSave(size_t(state.range(0)));
    const std::string dir = BenchDirectory();
    const std::string path = dir + "/SAVEDATA";
    for (auto _ : state) {
        if (SaveFile::WritePath(path, data, kKey) != SaveFile::RESULT_OK) state.SkipWithError("save failed");
    }
    SetCounters(state, path);
    std::filesystem::remove_all(dir);
}

void BM_Load(benchmark::State& state) {
    const SaveData data = FullSave(size_t(state.range(0)));
    const std::string dir = BenchDirectory();
    const std::string path = dir + "/SAVEDATA";
    SaveFile::WritePath(path, data, kKey);
    for (auto _ : state) {
        SaveData loaded;
        if (SaveFile::ReadPath(path, loaded, kKey) != SaveFile::RESULT_OK) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loaded);
    }
    SetCounters(state, path);
    std::filesystem::remove_all(dir);
}

// The parts of a save without any file: serialising, hashing and enciphering twice.
void BM_Encode(benchmark::State& state) {
    const SaveData data = FullSave(size_t(state.range(0)));
    std::vector<u8> file;
    for (auto _ : state) {
        SaveFile::Encode(data, kKey, file);
        benchmark::DoNotOptimize(file.data());
    }
}

void BM_Decode(benchmark::State& state) {
    const SaveData data = FullSave(size_t(state.range(0)));
    std::vector<u8> file;
    SaveFile::Encode(data, kKey, file);
    for (auto _ : state) {
        SaveData loaded;
        SaveFile::Decode(file.data(), file.size(), kKey, loaded);
        benchmark::DoNotOptimize(loaded);
    }
}

// History bytes per slot: 2 KiB is a long play-through (thousands of choices and system values),
// 8 KiB an extreme one.
BENCHMARK(BM_Save)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);

}  // namespace
