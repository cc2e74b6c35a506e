#include "storage/File.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "app/PlatformServices.h"
#include "host/Log.h"
#include "storage/Archive.h"

namespace rinto {

struct File::Handle {
    bool flag = false;
    bool busy = false;    // a slice of its request is being read
    bool queued = false;  // the rest of its request waits in the queue
    bool cancelled = false;
    u32 lastBytes = 0;
    u64 offsetBytes = 0;
    u32 sizeBytes = 0;
    u32 position = 0;
    std::FILE* file = nullptr;  // null once File::Finalize closed the archives
    const Archive* archive = nullptr;
    std::condition_variable done;
    // !busy && !queued, written under the mutex; read without it by waiters that spin briefly
    // before sleeping on `done`.
    std::atomic<bool> idle{true};

    // Caller holds the mutex.
    // Slices finished, for the same waiters.
    std::atomic<u32> slices{0};

    void Publish() { idle.store(!busy && !queued, std::memory_order_release); }
};

namespace {

struct Request {
    File::Handle* handle;
    u8* dst;
    u64 offsetBytes;
    u32 lengthBytes;
    u32 doneBytes;
};

struct State {
    std::mutex mutex;
    // !queue.empty() || quit, written under the mutex; read without it by the reader thread while
    // it spins for the next request.
    std::atomic<bool> workPending{false};
    std::vector<File::ArchiveInfo> mounts;  // sorted by identifier, stable
    std::vector<File::Handle*> handles;     // sorted by address
    std::deque<Request> queue;
    std::condition_variable work;
    // Told whenever a slice ends with the queue empty.
    std::condition_variable idle;
    // Slices being read: by the reader thread, and by callers reading synchronously.
    int reading = 0;
    std::thread reader;
    bool quit = false;
    File::SliceObserver observer = nullptr;
    void* observerUser = nullptr;
    // What mounting has logged already ("path: why"), so that a mount retried after every
    // download does not say the same again. Mounting thread only.
    std::set<std::string> reported;
};

State& G() {
    static State state;
    return state;
}

// A hand-off through a condition variable costs a wake-up on each side, tens of microseconds,
// which is as long as reading a slice from the page cache. Both sides therefore spin on an
// atomic before they sleep, for this long without progress and never longer in all.
constexpr auto kSpinTime = std::chrono::microseconds(100);
constexpr auto kMaxSpinTime = std::chrono::milliseconds(1);
constexpr int kBusySpins = 256;

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

// `progress` returns a value that changes while the awaited work advances (the slices of a long
// request); each change restarts the spin time.
template <typename Ready, typename Progress>
void SpinFor(Ready ready, Progress progress) {
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + kMaxSpinTime;
    auto deadline = start + kSpinTime;
    auto seen = progress();
    for (int i = 0; !ready(); ++i) {
        // After a short busy phase, give the processor away at each turn: when threads
        // outnumber processors, the thread being waited for may need this one.
        if (i < kBusySpins) {
            CpuRelax();
        } else {
            std::this_thread::yield();
        }
        if ((i & 15) != 15) continue;
        const auto now = std::chrono::steady_clock::now();
        if (const auto current = progress(); current != seen) {
            seen = current;
            deadline = std::min(now + kSpinTime, end);
        }
        if (now >= deadline) return;
    }
}

// Caller holds the mutex.
void PublishWork() {
    State& g = G();
    g.workPending.store(g.quit || !g.queue.empty(), std::memory_order_release);
}

// Caller holds the mutex.
bool IsOpen(File::Handle* handle) {
    const auto& handles = G().handles;
    auto it = std::lower_bound(handles.begin(), handles.end(), handle, std::less<File::Handle*>());
    return handle && it != handles.end() && *it == handle;
}

void RemoveQueued(File::Handle* handle) {
    // A handle has at most one queued request; closing an idle handle must not scan the queue.
    if (!handle->queued) return;
    auto& queue = G().queue;
    queue.erase(
        std::remove_if(queue.begin(), queue.end(), [handle](const Request& r) { return r.handle == handle; }),
        queue.end());
    handle->queued = false;
    handle->Publish();
    PublishWork();
}

// The path converted once, then searched from the highest identifier down. Caller holds the mutex.
bool FindLocked(const std::string& sjisPath, const File::Archive*& archive, File::Archive::Entry& entry) {
    const auto& mounts = G().mounts;
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) {
        if (it->archive && it->archive->LookupSJIS(sjisPath, entry)) {
            archive = it->archive.get();
            return true;
        }
    }
    return false;
}

// One positioned read instead of a seek and a read: the archive's stdio state is not used after
// its index was read, and only this thread reads the file.
size_t ReadAt(std::FILE* file, u64 offsetBytes, u8* dst, u32 bytes) {
    const int fd = fileno(file);
    size_t got = 0;
    while (got < bytes) {
        const ssize_t n = pread(fd, dst + got, bytes - got, off_t(offsetBytes + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    return got;
}

// One slice, outside the mutex. A short read means the archive file ends before the entry does:
// the caller finishes with what exists rather than asking again for bytes that will never come.
u32 ReadSlice(File::Handle* handle, std::FILE* file, u64 offsetBytes, u8* dst, u32 wanted,
              File::SliceObserver observer, void* observerUser) {
    const size_t got = wanted > 0 && file ? ReadAt(file, offsetBytes, dst, wanted) : 0;
    if (got < wanted) {
        host::Log("file read error : %s (%u of %u bytes at %llu)\n",
                  handle->archive ? handle->archive->Path().c_str() : "?", unsigned(got), unsigned(wanted),
                  static_cast<unsigned long long>(offsetBytes));
    }
    if (observer) observer(handle, u32(got), observerUser);
    return u32(got);
}

void ReaderThread() {
    State& g = G();
    std::unique_lock<std::mutex> lock(g.mutex);
    for (;;) {
        if (!g.quit && g.queue.empty()) {
            // A streaming caller asks for its next slice right after the last one arrived.
            lock.unlock();
            SpinFor([&g] { return g.workPending.load(std::memory_order_acquire); }, [] { return 0; });
            lock.lock();
        }
        // A caller reading synchronously holds the turn until its slice ends.
        g.work.wait(lock, [&g] { return g.quit || (!g.queue.empty() && g.reading == 0); });
        if (g.quit) return;
        Request request = g.queue.front();
        g.queue.pop_front();
        PublishWork();
        File::Handle* handle = request.handle;
        handle->queued = false;
        handle->busy = true;
        ++g.reading;
        handle->Publish();
        std::FILE* file = handle->file;
        const File::SliceObserver observer = g.observer;
        void* observerUser = g.observerUser;
        lock.unlock();

        const u32 wanted = std::min(request.lengthBytes - request.doneBytes, File::kSliceBytes);
        const u32 got =
            ReadSlice(handle, file, request.offsetBytes, request.dst, wanted, observer, observerUser);
        const bool shortRead = got < wanted;

        lock.lock();
        handle->lastBytes += u32(got);
        handle->busy = false;
        --g.reading;
        handle->slices.fetch_add(1, std::memory_order_relaxed);
        request.doneBytes += u32(got);
        if (!shortRead && request.doneBytes < request.lengthBytes && !handle->cancelled) {
            request.dst += got;
            request.offsetBytes += got;
            g.queue.push_back(request);
            handle->queued = true;
            PublishWork();
        }
        handle->Publish();
        handle->done.notify_all();
        if (g.queue.empty()) g.idle.notify_all();
    }
}

}  // namespace

void File::Initialize() {
    State& g = G();
    std::lock_guard<std::mutex> lock(g.mutex);
    if (g.reader.joinable()) return;
    g.handles.reserve(16);
    g.quit = false;
    PublishWork();
    g.reader = std::thread(ReaderThread);
}

void File::Finalize() {
    State& g = G();
    std::thread reader;
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        g.quit = true;
        PublishWork();
        reader = std::move(g.reader);
    }
    g.work.notify_all();
    g.idle.notify_all();
    if (reader.joinable()) reader.join();

    std::unique_lock<std::mutex> lock(g.mutex);
    // A synchronous read on another thread finishes its slice before the files close.
    g.idle.wait(lock, [&g] { return g.reading == 0; });
    // Nothing serves the queue any more: finish what waits in it so no waiter blocks for ever, and
    // keep handles still open (their owners close them later) away from the closed files.
    for (Request& request : g.queue) request.handle->cancelled = true;
    g.queue.clear();
    for (Handle* handle : g.handles) {
        handle->queued = false;
        handle->Publish();
        handle->file = nullptr;
        handle->archive = nullptr;
        handle->done.notify_all();
    }
    g.mounts.clear();
    g.reported.clear();
}

void File::MountArchives(const std::vector<MountParam>& params, const std::string& directory) {
    State& g = G();
    std::vector<ArchiveInfo> table;
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        table = g.mounts;
    }
    std::string folder = directory;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    struct stat info;
    // One line for a folder that is not there, rather than one for every archive in it.
    const bool folderMissing =
        !folder.empty() && (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode));
    if (folderMissing && g.reported.insert(folder).second)
        host::Log("archive folder not found : %s\n", folder.c_str());
    // Most archives of the table are optional (voices, patches): the absent ones share one line.
    std::string absent;
    auto open = [&](const MountParam& param) -> std::shared_ptr<Archive> {
        if (folderMissing) return nullptr;
        const std::string path = folder + param.name + ".rom";
        std::string why;
        std::shared_ptr<Archive> archive = Archive::Open(path, &why);
        if (archive || !g.reported.insert(path + ": " + why).second) return archive;
        if (why == Archive::kNoSuchFile) {
            absent += (absent.empty() ? "" : ", ") + param.name + ".rom";
        } else {
            host::Log("archive open error : %s (%s)\n", path.c_str(), why.c_str());
        }
        return archive;
    };
    // Files are opened outside the mutex; mounting runs on one thread, so the copy stays current.
    for (const MountParam& param : params) {
        auto it = std::find_if(table.begin(), table.end(),
                               [&param](const ArchiveInfo& info) { return info.name == param.name; });
        if (it == table.end()) {
            table.push_back({open(param), param.name, param.identifier});
            continue;
        }
        if (!it->archive) it->archive = open(param);
        it->identifier = param.identifier;
    }
    if (!absent.empty()) host::Log("archive not found : %s (%s)\n", folder.c_str(), absent.c_str());
    std::stable_sort(table.begin(), table.end(),
                     [](const ArchiveInfo& a, const ArchiveInfo& b) { return a.identifier < b.identifier; });
    std::lock_guard<std::mutex> lock(g.mutex);
    g.mounts = std::move(table);
}

