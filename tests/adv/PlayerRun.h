// rinto-game playing a story headless, as a separate process: the demo's archives with the story
// as their patch, its own data directory and log, and what it leaves behind.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace rinto::test {

// The lines of a trace, a log or a dump.
std::vector<std::string> Lines(const std::string& text);

class PlayerRun {
public:
    // Runs use the archives PatchDemoArchives(dir, ...) made, and dir/data for their data.
    explicit PlayerRun(std::filesystem::path dir) : dir_(std::move(dir)) {}
    ~PlayerRun();
    PlayerRun(const PlayerRun&) = delete;
    PlayerRun& operator=(const PlayerRun&) = delete;

    // Starts the player with `flags` after the fixed ones; false when it could not be started.
    bool Start(const std::vector<std::string>& flags);
    void Signal(int signal);
    // The exit status, or -1 when the player did not exit by itself.
    int Wait();
    int Run(const std::vector<std::string>& flags) { return Start(flags) ? Wait() : -1; }

    std::filesystem::path DataDir() const { return dir_ / "data"; }
    std::filesystem::path SaveFilePath() const { return DataDir() / "Documents" / "SAVEDATA"; }
    std::string Log() const;

private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
};

}  // namespace rinto::test
