/*
 * Serves in-memory files over loopback HTTP and misbehaves on request. One handler takes every
 * path: it logs the request, copies the file's bytes, then looks for a fault and either answers
 * normally or acts the fault out. One mutex guards files, faults, log and stop flag, while one
 * condition variable announces both new requests and shutdown. The destructor relies on that
 * signal to free handlers that are deliberately stalled.
 */
#include "TestServer.h"

#include <httplib.h>

#include <chrono>

namespace rinto::test {

TestServer::TestServer() : server_(std::make_unique<httplib::Server>()) {
    // httplib sends HEAD requests to GET handlers as well, which is why the method is read from
    // the request for the log and the fault lookup.
    server_->Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        std::string body;
        bool found = false;
        {
            // Held only while copying. FindFault and Sleep lock the same non-recursive mutex, and
            // the copied body is unaffected by a later SetFile.
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request.method + " " + request.path);
            auto it = files_.find(request.path);
            if (it != files_.end()) {
                body = it->second;
                found = true;
            }
        }
        // Comes before the fault is acted out, so WaitForRequest can see a request that will get
        // no answer.
        signal_.notify_all();
        Fault fault;
        if (!FindFault(request.method, request.path, fault)) {
            if (!found) {
                response.status = 404;
                response.set_content("not found", "text/plain");
            } else {
                response.set_content(body, "application/octet-stream");
            }
            return;
        }
        switch (fault.kind) {
            case Fault::kStatus:
                response.status = fault.status;
                response.set_content("<html>error</html>", "text/html");
                return;
            case Fault::kRedirect:
                response.status = 301;
                if (!fault.location.empty()) response.set_header("Location", fault.location);
                response.set_content("moved somewhere else", "text/plain");
                return;
            case Fault::kNoLength:
                response.set_chunked_content_provider(
                    "application/octet-stream", [body](size_t offset, httplib::DataSink& sink) {
                        // The first call sends the whole body; the next arrives with offset equal
                        // to its size and ends the chunked stream.
                        if (offset < body.size()) {
                            sink.write(body.data() + offset, body.size() - offset);
                        } else {
                            sink.done();
                        }
                        return true;
                    });
                return;
            case Fault::kShortBody:
                response.set_content_provider(body.size(), "application/octet-stream",
                                              [body](size_t offset, size_t, httplib::DataSink& sink) {
                                                  const size_t half = body.size() / 2;
                                                  // For 1000 bytes the header promises 1000, 500 are
                                                  // sent, and the false returned at offset 500 breaks
                                                  // off the transfer.
                                                  if (offset >= half) return false;
                                                  return sink.write(body.data() + offset, half - offset);
                                              });
                return;
            case Fault::kExtraBytes:
                response.set_content(body + std::string(size_t(fault.extraBytes), 'x'),
                                     "application/octet-stream");
                return;
            case Fault::kStall:
                response.set_content_provider(
                    body.size(), "application/octet-stream",
                    [this, body, fault](size_t offset, size_t, httplib::DataSink& sink) {
                        // With 1000 bytes and afterBytes 300, the first call sends 300, and the
                        // second, at offset 300, sleeps and then sends 700. With afterBytes 0 the
                        // wait comes before the first body byte. A stallMs of 0 waits until
                        // shutdown, and the rest is not sent.
                        const size_t split = size_t(std::min<u64>(fault.afterBytes, body.size()));
                        if (offset < split) return sink.write(body.data() + offset, split - offset);
                        if (offset == split && !Sleep(fault.stallMs)) return false;
                        return sink.write(body.data() + offset, body.size() - offset);
                    });
                return;
            case Fault::kSilent:
                // Occupies this handler until the server stops, so the status below is set only
                // during shutdown.
                Sleep(0);
                response.status = 503;
                return;
        }
    });
    // Binding here, before the thread starts, means the port is known once the constructor
    // returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the loop begins would be lost, and the join would wait for ever.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestServer::~TestServer() {
    {
        // The flag changes under the lock so that a waiter between its check and its sleep cannot
        // miss the wake-up. Waking comes before stop and join, because the server thread cannot
        // finish while handlers are blocked.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    signal_.notify_all();
    server_->stop();
    thread_.join();
}

// Ends with a slash, so a file set as "/a.rom" is fetched from BaseURL() + "a.rom".
std::string TestServer::BaseURL() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

// The path is compared with the request's path as it is, so it needs the leading slash. An
// existing file is replaced.
void TestServer::SetFile(const std::string& path, std::string bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_[path] = std::move(bytes);
}

void TestServer::RemoveFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_.erase(path);
}

// One fault per method and path; a later one replaces it, and it applies to each matching request
// until ClearFaults.
void TestServer::SetFault(const std::string& method, const std::string& path, const Fault& fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_[method + " " + path] = fault;
}

void TestServer::ClearFaults() {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

std::vector<std::string> TestServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void TestServer::ClearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

void TestServer::WaitForRequest(const std::string& method, const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::string wanted = method + " " + path;
    // Searches the whole log, so a request that arrived earlier counts. Call ClearRequests first
    // to wait for a new one. The method must match exactly; "*" has no special meaning here.
    signal_.wait(lock, [&] {
        if (stopping_) return true;
        for (const std::string& request : requests_) {
            if (request == wanted) return true;
        }
        return false;
    });
}

bool TestServer::FindFault(const std::string& method, const std::string& path, Fault& fault) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The exact method is tried first, so a "HEAD" fault wins over a "*" fault on the same path.
    for (const std::string& key : {method + " " + path, "* " + path}) {
        auto it = faults_.find(key);
        if (it != faults_.end()) {
            fault = it->second;
            return true;
        }
    }
    return false;
}

bool TestServer::Sleep(u64 ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (ms == 0) {
        signal_.wait(lock, [this] { return stopping_; });
        return false;
    }
    // wait_for returns the predicate's value: false after a full timeout, which becomes true here.
    // The predicate also keeps wake-ups caused by new requests from cutting the stall short.
    return !signal_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

}  // namespace rinto::test
