/*
 * Runs a download attempt against a loopback server on the test's own thread and turns what
 * happens into lines a test can compare. The download thread reports events, which are stored with
 * their times under one mutex, while RunAttempt pumps Update until the record shows an end.
 * Publish puts two archives and their list on the server and keeps their bytes, so that a test can
 * compare them with what ends up in the caches folder. The server list outlives a single task,
 * which is why DownloadTest forgets it before and after each test.
 */
#include "delivery/DownloadFixture.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "RomWriter.h"
#include "TXAWriter.h"
#include "base/SHA256.h"

namespace rinto::test {

RecordingDownloader::RecordingDownloader(Config config)
    : Downloader(
          [this] {
              std::lock_guard<std::mutex> lock(mutex_);
              finished_ = true;
          },
          std::move(config)) {}

// Stops the thread while the overrides and the record still exist; after this body the members are
// destroyed and the thread could no longer report to them.
RecordingDownloader::~RecordingDownloader() {
    AbortThread();
}

void RecordingDownloader::OnDownloadProgress(unsigned long long downloaded, unsigned long long total) {
    Add("progress " + std::to_string(downloaded) + "/" + std::to_string(total));
}

// Event, message and offer change under one lock, so a test that sees Ended return true for an
// error finds LastError already set. Add can't be used here, since it would lock the same
// non-recursive mutex again.
void RecordingDownloader::OnError(const std::string& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back("error");
    times_.push_back(std::chrono::steady_clock::now());
    error_ = message;
    offeredStart_ = CanStartInstalled();
}

void RecordingDownloader::Add(std::string event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
    times_.push_back(std::chrono::steady_clock::now());
}

std::chrono::steady_clock::time_point RecordingDownloader::TimeOf(const std::string& event) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < events_.size(); ++i) {
        if (events_[i] == event) return times_[i];
    }
    return {};
}

std::vector<std::string> RecordingDownloader::Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

// The "complete" event does not count as an end: completion is taken from finished_, which the
// callback sets during Update, so the loop in RunAttempt keeps pumping until then.
bool RecordingDownloader::Ended() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (finished_) return true;
    for (const std::string& event : events_) {
        if (event == "error" || event == "appversion") return true;
    }
    return false;
}

std::string RecordingDownloader::LastError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

// Leaves finished_ as it is, so this prepares a retry after a failed attempt; after a completed
// one Ended would return true at once.
void RecordingDownloader::Forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
    times_.clear();
    error_.clear();
    offeredStart_ = false;
}

// Values go in unescaped, so they must already be valid attribute text.
std::string ServerList(const std::vector<ListEntry>& entries, const std::string& required) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources";
    if (!required.empty()) xml += " required=\"" + required + "\"";
    xml += ">\n";
    for (const ListEntry& entry : entries) {
        xml += "  <file name=\"" + entry.name + "\" target=\"" + entry.target + "\"";
        if (!entry.version.empty()) xml += " version=\"" + entry.version + "\"";
        if (!entry.extra.empty()) xml += " " + entry.extra;
        xml += "/>\n";
    }
    return xml + "</resources>\n";
}

std::vector<u8> SolidAtlas(const std::vector<SolidSprite>& sprites) {
    std::vector<tool::TXAWriter::Sprite> built;
    for (const SolidSprite& sprite : sprites) {
        tool::TXAWriter::Sprite s{sprite.name, 4, 4, {}};
        for (int i = 0; i < 16; ++i) {
            // Splits 0xAARRGGBB into the bytes R, G, B, A: 0xFFFF0000 becomes FF 00 00 FF, sixteen
            // times for the 4 x 4 pixels.
            s.rgba.insert(s.rgba.end(), {u8(sprite.argb >> 16), u8(sprite.argb >> 8), u8(sprite.argb),
                                         u8(sprite.argb >> 24)});
        }
        built.push_back(std::move(s));
    }
    std::vector<u8> bytes;
    std::string error;
    EXPECT_TRUE(tool::TXAWriter::Build(built, {}, &bytes, &error)) << error;
    return bytes;
}

void WriteArchive(const std::string& romPath, const std::map<std::string, std::vector<u8>>& files) {
    tool::RomWriter writer;
    std::string error;
    for (const auto& [path, bytes] : files) ASSERT_TRUE(writer.AddFile(path, bytes, error)) << error;
    ASSERT_TRUE(writer.Write(romPath, 16, error)) << error;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    ASSERT_TRUE(out.good()) << path;
}

std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    // With the error code a missing folder gives an empty map instead of an exception.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
        if (entry.is_regular_file()) {
            files[std::filesystem::relative(entry.path(), dir).string()] = ReadText(entry.path().string());
        }
    }
    return files;
}

void DownloadTest::SetUp() {
    Downloader::ForgetServerList();
}

void DownloadTest::TearDown() {
    Downloader::ForgetServerList();
}

Downloader::Config DownloadTest::MakeConfig(int level) const {
    Downloader::Config config;
    config.patterns = {"*.rom"};
    config.serverURL = server_.BaseURL();
    config.cachesDir = caches_.path().string() + "/";
    config.appVersion = "1.2.0";
    config.resolutionLevel = level;
    // Installs wait for nothing here; the wait has a test of its own.
    config.limits.minInstallMs = 0;
    return config;
}

void DownloadTest::RunAttempt(RecordingDownloader& task, bool start) {
    if (start) task.StartThread();
    // The guard only keeps a broken build from hanging the suite.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!task.Ended() && std::chrono::steady_clock::now() < deadline) {
        task.Update(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A failed assertion leaves only this function; the task's destructor then stops the thread.
    ASSERT_TRUE(task.Ended()) << "the attempt did not end";
    // The thread's last posts (the completion) run in the next update.
    task.AbortThread();
    task.Update(1);
}

// With version "1" the archives are 3020 and 70020 bytes long, 20 of them text that ends in the
// version, so the bytes tell two versions apart.
void DownloadTest::Publish(const std::string& version, bool withDigests) {
    a_ = "archive a, version " + version + std::string(3000, 'a');
    b_ = "archive b, version " + version + std::string(70000, 'b');
    auto digest = [&](const std::string& bytes) {
        SHA256 sha;
        sha.Update(bytes.data(), bytes.size());
        return withDigests ? "sha256=\"" + SHA256::ToHex(sha.Finish()) + "\"" : std::string();
    };
    server_.SetFile("/a.rom", a_);
    server_.SetFile("/b.rom", b_);
    server_.SetFile("/resources.xml", ServerList({{"a.rom", "a.rom", version, digest(a_)},
                                                  {"b.rom", "b.rom", version, digest(b_)}}));
}

}  // namespace rinto::test
