// The archive layer: a mount table of read-only ROM2 archives, later (higher identifier) archives
// overriding earlier ones, and one reader thread through which every archive read goes.
//
// Reads are asynchronous: a handle queues one request, the reader thread serves the queue in 1 MiB
// slices and sends the unfinished rest of a request to the back of the queue, so one large file
// never holds up the small reads of other handles. Callers poll (GL thread) or wait (worker
// threads).
//
// Thread-safety: every function here may be called from any thread; one mutex guards the mount
// table, the open handles and the queue. Initialize, Finalize and mounting run on the GL thread
// while no read is in flight (start-up, shut-down, between downloads).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/Types.h"

namespace rinto {

class File {
public:
    class Archive;  // storage/Archive.h
    class HandleRef;
    // Opaque; only the functions below touch its fields, under the mutex.
    struct Handle;

    struct ArchiveInfo {
        // Null when the archive file was missing or invalid; lookups skip such entries.
        std::shared_ptr<Archive> archive;
        std::string name;  // mount name, without ".rom"
        int identifier = 0;
    };

    struct MountParam {
        std::string name;
        int identifier = 0;
    };

    struct ExistInfo {
        std::string path;  // the archive file
        u64 offsetBytes = 0;
        u32 sizeBytes = 0;
    };

    // Results of _Wait, Poll, Wait and ReadSync.
    enum WaitResult { WAIT_PENDING = 0, WAIT_DONE = 1, WAIT_CANCELLED = 2 };

    static constexpr u32 kSliceBytes = 1u << 20;

    // Starts the reader thread. Must come before any other call.
    static void Initialize();
    // Stops the reader thread (a slice being read finishes first), then closes every archive and
    // empties the mount table. Handles still open must not be used afterwards.
    static void Finalize();

    // Mounts `directory` + name + ".rom" for each parameter in order (`directory` with or without
    // a trailing separator). A name already mounted keeps its entry: the open is retried only when
    // that entry is empty, and its identifier is replaced. A missing or invalid archive becomes an
    // empty entry and logs "archive open error : PATH (why)"; the absent ones of one call share
    // one line "archive not found : FOLDER (NAME.rom, ...)", and a missing folder is "archive
    // folder not found : PATH" instead; each once per path and reason until Finalize. The table stays sorted
    // by identifier (stable), and lookups try the highest identifier first.
    static void MountArchives(const std::vector<MountParam>& params, const std::string& directory);
    // The same in the caches directory.
    static void MountArchives(const std::vector<MountParam>& params);
    // A copy of the mount table, lowest identifier first (inspectors, tests).
    static std::vector<ArchiveInfo> GetMountTable();

    // `path` is UTF-8 and absolute ("/adv.txa"); ASCII letters fold. No message when not found.
    static bool Exist(const char* path);
    static bool Exist(const char* path, ExistInfo& info);

    // Handle operations. Each accepts null and closed handles: sizes and positions read 0, _Read
    // answers true without queueing anything, _Wait answers WAIT_DONE leaving `bytes` unchanged.
    // `flag` is recorded and not otherwise used.
    // Logs "file open error : %s\n" and returns null when no archive holds the path.
    static Handle* _Open(const char* path, bool flag);
    // Cancels the handle's request, waits for a slice in flight, then frees the handle.
    static void _Close(Handle* handle);
    static u32 _Size(Handle* handle);
    // Returns the new position, min(pos, size).
    static u32 _Seek(Handle* handle, u32 pos);
    static u32 _Tell(Handle* handle);
    // Queues a read of min(size - position, len) bytes into `dst` and advances the position by
    // that much. False (nothing queued) while an earlier request of the handle is unfinished.
    // `dst` must stay valid until the request is finished or the handle closed.
    static bool _Read(Handle* handle, void* dst, u32 len);
    // Drops the queued rest of the request; a slice being read finishes but is not continued.
    static void _Cancel(Handle* handle);
    // With `poll`, WAIT_PENDING while the request is unfinished; otherwise blocks until it is.
    // Then `bytes` is what the request delivered: less than asked when the archive file ends
    // before the entry does, or after a cancel (WAIT_CANCELLED).
    static int _Wait(Handle* handle, u32& bytes, bool poll);

    // Blocks until no request is queued or being read, or `timeout` passed (false). A run on a
    // virtual frame clock waits so before each frame: a read then takes as many frames in every
    // run, however fast the reader thread happened to be.
    static bool WaitIdle(std::chrono::milliseconds timeout);

    // Called on the reader thread after each slice has been read, before the result is published
    // and without the mutex held, so it may block (tests use that to order reads). Null removes it.
    using SliceObserver = void (*)(const Handle* handle, u32 bytes, void* user);
    static void SetSliceObserver(SliceObserver observer, void* user);
};

// Move-only owner of one open handle; destruction closes it. Safe to use from any thread, but one
// owner is meant to be used by one thread at a time.
class File::HandleRef {
public:
    HandleRef() = default;
    HandleRef(const char* path, bool flag);
    ~HandleRef();
    HandleRef(const HandleRef&) = delete;
    HandleRef& operator=(const HandleRef&) = delete;
    HandleRef(HandleRef&& other) noexcept;
    HandleRef& operator=(HandleRef&& other) noexcept;

    // Opens the new handle before closing the old one; false (and the old one closed) when the
    // path is not found.
    bool Open(const char* path, bool flag);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

    u32 Size() const { return _Size(handle_); }
    u32 Seek(u32 pos) { return _Seek(handle_, pos); }
    u32 Tell() const { return _Tell(handle_); }
    bool Read(void* dst, u32 len) { return _Read(handle_, dst, len); }
    void Cancel() { _Cancel(handle_); }
    int Poll(u32& bytes);
    int Wait(u32& bytes) { return _Wait(handle_, bytes, false); }
    // Blocks the calling thread. 0 when the read could not be queued (`bytes` stays 0), else the
    // result of Wait.
    int ReadSync(void* dst, u32 len, u32& bytes);

private:
    Handle* handle_ = nullptr;
};

}  // namespace rinto
