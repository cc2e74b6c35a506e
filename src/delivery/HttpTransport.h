// The three requests of the download task, whatever carries them: the resource list into
// memory, a HEAD for a file's length, and a file's body streamed to a writer. The desktop's
// transport is libcurl's easy interface; the browser's is the page's fetch (host/web).
//
// The server is outside input, so a transfer counts only when it is whole: status 200, a known
// length, and exactly that many body bytes, which for a file must also be the length the caller
// expects. Every transport applies these checks through CheckHeaders and CheckBody, so both
// refuse the same responses with the same words. Every request calls `progress` regularly, also
// while no byte arrives, so the caller's stall rule and abort flag apply to all of them.
//
// One object per thread. In the browser the requests must come from a worker thread (the
// download thread): the page's main thread runs the fetch and is never blocked by one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/Types.h"

namespace rinto {

class HttpTransport {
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

    // What a response is checked against: a file's expected length, a text's largest size.
    struct Expectation {
        bool hasExpectedBytes = false;
        u64 expectedBytes = 0;
        bool hasMaxBytes = false;
        u64 maxBytes = 0;
    };

    static constexpr long kConnectTimeoutMs = 15000;

    // The platform's one-time set-up, at start-up before other threads run; later calls do
    // nothing. Thread-safe.
    static void Initialize();
    // The platform's transport for requests below `baseURL`, which decides the protocols (a
    // redirect never changes them).
    static std::unique_ptr<HttpTransport> Create(const std::string& baseURL,
                                                 long connectTimeoutMs = kConnectTimeoutMs);

    virtual ~HttpTransport() = default;

    // The whole body into `body`; a body above `maxBytes` fails.
    virtual Result GetText(const std::string& url, size_t maxBytes, std::string& body,
                           const Progress& progress) = 0;
    // The length the server reports.
    virtual Result Head(const std::string& url, u64& lengthBytes, const Progress& progress) = 0;
    // The body, which must be exactly `expectedBytes` long, piece by piece to `write`.
    virtual Result GetFile(const std::string& url, u64 expectedBytes, const Writer& write,
                           const Progress& progress) = 0;

    // The status and the length (negative: none given), before the first body byte is taken.
    // False with the reason in `refusal`.
    static bool CheckHeaders(const std::string& url, long status, long long lengthBytes,
                             const Expectation& expectation, std::string& refusal);
    // A body that has ended after `receivedBytes` of its `lengthBytes`, or that offers a piece
    // past its length (`receivedBytes` above `lengthBytes`). False with the reason in `refusal`.
    static bool CheckBody(const std::string& url, u64 receivedBytes, u64 lengthBytes, std::string& refusal);
};

}  // namespace rinto
