// The download task: brings the installed archives in line with the content server's resource
// list for a set of file patterns. The network and file work runs on a thread of its own (one per
// task, never two at once); the task shows what that thread reports, offers a retry after a
// failure and calls its completion function once everything is installed.
//
// What the thread does, in order: read the local list, get the server list (once per process),
// refuse content for a newer application, choose what is missing or stale, ask every file's
// length, fetch every file into the temporary folder (hashed as it arrives, checked against the
// list's SHA-256 where it gives one), and only then install: delete the local list, rename each
// file into place, write the list again. A process killed while installing leaves no local list,
// so the next start fetches every requested file again.
//
// Threads: the six On… events are called on the download thread and must not block; what they
// show goes through Post (run on the GL thread by Update, in posting order, discarded with the
// task) or through the subclass's own mutex. Everything else is for the GL thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/Task.h"
#include "base/Types.h"
#include "delivery/DownloadPanel.h"
#include "delivery/HttpTransport.h"
#include "delivery/LocalFiles.h"
#include "delivery/ServerFiles.h"
#include "host/GLThreadQueue.h"

namespace tinyxml2 {
class XMLDocument;
}

namespace rinto {

class ProgressCounter;

class Downloader : public Task {
public:
    using ServerFiles = rinto::ServerFiles;
    using LocalFiles = rinto::LocalFiles;

    struct DownloadItem {
        size_t localIndex = 0;  // into LocalFiles::files
        ServerFiles::Entry server;
        std::string url;
    };

    // Limits of the network side; tests shorten them.
    struct Limits {
        u64 stallMs = 15000;
        long connectTimeoutMs = 15000;
        // A resource list is a few kilobytes; anything near this is not one.
        size_t maxListBytes = 4u << 20;
        // The installing state stays up at least this long, so the player can read it.
        u64 minInstallMs = 2000;
    };

    // Everything the thread reads, fixed at construction. PlatformConfig fills it from the
    // platform services; tests build their own.
    struct Config {
        std::vector<std::string> patterns;
        std::string serverURL;  // ends with '/'
        std::string cachesDir;  // ends with '/'
        std::string appVersion = "0";
        bool testBuild = false;
        int resolutionLevel = 0;
        Limits limits;
        // Test seams. Before each install rename: false ends the thread on the spot, as a killed
        // process would, leaving every file as it is.
        std::function<bool(size_t itemIndex)> beforeInstallRename;
        // Before each piece written to a temporary file: a non-zero errno fails the write with it.
        std::function<int(const std::string& path, u64 offsetBytes)> writeFault;
    };
    static Config PlatformConfig(const std::vector<std::string>& patterns);

    Downloader(std::function<void()> onFinish, Config config);
    // Stops and joins the thread (AbortThread) first.
    ~Downloader() override;

    bool IsKilled() override { return killed_; }
    // Modal: nothing beneath gets input while the task runs.
    bool UI(bool) override { return false; }
    // Runs the functions the thread posted.
    void Update(float frames) override;

    // Joins the previous thread, if any, and runs the whole attempt again on a new one.
    void StartThread();
    // Sets the abort flag and joins the thread; a transfer in flight stops at its next progress
    // call (at most about a second even against a silent server).
    void AbortThread();

    // The choice of what to fetch (see the class comment): updates `local` in memory (a reset
    // for another resolution level, new entries, the level) and returns the files to fetch.
    // `fileSize` answers the size of an installed file, -1 when it does not exist.
    std::vector<DownloadItem> ChooseFiles(
        LocalFiles& local, const ServerFiles& server,
        const std::function<long long(const std::string& path)>& fileSize) const;
    // True when `target` matches one of the patterns, ignoring case.
    bool IsRequiredFile(const std::string& target) const;
    // The server's base URL + `name` with every '*' replaced by the level digit.
    std::string CreateURL(const std::string& name, int level) const;

    LocalFiles LoadLocalFiles() const;
    // False when the list could not be written; the old list is then deleted, so the next start
    // checks everything again.
    bool UpdateLocalFiles(const LocalFiles& local) const;
    // The kept server list as ServerFiles; false with `message` set when it could not be fetched
    // or parsed.
    bool LoadServerFiles(ServerFiles& server, std::string& message);
    // Forgets the server list kept for the process, so the next attempt fetches it again.
    static void ForgetServerList();

