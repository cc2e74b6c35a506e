// A content server for a published tree (see `rinto-tool publish`): GET and HEAD of the files
// under one folder over HTTP, each with its exact Content-Length, nothing else. Paths that leave
// the folder, name a folder or a link, or are not plain files answer 404; no listing. Every
// request is logged as "METHOD PATH STATUS BYTES". Used by `rinto-tool serve`, the tests and the
// benchmarks. Start and Stop from one thread; the log from any.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace rinto::tool {

class ContentServer {
public:
    explicit ContentServer(std::string rootDir);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Listens on `bind`:`port` (0 picks a free port) on a thread of its own. False with `error`.
    bool Start(const std::string& bind, int port, std::string& error);
    // Blocks until Stop (from another thread or a signal handler's flag).
    bool Run(const std::string& bind, int port, std::string& error);
    void Stop();
    int Port() const { return port_; }

    // Also hands every log line to `sink` (called on the server's threads).
    void SetLogSink(std::function<void(const std::string& line)> sink);
    // Sends file bodies at about this many bytes a second (0, the default: as fast as it can),
    // to see the download screens at work. Set it before Start.
    void SetRateLimit(size_t bytesPerSecond) { bytesPerSecond_ = bytesPerSecond; }
    // Sends the cross-origin isolation headers (opener policy same-origin, embedder policy
    // require-corp) with every answer: the browser build's threads need them in its page. Set it
    // before Start.
    void SetIsolated(bool isolated) { isolated_ = isolated; }
    std::vector<std::string> Log() const;
    void ClearLog();

    // The file under the root that a request path names, or empty when it names none safely.
    static std::string ResolvePath(const std::string& rootDir, const std::string& requestPath);

private:
    bool Bind(const std::string& bind, int port, std::string& error);
    void Record(const std::string& line);

    std::string root_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    size_t bytesPerSecond_ = 0;
    bool isolated_ = false;
    mutable std::mutex logMutex_;
    std::vector<std::string> log_;
    std::function<void(const std::string&)> sink_;
};

}  // namespace rinto::tool
