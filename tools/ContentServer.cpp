/*
 * Answers GET and HEAD requests for the files under one root folder through httplib. Bind creates
 * the server, registers one handler for every path and takes the port; Start then runs the accept
 * loop on a thread of its own, while Run keeps it on the caller's. The handler maps the request to
 * a file with ResolvePath, records the outcome and streams the body piece by piece from an open
 * descriptor. Handlers run on the server's threads, so the log and its sink are shared under one
 * mutex.
 */
#include "ContentServer.h"

#include <fcntl.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/Strings.h"
#include "base/Types.h"

namespace rinto::tool {
namespace {

// Takes everything from the last dot of the whole path. A dot in a folder name does no harm:
// "/v1.2/data" yields ".2/data", which matches nothing and falls to the binary type. The
// comparison is case-sensitive.
std::string ContentType(const std::string& path) {
    const size_t dot = path.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
    // The browser build's page is served from the same tree as the archives.
    if (extension == ".html") return "text/html";
    if (extension == ".js") return "text/javascript";
    if (extension == ".wasm") return "application/wasm";
    return extension == ".xml" ? "application/xml" : "application/octet-stream";
}

}  // namespace

ContentServer::ContentServer(std::string rootDir) : root_(std::move(rootDir)) {
    // ResolvePath puts a slash before every component, so "/srv/" is kept as "/srv" to avoid a
    // doubled one.
    if (!root_.empty() && root_.back() == '/') root_.pop_back();
}

ContentServer::~ContentServer() {
    Stop();
}

// Builds the path one component at a time and tests each step on disk. With the root "/srv",
// "/a/b.txt" needs "/srv/a" to be a folder and "/srv/a/b.txt" to be a regular file. An empty
// result is what the handler turns into a 404.
std::string ContentServer::ResolvePath(const std::string& rootDir, const std::string& requestPath) {
    if (requestPath.empty() || requestPath.front() != '/') return {};
    // The bytes are taken as unsigned so that those of UTF-8 names, 0x80 and above, do not turn
    // negative and fall under the control-character test.
    for (unsigned char c : requestPath) {
        if (c < 0x20 || c == 0x7F || c == '\\') return {};
    }
    const std::vector<std::string> components = Split(requestPath, '/');
    if (components.empty()) return {};
    std::string path = rootDir;
    for (const std::string& component : components) {
        if (component == "." || component == ".." || component.front() == '.') return {};
        path += "/" + component;
        // Every step must be a real folder or, at the end, a real file: no link leads out.
        struct stat info;
        // lstat looks at a link itself and not at its target, so a link is neither a regular file
        // nor a folder below and is refused.
        if (::lstat(path.c_str(), &info) != 0) return {};
        // Compares addresses and not text: in "/a/a" both names are equal, but only the second is
        // the last component.
        const bool last = &component == &components.back();
        if (last ? !S_ISREG(info.st_mode) : !S_ISDIR(info.st_mode)) return {};
    }
    return path;
}

bool ContentServer::Bind(const std::string& bind, int port, std::string& error) {
    server_ = std::make_unique<httplib::Server>();
    // Headers and body go out as separate writes; waiting for the first one's acknowledgement
    // would hold every small response back by the peer's delayed-ACK time.
    server_->set_tcp_nodelay(true);
    // A download is one list, then a HEAD and a GET per archive: keep them on one connection.
    server_->set_keep_alive_max_count(1000);
    // httplib sends HEAD requests to the GET handlers as well, which is why the method is looked
    // at again inside.
    server_->Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        if (isolated_) {
            response.set_header("Cross-Origin-Opener-Policy", "same-origin");
            response.set_header("Cross-Origin-Embedder-Policy", "require-corp");
        }
        const std::string path = ResolvePath(root_, request.path);
        const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info;
        // The size comes from the open descriptor, so it belongs to the very file that will be
        // read, even if the path is replaced meanwhile.
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            if (fd >= 0) ::close(fd);
            response.status = 404;
            response.set_content("not found\n", "text/plain");
            Record(request.method + " " + request.path + " 404 0");
            return;
        }
        const size_t size = size_t(info.st_size);
        // Written before the body is sent: the number is the file's size, and a transfer that
        // breaks off later is still logged with it.
        Record(request.method + " " + request.path + " 200 " + std::to_string(size));
        response.status = 200;
        if (size == 0 || request.method == "HEAD") {
            ::close(fd);
            if (size == 0) {
                response.set_content("", ContentType(path));
                return;
            }
            // HEAD: the length without the body.
            response.set_content_provider(size, ContentType(path),
                                          [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        const size_t rate = bytesPerSecond_;
        response.set_content_provider(
            size, ContentType(path),
            [fd, rate, chunk = std::make_shared<std::vector<char>>(1 << 20)](size_t offset, size_t length,
                                                                             httplib::DataSink& sink) {
                // A limited rate sends pieces of a tenth of a second's worth.
                const size_t piece =
                    rate > 0 ? std::clamp<size_t>(rate / 10, 1, chunk->size()) : chunk->size();
                // At 500000 bytes a second a piece is 50000 bytes and the pause after reading it
                // 100000 microseconds. The clamp keeps a rate below 10 from giving empty pieces
                // and a high rate from exceeding the 1 MiB buffer.
                const size_t want = std::min(length, piece);
                // Reads at the offset httplib asks for, without relying on the descriptor's
                // position. Fewer bytes than wanted are fine, as httplib calls again for the rest.
                const ssize_t got = ::pread(fd, chunk->data(), want, off_t(offset));
                // Also covers a file that became shorter after its size was announced. The
                // promised length can no longer be met, so the transfer is ended.
                if (got <= 0) return false;
                if (rate > 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(u64(got) * 1000000 / rate));
                return sink.write(chunk->data(), size_t(got));
            },
            [fd](bool) { ::close(fd); });
    });
    if (port == 0) {
        // httplib answers with the port it was given, or a negative number on failure. Port()
        // reports this value to callers that asked for 0.
        port_ = server_->bind_to_any_port(bind);
        if (port_ <= 0) {
            error = "cannot listen on " + bind;
            return false;
        }
    } else if (!server_->bind_to_port(bind, port)) {
        error = "cannot listen on " + bind + ":" + std::to_string(port);
        return false;
    } else {
        port_ = port;
    }
    return true;
}

bool ContentServer::Start(const std::string& bind, int port, std::string& error) {
    if (!Bind(bind, port, error)) return false;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop that came before the loop began would be lost, and the join would wait for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            error = "the server did not start";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool ContentServer::Run(const std::string& bind, int port, std::string& error) {
    if (!Bind(bind, port, error)) return false;
    return server_->listen_after_bind();
}

void ContentServer::Stop() {
    // The loop has to be stopped before the join, since the thread returns only when the loop
    // ends. After Run there is no thread to join, and the loop returns on its caller's thread.
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

void ContentServer::SetLogSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(logMutex_);
    sink_ = std::move(sink);
}

std::vector<std::string> ContentServer::Log() const {
    std::lock_guard<std::mutex> lock(logMutex_);
    return log_;
}

void ContentServer::ClearLog() {
    std::lock_guard<std::mutex> lock(logMutex_);
    log_.clear();
}

void ContentServer::Record(const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex_);
    log_.push_back(line);
    // Called with the mutex held, which keeps the sink's lines in the order of the log. The sink
    // must not call Log, ClearLog or SetLogSink, as the mutex is not recursive and the thread
    // would block on itself.
    if (sink_) sink_(line);
}

}  // namespace rinto::tool