bool File::WaitIdle(std::chrono::milliseconds timeout) {
    State& g = G();
    std::unique_lock<std::mutex> lock(g.mutex);
    return g.idle.wait_for(lock, timeout, [&g] {
        return g.quit || !g.reader.joinable() || (g.queue.empty() && g.reading == 0);
    });
}

void File::MountArchives(const std::vector<MountParam>& params) {
    MountArchives(params, GetCachesDir());
}

std::vector<File::ArchiveInfo> File::GetMountTable() {
    std::lock_guard<std::mutex> lock(G().mutex);
    return G().mounts;
}

bool File::Exist(const char* path) {
    ExistInfo info;
    return Exist(path, info);
}

bool File::Exist(const char* path, ExistInfo& info) {
    if (!path) return false;
    const std::string sjis = Archive::ToSJISPath(path);
    std::lock_guard<std::mutex> lock(G().mutex);
    const Archive* archive = nullptr;
    Archive::Entry entry;
    if (!FindLocked(sjis, archive, entry)) return false;
    info.path = archive->Path();
    info.offsetBytes = entry.offsetBytes;
    info.sizeBytes = entry.sizeBytes;
    return true;
}

File::Handle* File::_Open(const char* path, bool flag) {
    if (!path) return nullptr;
    const std::string sjis = Archive::ToSJISPath(path);
    State& g = G();
    std::unique_lock<std::mutex> lock(g.mutex);
    const Archive* archive = nullptr;
    Archive::Entry entry;
    if (!FindLocked(sjis, archive, entry)) {
        lock.unlock();
        host::Log("file open error : %s\n", path);
        return nullptr;
    }
    Handle* handle = new Handle();
    handle->flag = flag;
    handle->offsetBytes = entry.offsetBytes;
    handle->sizeBytes = entry.sizeBytes;
    handle->file = archive->Stream();
    handle->archive = archive;
    g.handles.insert(std::lower_bound(g.handles.begin(), g.handles.end(), handle, std::less<Handle*>()),
                     handle);
    return handle;
}