    // Creates the folder that holds `path` (the part before its last '/' or '\\'), ancestors
    // included; nothing for a path without a separator.
    static void DigDir(const std::string& path);
    // Deletes every regular file directly inside `dir`, then the folder if it is empty.
    static void DeleteDir(const std::string& dir);

    static std::string ServerError(const std::string& text);
    static std::string FileWriteError(int errorNumber);
    static std::string ParseError(const char* operation, int code);
    static const char* InstallError();
    static constexpr const char* kStallText = "Operation timed out in progress callback.";
    static constexpr const char* kAppVersionMessage =
        "アプリが更新されています。\nアプリを更新後、再起動してください。";
    // The button beside retry when the server cannot be reached but the files are installed.
    static constexpr const char* kStartInstalled = "このまま始める";

    const Config& GetConfig() const { return config_; }

protected:
    // The six events, on the download thread.
    virtual void OnAppVersionError() = 0;
    virtual void OnDownloadBegin() = 0;
    virtual void OnDownloadProgress(unsigned long long downloaded, unsigned long long total) = 0;
    virtual void OnInstallBegin() = 0;
    virtual void OnComplete() = 0;
    virtual void OnError(const std::string& message) = 0;

    // Thread-safe: runs `function` on the GL thread in a later Update.
    void Post(std::function<void()> function) { scheduler_.Post(std::move(function)); }
    // Posts the completion: the task reports killed and `onFinish` runs.
    void Finish();
    // Formats into 256 bytes and posts the host log line.
    void DebugLog(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // For OnError: whether the requested files are all installed at their recorded sizes for
    // this resolution level, so the game could start with them. Set before OnError is called.
    bool CanStartInstalled() const { return canStartInstalled_; }
    // The buttons of a failure view: retry (the whole attempt again) and, with
    // `canStartInstalled`, start with what is installed (the task completes). Both remove `panel`.
    std::vector<DownloadPanel::Button> FailureButtons(DownloadPanel& panel, bool canStartInstalled);

private:
    struct Failure {
        std::string message;
        bool server = false;  // the server or the network, not this device
    };
    enum class Outcome {
        kDone,
        kFailed,
        kEnded,   // aborted, or refused for the application version
        kKilled,  // the test seam's end: nothing more happens, as in a killed process
    };

    // GL thread: the task reports killed and `onFinish` runs.
    void Complete();
    void DownloadThreadMain();
    Outcome RunAttempt(Failure& failure);
    bool MeasureFiles(HttpTransport& http, std::vector<DownloadItem>& items, LocalFiles& local, u64& total,
                      Failure& failure);
    bool FetchFiles(HttpTransport& http, std::vector<DownloadItem>& items, LocalFiles& local, u64 total,
                    Failure& failure);
    Outcome InstallFiles(const std::vector<DownloadItem>& items, LocalFiles& local, Failure& failure);
    bool FetchOne(HttpTransport& http, const DownloadItem& item, u64 expectedBytes, ProgressCounter& counter,
                  u64 total, std::string& digest, Failure& failure);
    // The progress function of a list or HEAD request: the stall rule and the abort flag. Starts
    // the request's stall clock; `timedOut` tells afterwards whether the rule stopped it.
    HttpTransport::Progress WatchRequest(ProgressCounter& counter, bool& timedOut) const;
    // Sleeps, waking early for an abort; false when aborted.
    bool Delay(std::chrono::microseconds duration);
    bool HasCompleteInstallation(const LocalFiles& installed) const;
    bool Aborted() const { return abort_.load(std::memory_order_acquire); }
    std::string ListURL() const { return config_.serverURL + LocalFiles::kListName; }

    std::function<void()> onFinish_;
    bool killed_ = false;
    Config config_;
    std::string tempDir_;
    std::string localListPath_;
    std::string digestsPath_;
    host::GLThreadQueue scheduler_;
    std::thread thread_;
    std::atomic<bool> abort_{false};
    std::atomic<bool> canStartInstalled_{false};
    std::mutex abortMutex_;
    std::condition_variable abortSignal_;

    // The server list, kept for the process (only one download task runs at a time).
    static std::mutex _xmlMutex;
    static std::unique_ptr<tinyxml2::XMLDocument> _xml;
    static std::string _xmlURL;
};

}  // namespace rinto
