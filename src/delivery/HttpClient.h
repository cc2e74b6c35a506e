// The three requests of the download task over libcurl's easy interface: the resource list into
// memory, a HEAD for a file's length, and a file's body streamed to a writer.
//
// The server is outside input, so a transfer counts only when it is whole: status 200 (a file
// URL has none), a known length, and exactly that many body bytes, which for a file must also be
// the length the caller expects. Protocols are http and https, or file when the base URL is itself
// a file URL; redirects are followed but never change the protocol; TLS peers and host names are
// verified. Every request has a connect timeout and calls `progress` regularly, also while no byte
// arrives, so the caller's stall rule and abort flag apply to all of them.
//
// One object per thread; any thread. Initialize must have run once in the process first (the
// constructor makes sure of it).
#pragma once

#include <functional>
#include <string>

#include "base/Types.h"

namespace rinto {

class HttpClient {
public:
    enum Status {
        STATUS_OK,
        STATUS_SERVER_ERROR,  // `error` says what the server or the network did
        STATUS_WRITE_ERROR,   // the writer refused; `writeErrno` is its errno
        STATUS_STOPPED,       // `progress` returned false
    };
    struct Result {
        Status status = STATUS_OK;
        std::string error;
        int writeErrno = 0;
        bool ok() const { return status == STATUS_OK; }
    };

    // Bytes of this request's body received so far; false stops the request.
    using Progress = std::function<bool(u64 receivedBytes)>;
    // Takes the next piece of the body; false (with errno set) fails the transfer.
    using Writer = std::function<bool(const u8* data, size_t size)>;

    static constexpr long kConnectTimeoutMs = 15000;
    static constexpr long kMaxRedirects = 5;

    // libcurl's global set-up, once per process; later calls do nothing. Thread-safe.
    static void Initialize();

    // `baseURL` decides the protocols: "file://..." allows file, anything else http and https.
    explicit HttpClient(const std::string& baseURL, long connectTimeoutMs = kConnectTimeoutMs);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The whole body into `body`; a body above `maxBytes` fails.
    Result GetText(const std::string& url, size_t maxBytes, std::string& body, const Progress& progress);
    // The length the server reports.
    Result Head(const std::string& url, u64& lengthBytes, const Progress& progress);
    // The body, which must be exactly `expectedBytes` long, piece by piece to `write`.
    Result GetFile(const std::string& url, u64 expectedBytes, const Writer& write, const Progress& progress);

private:
    struct Transfer;
    Result Perform(Transfer& transfer);
    // The status and the length, checked before the first body byte is taken (and after a
    // request without a body). False with the reason in the transfer's refusal.
    bool CheckHeaders(Transfer& transfer) const;

    void* curl_ = nullptr;  // CURL
    std::string protocols_;
    long connectTimeoutMs_;
    bool fileScheme_ = false;
};

}  // namespace rinto