void File::_Close(Handle* handle) {
    State& g = G();
    std::unique_lock<std::mutex> lock(g.mutex);
    if (!IsOpen(handle)) return;
    g.handles.erase(std::lower_bound(g.handles.begin(), g.handles.end(), handle, std::less<Handle*>()));
    handle->cancelled = true;
    RemoveQueued(handle);
    handle->done.wait(lock, [handle] { return !handle->busy; });
    lock.unlock();
    delete handle;
}

u32 File::_Size(Handle* handle) {
    std::lock_guard<std::mutex> lock(G().mutex);
    return IsOpen(handle) ? handle->sizeBytes : 0;
}

u32 File::_Seek(Handle* handle, u32 pos) {
    std::lock_guard<std::mutex> lock(G().mutex);
    if (!IsOpen(handle)) return 0;
    handle->position = std::min(pos, handle->sizeBytes);
    return handle->position;
}

u32 File::_Tell(Handle* handle) {
    std::lock_guard<std::mutex> lock(G().mutex);
    return IsOpen(handle) ? handle->position : 0;
}

bool File::_Read(Handle* handle, void* dst, u32 len) {
    State& g = G();
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        if (!IsOpen(handle)) return true;
        if (handle->busy || handle->queued) return false;
        // Without the reader thread the request would never finish.
        if (!g.reader.joinable()) return false;
        const u32 length = std::min(handle->sizeBytes - handle->position, len);
        g.queue.push_back({handle, static_cast<u8*>(dst), handle->offsetBytes + handle->position, length, 0});
        handle->queued = true;
        handle->Publish();
        PublishWork();
        handle->position += length;
        handle->lastBytes = 0;
        handle->cancelled = false;
    }
    g.work.notify_one();
    return true;
}

