// A loopback HTTP server for the download tests: files held in memory, served on 127.0.0.1 at a
// port the system picks, with faults chosen per method and path. Every request is logged as
// "METHOD PATH". Set files and faults from the test's thread; requests are served on the
// server's own threads.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Types.h"

namespace httplib {
class Server;
}

namespace rinto::test {

class TestServer {
public:
    struct Fault {
        enum Kind {
            kStatus,      // answers `status` with a small body
            kRedirect,    // 301 with a body, and a Location header when `location` is set
            kNoLength,    // the body chunked, without a Content-Length
            kShortBody,   // announces the whole length, sends half, closes
            kExtraBytes,  // sends (and announces) `extraBytes` more than the file
            kStall,       // sends `afterBytes`, waits `stallMs`, sends the rest
            kSilent,      // never answers (until the server stops)
        };
        Kind kind = kStatus;
        int status = 500;
        std::string location;
        u64 extraBytes = 0;
        u64 afterBytes = 0;
        u64 stallMs = 0;
    };

    TestServer();
    // Wakes every waiting handler, then stops.
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // "http://127.0.0.1:PORT/"
    std::string BaseURL() const;

    void SetFile(const std::string& path, std::string bytes);
    void RemoveFile(const std::string& path);
    // `method` is "GET", "HEAD" or "*".
    void SetFault(const std::string& method, const std::string& path, const Fault& fault);
    void ClearFaults();

    std::vector<std::string> Requests() const;
    void ClearRequests();
    // Blocks until a request for `path` has arrived (or the server stopped); for silent faults.
    void WaitForRequest(const std::string& method, const std::string& path);

private:
    bool FindFault(const std::string& method, const std::string& path, Fault& fault) const;
    // Waits up to `ms` (for ever with 0) or until the server stops; false when it stopped.
    bool Sleep(u64 ms);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable signal_;
    bool stopping_ = false;
    std::map<std::string, std::string> files_;
    std::map<std::string, Fault> faults_;  // "METHOD PATH"
    std::vector<std::string> requests_;
};

}  // namespace rinto::test
