/*
 * Runs the game binary as a child process and reports its exit status. Start builds the command
 * line and spawns the child, Signal and Wait act on the pid it leaves, and the destructor kills
 * and reaps a child that was not waited for. A positive pid_ means a child not yet reaped; Wait
 * resets it to -1, so a later Signal cannot hit a reused pid.
 */
#include "PlayerRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <sstream>

#include "StoryFixture.h"

extern char** environ;

namespace rinto::test {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

PlayerRun::~PlayerRun() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

bool PlayerRun::Start(const std::vector<std::string>& flags) {
    std::vector<std::string> args = {std::string(RINTO_BINARY_DIR) + "/rinto-game", "--headless",
                                     // Small frames: what these runs check is the save file and the mix.
                                     "--size", "320x180", "--data-dir", DataDir().string(), "--set",
                                     "asset-dir=" + (dir_ / "assets").string(), "--log",
                                     (dir_ / "log.txt").string()};
    args.insert(args.end(), flags.begin(), flags.end());
    std::vector<char*> argv;
    // argv points into the strings of `args`, which must stay unchanged until the spawn.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) pid_ = -1;
    return spawned == 0;
}

void PlayerRun::Signal(int signal) {
    if (pid_ > 0) ::kill(pid_, signal);
}

int PlayerRun::Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    const pid_t waited = ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // A child ended by a signal, such as SIGKILL, has no exit status and gives -1.
    if (waited <= 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string PlayerRun::Log() const {
    return ReadTextFile((dir_ / "log.txt").string());
}

}  // namespace rinto::test