void File::_Cancel(Handle* handle) {
    std::lock_guard<std::mutex> lock(G().mutex);
    if (!IsOpen(handle)) return;
    handle->cancelled = true;
    RemoveQueued(handle);
    // A waiter on a request that was only queued would otherwise never wake.
    handle->done.notify_all();
}

int File::_Wait(Handle* handle, u32& bytes, bool poll) {
    std::unique_lock<std::mutex> lock(G().mutex);
    if (!IsOpen(handle)) return WAIT_DONE;
    if (poll) {
        if (handle->busy || handle->queued) return WAIT_PENDING;
    } else if (handle->busy || handle->queued) {
        // The handle stays open meanwhile: only its owner, this caller, closes it.
        lock.unlock();
        SpinFor([handle] { return handle->idle.load(std::memory_order_acquire); },
                [handle] { return handle->slices.load(std::memory_order_relaxed); });
        lock.lock();
        handle->done.wait(lock, [handle] { return !handle->busy && !handle->queued; });
    }
    bytes = handle->lastBytes;
    return handle->cancelled ? WAIT_CANCELLED : WAIT_DONE;
}

void File::SetSliceObserver(SliceObserver observer, void* user) {
    std::lock_guard<std::mutex> lock(G().mutex);
    G().observer = observer;
    G().observerUser = user;
}

