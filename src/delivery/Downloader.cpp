/*
 * Brings the installed resource files up to date with a server's list, on a thread of its own. An
 * attempt reads the local list, gets the server's list, chooses the files that differ, asks for
 * their lengths, fetches them into a temporary folder and at last renames them into place. Until
 * that last step the installed files stay untouched. Errors travel up as a Failure with an
 * Outcome, and DownloadThreadMain turns them into clean-up and a call to OnError. Log lines and
 * the finishing callback go through Post instead of running on the download thread.
 */
#include "delivery/Downloader.h"

#include <dirent.h>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>

#include "app/Application.h"
#include "app/HostScene.h"
#include "app/PlatformServices.h"
#include "base/Strings.h"
#include "delivery/DownloadSink.h"
#include "delivery/HttpTransport.h"
#include "delivery/ProgressCounter.h"
#include "host/Files.h"
#include "host/Log.h"
#include "storage/ThreadCleaner.h"

namespace rinto {

// The parsed server list and the URL it came from, shared by all downloaders in the process, so a
// retry need not fetch the list again. Both are touched only with the mutex held.
std::mutex Downloader::_xmlMutex;
std::unique_ptr<tinyxml2::XMLDocument> Downloader::_xml;
std::string Downloader::_xmlURL;

namespace {

constexpr const char* kParseOperation = "tinyxml2::XMLDocument::Parse()";
constexpr const char* kRootOperation = "tinyxml2::XMLDocument::RootElement()";

// The steady clock, so that setting the device's time cannot look like a stalled transfer.
u64 NowMs() {
    return u64(std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count());
}

std::string WithSlash(std::string directory) {
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
}

// Gives -1 for a missing file and for anything but a regular file, which keeps them apart from an
// empty file's 0.
long long FileSize(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<long long>(info.st_size);
}

}  // namespace

Downloader::Config Downloader::PlatformConfig(const std::vector<std::string>& patterns) {
    Config config;
    config.patterns = patterns;
    config.serverURL = GetServerURL();
    config.cachesDir = GetCachesDir();
    config.appVersion = GetAppVersion();
    config.testBuild = IsTestVersion();
    // Without a host scene the frame is the 960 x 540 one ApplicationCreate falls back on.
    config.resolutionLevel = HostScene::_instance ? HostScene::_instance->resolutionLevel : 2;
    return config;
}

Downloader::Downloader(std::function<void()> onFinish, Config config)
    : onFinish_(std::move(onFinish)), config_(std::move(config)) {
    // The slashes are settled here, before the paths below are derived, so the rest of the code
    // can simply append names.
    config_.serverURL = WithSlash(config_.serverURL);
    config_.cachesDir = WithSlash(config_.cachesDir);
    tempDir_ = config_.cachesDir + LocalFiles::kTempFolderName + "/";
    localListPath_ = config_.cachesDir + LocalFiles::kListName;
    digestsPath_ = config_.cachesDir + LocalFiles::kDigestsName;
}

// The thread works on this object's members, so it has to be joined before they are destroyed.
Downloader::~Downloader() {
    AbortThread();
}

void Downloader::Update(float /*frames*/) {
    scheduler_.Drain();
}

void Downloader::StartThread() {
    // A thread that has ended is still joinable, and assigning over a joinable std::thread
    // terminates the program. The flag is cleared after the join, so an earlier attempt never sees
    // its abort withdrawn.
    if (thread_.joinable()) thread_.join();
    abort_.store(false, std::memory_order_release);
    thread_ = std::thread(&Downloader::DownloadThreadMain, this);
}

void Downloader::AbortThread() {
    {
        // The flag changes under the mutex that Delay waits with. Otherwise the signal could fall
        // between Delay's check and its sleep, and the join below would last the whole delay.
        std::lock_guard<std::mutex> lock(abortMutex_);
        abort_.store(true, std::memory_order_release);
    }
    abortSignal_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Downloader::Finish() {
    Post([this] { Complete(); });
}

void Downloader::Complete() {
    // Set before the callback, so that the callback already finds the task ended.
    killed_ = true;
    if (onFinish_) onFinish_();
}

// The handlers keep a reference to the panel and a pointer to this downloader, so both must still
// exist when a click is handled. Each handler takes the panel down first, before a new attempt or
// the callback can put up something else.
std::vector<DownloadPanel::Button> Downloader::FailureButtons(DownloadPanel& panel, bool canStartInstalled) {
    std::vector<DownloadPanel::Button> buttons;
    buttons.push_back({DownloadPanel::kRetry, [this, &panel] {
                           panel.Remove();
                           StartThread();
                       }});
    if (canStartInstalled) {
        buttons.push_back({kStartInstalled, [this, &panel] {
                               panel.Remove();
                               Complete();
                           }});
    }
    return buttons;
}

// Formats at once, because the arguments do not outlive the call, and posts a copy of the line.
// Text beyond 255 bytes is cut off.
void Downloader::DebugLog(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Post([line = std::string(text)] { host::Log("%s", line.c_str()); });
}

// One matching pattern is enough; with no patterns no file is required, and nothing is fetched.
bool Downloader::IsRequiredFile(const std::string& target) const {
    for (const std::string& pattern : config_.patterns) {
        if (IsMatchWildcard(pattern, target, true)) return true;
    }
    return false;
}

// Each '*' in the name becomes the resolution level, so at level 2 "a*.bin" gives "a2.bin". The
// level has to be a single digit.
std::string Downloader::CreateURL(const std::string& name, int level) const {
    std::string url = config_.serverURL;
    for (char c : name) url += c == '*' ? char('0' + level) : c;
    return url;
}

// Picks the files to fetch and prepares the local list for them: new targets get an entry at once,
// and each item remembers the index of its entry. An index stays valid when the vector grows,
// where a pointer would not.
std::vector<Downloader::DownloadItem> Downloader::ChooseFiles(
    LocalFiles& local, const ServerFiles& server,
    const std::function<long long(const std::string&)>& fileSize) const {
    const int level = config_.resolutionLevel;
    // Files of another resolution level are of no use, so the list starts empty and all required
    // files are fetched again.
    if (local.reslevel != u32(level)) local = LocalFiles();
    std::vector<DownloadItem> items;
    for (const ServerFiles::Entry& entry : server.files) {
        if (!IsRequiredFile(entry.target)) continue;
        // The list's size stands for "not found". If a name is listed twice, the last entry
        // counts.
        size_t index = local.files.size();
        for (size_t i = 0; i < local.files.size(); ++i) {
            if (local.files[i].name == entry.target) index = i;
        }
        bool fetch = false;
        if (index == local.files.size()) {
            // The size stays 0 until MeasureFiles learns the real one.
            local.files.push_back({entry.target, entry.version, 0});
            fetch = true;
        } else {
            const LocalFiles::Entry& installed = local.files[index];
            const long long size = fileSize(config_.cachesDir + entry.target);
            // Any difference in version counts, an older one on the server too. So does a file on
            // disk whose size is not the recorded one: 900 bytes where the list says 1000 is
            // fetched again.
            fetch = size < 0 || size != static_cast<long long>(installed.size) ||
                    installed.version != entry.version;
        }
        if (fetch) items.push_back({index, entry, CreateURL(entry.name, level)});
    }
    local.reslevel = u32(level);
    return items;
}

Downloader::LocalFiles Downloader::LoadLocalFiles() const {
    host::Log("Local XML Loading... %s", localListPath_.c_str());
    return LocalFiles::Read(localListPath_, digestsPath_);
}

bool Downloader::UpdateLocalFiles(const LocalFiles& local) const {
    host::Log("Local XML Updating... %s", localListPath_.c_str());
    if (local.Write(localListPath_, digestsPath_)) return true;
    // After a failed write the list is removed, so that the next attempt does not rely on one that
    // may not match the files.
    std::remove(localListPath_.c_str());
    return false;
}

void Downloader::ForgetServerList() {
    std::lock_guard<std::mutex> lock(_xmlMutex);
    _xml.reset();
    _xmlURL.clear();
}

bool Downloader::LoadServerFiles(ServerFiles& server, std::string& message) {
    // Held during the whole request, so a second downloader waits and then finds the finished
    // list. ForgetServerList waits in the same way.
    std::lock_guard<std::mutex> lock(_xmlMutex);
    const std::string url = ListURL();
    if (!_xml || _xmlURL != url) {
        // The old list goes before the request, so after a failure nothing is cached and the next
        // attempt asks the server again.
        _xml.reset();
        host::Log("Server XML Loading... %s", url.c_str());
        const std::unique_ptr<HttpTransport> http =
            HttpTransport::Create(config_.serverURL, config_.limits.connectTimeoutMs);
        ProgressCounter counter(config_.limits.stallMs);
        bool timedOut = false;
        std::string body;
        const HttpTransport::Result result =
            http->GetText(url, config_.limits.maxListBytes, body, WatchRequest(counter, timedOut));
        if (!result.ok()) {
            message = ServerError(timedOut ? kStallText : result.error);
            return false;
        }
        auto document = std::make_unique<tinyxml2::XMLDocument>();
        const tinyxml2::XMLError error = document->Parse(body.data(), body.size());
        if (error != tinyxml2::XML_SUCCESS) {
            message = ParseError(kParseOperation, int(error));
            return false;
        }
        const tinyxml2::XMLElement* root = document->RootElement();
        // Text can be well-formed XML and still not be a resource list, so the root's name is
        // checked before the document is kept.
        if (!root || std::strcmp(root->Name(), "resources") != 0) {
            message = ParseError(kRootOperation, int(tinyxml2::XML_ERROR_MISMATCHED_ELEMENT));
            return false;
        }
        _xml = std::move(document);
        _xmlURL = url;
    }
    // Built anew on each call, because the version and the test flag belong to this downloader
    // while the document is shared.
    server = ServerFiles::FromDocument(*_xml, config_.appVersion, config_.testBuild);
    return true;
}

// Makes the folder that a file path needs: for "a/b/c.bin" that is "a/b". A bare name or a file
// directly under the root needs none.
void Downloader::DigDir(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos || separator == 0) return;
    const std::string directory = path.substr(0, separator);
    if (!host::Files::IsDirectory(directory)) host::Files::CreateDirectories(directory);
}

// Deletes the regular files directly inside and then the folder itself. lstat does not follow
// links, so a link's target is left alone. If anything remains, rmdir fails and the folder stays.
void Downloader::DeleteDir(const std::string& dir) {
    DIR* folder = ::opendir(dir.c_str());
    if (!folder) return;
    const std::string prefix = WithSlash(dir);
    while (const dirent* entry = ::readdir(folder)) {
        const std::string path = prefix + entry->d_name;
        struct stat info;
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(folder);
    ::rmdir(dir.c_str());
}

std::string Downloader::ServerError(const std::string& text) {
    return "ダウンロードサーバーとの通信でエラーが発生しました。\n"
           "ネットワーク環境を確認し、しばらく時間をおいてからもう一度お試しください。\n----\n" +
           text;
}

std::string Downloader::FileWriteError(int errorNumber) {
    return std::string(
               "ファイルの書き込みでエラーが発生しました。\nストレージの空き容量を確認してください。\n----"
               "\n") +
           std::strerror(errorNumber);
}

std::string Downloader::ParseError(const char* operation, int code) {
    return StringFormat("%s failed.\n(ErrorCode=%d)", operation, code);
}

const char* Downloader::InstallError() {
    return "ファイルのインストールでエラーが発生しました。\nストレージの空き容量を確認してください。";
}

void Downloader::DownloadThreadMain() {
    ThreadCleaner cleaner;
    Failure failure;
    const Outcome outcome = RunAttempt(failure);
    // What a failed or stopped attempt fetched is of no use; a killed one leaves everything.
    if (outcome == Outcome::kFailed || outcome == Outcome::kEnded) DeleteDir(tempDir_);
    // Only kFailed is reported. An abort and a too old app both end as kEnded, without an error
    // message.
    if (outcome == Outcome::kFailed) OnError(failure.message);
}

// Starts the stall clock and returns the callback that ends a request on a stall or an abort. The
// callback refers to counter and timedOut, so both must outlive the request. Afterwards timedOut
// tells the caller which of the two it was.
HttpTransport::Progress Downloader::WatchRequest(ProgressCounter& counter, bool& timedOut) const {
    counter.BeginRequest(NowMs());
    timedOut = false;
    return [this, &counter, &timedOut](u64 received) {
        timedOut = counter.Update(received, NowMs()) == ProgressCounter::STEP_STALLED;
        return !timedOut && !Aborted();
    };
}

Downloader::Outcome Downloader::RunAttempt(Failure& failure) {
    host::Files::CreateDirectories(config_.cachesDir);
    LocalFiles local = LoadLocalFiles();
    // ChooseFiles changes local, so a copy keeps what was installed when the attempt began; fail
    // judges by that copy.
    const LocalFiles installed = local;
    auto fail = [&](std::string message, bool server) {
        // An abort also makes requests fail, and this keeps such a failure from being shown as an
        // error.
        if (Aborted()) return Outcome::kEnded;
        failure.message = std::move(message);
        failure.server = server;
        // Starting with the installed files is possible only after a server error and when those
        // files are complete. The answer is stored before OnError is called, so it is ready when
        // the error is shown.
        canStartInstalled_.store(server && HasCompleteInstallation(installed), std::memory_order_release);
        return Outcome::kFailed;
    };

    ServerFiles server;
    std::string message;
    if (!LoadServerFiles(server, message)) return fail(message, true);
    // A positive result means that the list asks for a newer app than this one.
    if (CompareVersion(server.required, config_.appVersion) > 0) {
        OnAppVersionError();
        return Outcome::kEnded;
    }
    std::vector<DownloadItem> items = ChooseFiles(local, server, FileSize);
    if (Aborted()) return Outcome::kEnded;
    if (items.empty()) {
        // Written even though nothing is fetched, since ChooseFiles may have started a fresh list
        // for this resolution level.
        UpdateLocalFiles(local);
        OnComplete();
        Finish();
        return Outcome::kDone;
    }

    OnDownloadBegin();
    const std::unique_ptr<HttpTransport> http =
        HttpTransport::Create(config_.serverURL, config_.limits.connectTimeoutMs);
    u64 total = 0;
    // All lengths are known before the first file is fetched, because the progress display needs
    // the total.
    if (!MeasureFiles(*http, items, local, total, failure) ||
        !FetchFiles(*http, items, local, total, failure)) {
        return fail(failure.message, failure.server);
    }
    // An abort that arrives after the last file still stops the attempt before anything is
    // installed.
    if (Aborted()) return Outcome::kEnded;
    return InstallFiles(items, local, failure);
}

// Asks for each file's length without its body, adds the lengths up and records them in the local
// list, where FetchFiles takes the expected sizes from.
bool Downloader::MeasureFiles(HttpTransport& http, std::vector<DownloadItem>& items, LocalFiles& local,
                              u64& total, Failure& failure) {
    ProgressCounter counter(config_.limits.stallMs);
    for (DownloadItem& item : items) {
        DebugLog("%s", item.url.c_str());
        bool timedOut = false;
        u64 length = 0;
        const HttpTransport::Result result = http.Head(item.url, length, WatchRequest(counter, timedOut));
        // Every failure below is the server's, so the flag is set once for all of them.
        failure.server = true;
        if (!result.ok()) {
            failure.message = ServerError(timedOut ? kStallText : result.error);
            return false;
        }
        // The length in the resource list is optional; where there is one, the server has to agree
        // with it.
        if (item.server.hasSize && item.server.sizeBytes != length) {
            failure.message =
                ServerError(StringFormat("%s is %llu bytes long; the resource list says %llu",
                                         item.url.c_str(), static_cast<unsigned long long>(length),
                                         static_cast<unsigned long long>(item.server.sizeBytes)));
            return false;
        }
        // The local list records sizes in 32 bits.
        if (length > 0xFFFFFFFFull) {
            failure.message = ServerError(StringFormat("%s is too large (%llu bytes)", item.url.c_str(),
                                                       static_cast<unsigned long long>(length)));
            return false;
        }
        total += length;
        local.files[item.localIndex].size = u32(length);
    }
    return true;
}

bool Downloader::FetchFiles(HttpTransport& http, std::vector<DownloadItem>& items, LocalFiles& local,
                            u64 total, Failure& failure) {
    ProgressCounter counter(config_.limits.stallMs);
    u64 fetched = 0;
    for (const DownloadItem& item : items) {
        std::string digest;
        // The counter starts from the bytes of the files already done, so progress runs over the
        // whole download: after files of 300 and 200 bytes the third starts at 500.
        counter.SetDownloaded(fetched);
        if (!FetchOne(http, item, local.files[item.localIndex].size, counter, total, digest, failure))
            return false;
        fetched += local.files[item.localIndex].size;
        // Version and digest are recorded only after the file has passed its checks in FetchOne.
        local.files[item.localIndex].version = item.server.version;
        local.digests[item.server.target] = digest;
    }
    return true;
}

// Fetches one file into the temporary folder and checks it. The transport hands each piece to the
// sink and calls progress, which reports new bytes and stops the request on a stall or an abort.
bool Downloader::FetchOne(HttpTransport& http, const DownloadItem& item, u64 expectedBytes,
                          ProgressCounter& counter, u64 total, std::string& digest, Failure& failure) {
    const std::string path = tempDir_ + item.server.target;
    DebugLog("%s", path.c_str());
    DigDir(path);
    // Whatever an earlier attempt left there (a file, or a link someone planted) goes first, and
    // the new file must be a new one.
    ::unlink(path.c_str());
    DownloadSink sink;
    if (config_.writeFault)
        sink.SetFault([this, path](u64 offsetBytes) { return config_.writeFault(path, offsetBytes); });
    if (!sink.Open(path)) {
        failure.message = FileWriteError(errno);
        return false;
    }
    bool timedOut = false;
    const HttpTransport::Writer write = [&](const u8* data, size_t size) { return sink.Write(data, size); };
    const HttpTransport::Progress progress = [&](u64 received) {
        const ProgressCounter::Step step = counter.Update(received, NowMs());
        if (step == ProgressCounter::STEP_ADVANCED) OnDownloadProgress(counter.Downloaded(), total);
        timedOut = step == ProgressCounter::STEP_STALLED;
        return !timedOut && !Aborted();
    };
    // Started after the file is open, so the time spent on the disk before that does not count as
    // a stall.
    counter.BeginRequest(NowMs());
    const HttpTransport::Result result = http.GetFile(item.url, expectedBytes, write, progress);
    // No sync here: a killed process loses nothing the page cache holds, and the synced local
    // list is what makes the files count (the next start checks their sizes against it).
    const bool closed = sink.Close(digest);
    // Saved at once, because later calls may change errno before the message is built.
    const int closeErrno = closed ? 0 : errno;

    // Disk errors keep this value, and so never lead to the offer to start with the installed
    // files.
    failure.server = false;
    switch (result.status) {
        case HttpTransport::STATUS_OK:
            break;
        case HttpTransport::STATUS_WRITE_ERROR:
            failure.message = FileWriteError(result.writeErrno);
            return false;
        // An aborted request also ends here; its message is dropped when fail sees the abort.
        case HttpTransport::STATUS_STOPPED:
        case HttpTransport::STATUS_SERVER_ERROR:
            failure.server = true;
            failure.message = ServerError(timedOut ? kStallText : result.error);
            return false;
    }
    if (!closed) {
        failure.message = FileWriteError(closeErrno);
        return false;
    }
    // Without a digest in the resource list there is nothing to compare, but the computed one is
    // still recorded. The comparison is exact, so the list's digest has to be in lower case like
    // the sink's.
    if (!item.server.sha256.empty() && digest != item.server.sha256) {
        failure.server = true;
        failure.message =
            ServerError(StringFormat("%s does not match the SHA-256 of the resource list", item.url.c_str()));
        return false;
    }
    return true;
}

// True when the full time has passed, false as soon as an abort arrives.
bool Downloader::Delay(std::chrono::microseconds duration) {
    std::unique_lock<std::mutex> lock(abortMutex_);
    return !abortSignal_.wait_for(lock, duration, [this] { return Aborted(); });
}

bool Downloader::HasCompleteInstallation(const LocalFiles& installed) const {
    if (installed.reslevel != u32(config_.resolutionLevel)) return false;
    // Stays false when no required file is listed, since an empty list is not an installation.
    bool any = false;
    for (const LocalFiles::Entry& entry : installed.files) {
        if (!IsRequiredFile(entry.name)) continue;
        // An entry of size 0 counts as incomplete, as does a file whose size on disk differs from
        // the recorded one.
        if (!ServerFiles::IsSafeTarget(entry.name) || entry.size == 0 ||
            FileSize(config_.cachesDir + entry.name) != static_cast<long long>(entry.size)) {
            return false;
        }
        any = true;
    }
    return any;
}

Downloader::Outcome Downloader::InstallFiles(const std::vector<DownloadItem>& items, LocalFiles& local,
                                             Failure& failure) {
    OnInstallBegin();
    const auto start = std::chrono::steady_clock::now();
    // The list goes before the first rename. If the process dies halfway, the next start finds no
    // list that vouches for a mix of old and new files.
    std::remove(localListPath_.c_str());
    for (size_t i = 0; i < items.size(); ++i) {
        // A false answer leaves things as a killed process would: some files renamed, the rest in
        // the temporary folder and no local list.
        if (config_.beforeInstallRename && !config_.beforeInstallRename(i)) return Outcome::kKilled;
        const std::string& target = items[i].server.target;
        const std::string destination = config_.cachesDir + target;
        DigDir(destination);
        // rename replaces an old file in one step; a folder in the way makes it fail.
        if (std::rename((tempDir_ + target).c_str(), destination.c_str()) != 0) {
            host::Log("install : cannot rename %s : %s", destination.c_str(), std::strerror(errno));
            // Some of these files are new by now and others still old, so all of this attempt's
            // targets leave the list and are fetched again next time. If the second of three
            // renames fails, all three go; files outside this download stay listed.
            std::set<std::string> attempted;
            for (const DownloadItem& item : items) attempted.insert(item.server.target);
            std::erase_if(local.files,
                          [&](const LocalFiles::Entry& entry) { return attempted.count(entry.name) > 0; });
            for (const std::string& name : attempted) local.digests.erase(name);
            UpdateLocalFiles(local);
            failure.message = InstallError();
            failure.server = false;
            return Outcome::kFailed;
        }
    }
    DeleteDir(tempDir_);
    UpdateLocalFiles(local);
    // In microseconds: whole milliseconds would let the state end up to one early.
    const auto remaining =
        std::chrono::microseconds(config_.limits.minInstallMs * 1000) -
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    // With a minimum of 1000 ms and renames that took 400 ms, 600000 microseconds remain. A slower
    // install does not wait at all.
    if (remaining.count() > 0) {
        host::Log("delay:%d", int(remaining.count() / 1000));
        // An abort during the wait skips the finishing calls, though the files and the list are
        // already in place.
        if (!Delay(remaining)) return Outcome::kEnded;
    }
    OnComplete();
    Finish();
    return Outcome::kDone;
}

}  // namespace rinto
