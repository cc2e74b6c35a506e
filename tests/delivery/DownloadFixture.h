// What the download tests share: a downloader that records its events, a resource list writer, a
// loopback server with two small archives and a caches folder, and a way to run an attempt to
// its end on the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "delivery/Downloader.h"
#include "support/TempDir.h"
#include "support/TestServer.h"

namespace rinto::test {

// Records the events of the download thread, and the completion, as lines.
class RecordingDownloader : public Downloader {
public:
    RecordingDownloader(Config config);
    ~RecordingDownloader() override;

    // Thread-safe copies.
    std::vector<std::string> Events() const;
    bool Ended() const;
    bool Finished() const { return finished_; }
    bool OfferedStartInstalled() const { return offeredStart_; }
    // When the thread reported `event` first (the clock's epoch when it did not).
    std::chrono::steady_clock::time_point TimeOf(const std::string& event) const;
    // The error message of the last failed attempt, empty when none.
    std::string LastError() const;
    // Clears the record for the next attempt.
    void Forget();

    using Downloader::CanStartInstalled;

protected:
    void OnAppVersionError() override { Add("appversion"); }
    void OnDownloadBegin() override { Add("begin"); }
    void OnDownloadProgress(unsigned long long downloaded, unsigned long long total) override;
    void OnInstallBegin() override { Add("install"); }
    void OnComplete() override { Add("complete"); }
    void OnError(const std::string& message) override;

private:
    void Add(std::string event);

    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    std::vector<std::chrono::steady_clock::time_point> times_;
    std::string error_;
    bool finished_ = false;
    bool offeredStart_ = false;
};

// One <file> of a server list.
struct ListEntry {
    std::string name;
    std::string target;
    std::string version;  // empty: no attribute
    std::string extra;    // more attributes, written as they are
};
std::string ServerList(const std::vector<ListEntry>& entries, const std::string& required = "");

// An atlas of 4 x 4 sprites of one colour each (0xAARRGGBB), and an archive of files.
struct SolidSprite {
    std::string name;
    uint32_t argb;
};
std::vector<u8> SolidAtlas(const std::vector<SolidSprite>& sprites);
void WriteArchive(const std::string& romPath, const std::map<std::string, std::vector<u8>>& files);

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);
// Every regular file under `dir` (relative name -> contents), to prove nothing changed.
std::map<std::string, std::string> Snapshot(const std::string& dir);

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The patterns "*.rom" against the test server, with the given level.
    Downloader::Config MakeConfig(int level = 2) const;
    // Starts the thread (when not running) and pumps Update until the attempt ended (completed,
    // failed or refused for the application version).
    static void RunAttempt(RecordingDownloader& task, bool start = true);
    // Serves a.rom and b.rom in `version`, listed with their SHA-256.
    void Publish(const std::string& version, bool withDigests = true);
    std::string Caches(const std::string& name = "") const { return caches_.path().string() + "/" + name; }

    TestServer server_;
    TempDir caches_{"rinto-caches"};
    std::string a_;
    std::string b_;
};

}  // namespace rinto::test