File::HandleRef::HandleRef(const char* path, bool flag) : handle_(_Open(path, flag)) {}

File::HandleRef::~HandleRef() {
    Close();
}

File::HandleRef::HandleRef(HandleRef&& other) noexcept : handle_(other.handle_) {
    other.handle_ = nullptr;
}

File::HandleRef& File::HandleRef::operator=(HandleRef&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

bool File::HandleRef::Open(const char* path, bool flag) {
    Handle* opened = _Open(path, flag);
    Close();
    handle_ = opened;
    return handle_ != nullptr;
}

void File::HandleRef::Close() {
    if (!handle_) return;
    _Close(handle_);
    handle_ = nullptr;
}

int File::HandleRef::Poll(u32& bytes) {
    // This owner alone closes the handle, so it is alive and may be read without the lookup; a
    // pending request is answered without taking the mutex the reader thread needs.
    if (handle_ && !handle_->idle.load(std::memory_order_acquire)) return WAIT_PENDING;
    return _Wait(handle_, bytes, true);
}

int File::HandleRef::ReadSync(void* dst, u32 len, u32& bytes) {
    bytes = 0;
    State& g = G();
    std::unique_lock<std::mutex> lock(g.mutex);
    // With nothing else queued or being read, the caller reads the slices itself: handing each to
    // the reader thread and back costs about as much as reading it. Once another handle queues a
    // request, the rest of this one goes through the queue behind it, so slices still alternate.
    Handle* handle = handle_;
    if (!rinto::IsOpen(handle) || handle->busy || handle->queued || !g.reader.joinable() ||
        !g.queue.empty() || g.reading > 0) {
        lock.unlock();
        if (!Read(dst, len)) return 0;
        return Wait(bytes);
    }
    const u32 length = std::min(handle->sizeBytes - handle->position, len);
    const u64 offsetBytes = handle->offsetBytes + handle->position;
    handle->position += length;
    handle->lastBytes = 0;
    handle->cancelled = false;
    u8* out = static_cast<u8*>(dst);
    u32 done = 0;
    for (;;) {
        handle->busy = true;
        ++g.reading;
        handle->Publish();
        std::FILE* file = handle->file;
        const SliceObserver observer = g.observer;
        void* observerUser = g.observerUser;
        lock.unlock();
        const u32 wanted = std::min(length - done, kSliceBytes);
        const u32 got =
            ReadSlice(handle, file, offsetBytes + done, out + done, wanted, observer, observerUser);
        lock.lock();
        handle->lastBytes += got;
        handle->busy = false;
        --g.reading;
        handle->slices.fetch_add(1, std::memory_order_relaxed);
        done += got;
        const bool more = got == wanted && done < length && !handle->cancelled;
        if (more && g.queue.empty()) continue;
        if (more) {
            g.queue.push_back({handle, out + done, offsetBytes + done, length, done});
            handle->queued = true;
            PublishWork();
        }
        handle->Publish();
        handle->done.notify_all();
        if (g.reading == 0) g.idle.notify_all();
        if (!more) break;
        lock.unlock();
        g.work.notify_one();
        return Wait(bytes);
    }
    bytes = handle->lastBytes;
    const int result = handle->cancelled ? WAIT_CANCELLED : WAIT_DONE;
    // A request queued during the last slice waited for it.
    const bool queued = !g.queue.empty();
    lock.unlock();
    if (queued) g.work.notify_one();
    return result;
}

}  // namespace rinto
