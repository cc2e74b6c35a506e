/*
 * Carries out HTTP requests through the page's fetch, from a worker thread that polls for the
 * outcome. GetText, Head and GetFile each describe their request in a Request and hand it to
 * Perform, which starts the fetch, checks the headers once, drains the body in pieces and compares
 * its length with the announced one. Every exit after the start releases the fetch. The piece
 * buffer is a member, so one transport serves one request at a time.
 */
#include "host/web/FetchTransport.h"

#include <emscripten/threading.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

extern "C" {
// host/web/library_rinto.js; each runs on the page's main thread.
int rinto_fetch_start(const char* url, int head);
int rinto_fetch_poll(int id, double* info);
int rinto_fetch_take(int id, unsigned char* out, int capacity);
void rinto_fetch_text(int id, int which, char* out, int capacity);
void rinto_fetch_end(int id);
}

namespace host {
namespace {

// The answers of rinto_fetch_poll that the loop tells apart; any other value is taken as headers
// present and body still arriving.
constexpr int kWaiting = 0;
constexpr int kComplete = 3;
constexpr int kFailed = 4;
constexpr size_t kPieceBytes = 1 << 20;
// How long a poll that found nothing waits before the next; the progress callback runs at
// this rate while the network is silent.
constexpr std::chrono::milliseconds kIdleWait{10};

// Perform reads text 0 as the message of a failed fetch and text 1 as the address whose protocol
// must match after redirects.
std::string Text(int id, int which) {
    char text[1024] = {};
    rinto_fetch_text(id, which, text, sizeof(text));
    return text;
}

std::string ProtocolOf(const std::string& url) {
    const size_t colon = url.find(':');
    return colon == std::string::npos ? std::string() : url.substr(0, colon + 1);
}

}  // namespace

// Points at the caller's arguments, which outlive the call to Perform. A GET sets either text or
// writer, a HEAD neither; lengthBytes is filled in from the headers.
struct FetchTransport::Request {
    const std::string* url = nullptr;
    bool head = false;
    std::string* text = nullptr;
    const Writer* writer = nullptr;
    rinto::HttpTransport::Expectation expectation;
    const Progress* progress = nullptr;
    rinto::u64 lengthBytes = 0;
};

FetchTransport::FetchTransport(const std::string& baseURL)
    : protocol_(ProtocolOf(baseURL) == "https:" ? "https:" : "http:") {}

FetchTransport::Result FetchTransport::GetText(const std::string& url, size_t maxBytes, std::string& body,
                                               const Progress& progress) {
    body.clear();
    Request request;
    request.url = &url;
    request.text = &body;
    request.expectation.hasMaxBytes = true;
    request.expectation.maxBytes = maxBytes;
    request.progress = &progress;
    return Perform(request);
}

FetchTransport::Result FetchTransport::Head(const std::string& url, rinto::u64& lengthBytes,
                                            const Progress& progress) {
    Request request;
    request.url = &url;
    request.head = true;
    request.progress = &progress;
    Result result = Perform(request);
    // On failure the caller's value stays as it was.
    if (result.ok()) lengthBytes = request.lengthBytes;
    return result;
}

FetchTransport::Result FetchTransport::GetFile(const std::string& url, rinto::u64 expectedBytes,
                                               const Writer& write, const Progress& progress) {
    Request request;
    request.url = &url;
    request.writer = &write;
    request.expectation.hasExpectedBytes = true;
    request.expectation.expectedBytes = expectedBytes;
    request.progress = &progress;
    return Perform(request);
}

FetchTransport::Result FetchTransport::Perform(Request& request) {
    Result result;
    const auto refuse = [&result](Status status, std::string error) {
        result.status = status;
        result.error = std::move(error);
        return result;
    };
    if (emscripten_is_main_browser_thread()) {
        return refuse(STATUS_SERVER_ERROR, "fetch on the page's main thread would wait for itself");
    }
    if (ProtocolOf(*request.url) != protocol_) {
        return refuse(STATUS_SERVER_ERROR, *request.url + " is not a " + protocol_ + " address");
    }
    const int id = rinto_fetch_start(request.url->c_str(), request.head ? 1 : 0);
    // Ends the fetch on every return below, including refusals in the middle of the body.
    struct End {
        int id;
        ~End() { rinto_fetch_end(id); }
    } end{id};

    bool checked = false;
    rinto::u64 received = 0;
    if (piece_.size() < kPieceBytes) piece_.resize(kPieceBytes);
    for (;;) {
        double info[3] = {};
        const int state = rinto_fetch_poll(id, info);
        if (state == kFailed) return refuse(STATUS_SERVER_ERROR, Text(id, 0));
        bool moved = false;
        // Runs once, as soon as headers exist and before any body byte is taken, so a refused
        // response hands nothing to the caller.
        if (state != kWaiting && !checked) {
            if (ProtocolOf(Text(id, 1)) != protocol_) {
                return refuse(STATUS_SERVER_ERROR, *request.url + " was redirected to another protocol");
            }
            std::string refusal;
            if (!CheckHeaders(*request.url, static_cast<long>(info[0]), static_cast<long long>(info[1]),
                              request.expectation, refusal)) {
                return refuse(STATUS_SERVER_ERROR, refusal);
            }
            request.lengthBytes = static_cast<rinto::u64>(info[1]);
            checked = true;
        }
        // Takes pieces until none is ready, then lets the progress callback run.
        if (checked && !request.head) {
            for (int taken;
                 (taken = rinto_fetch_take(id, piece_.data(), static_cast<int>(piece_.size()))) > 0;) {
                moved = true;
                std::string refusal;
                // Checked before the piece is passed on: with 100 bytes announced and 90 received,
                // a piece of 20 makes 110 and is refused whole. CheckBody is called here for its
                // message.
                if (received + static_cast<rinto::u64>(taken) > request.lengthBytes) {
                    CheckBody(*request.url, received + static_cast<rinto::u64>(taken), request.lengthBytes,
                              refusal);
                    return refuse(STATUS_SERVER_ERROR, refusal);
                }
                received += static_cast<rinto::u64>(taken);
                if (request.text) {
                    request.text->append(reinterpret_cast<const char*>(piece_.data()),
                                         static_cast<size_t>(taken));
                } else if (!(*request.writer)(piece_.data(), static_cast<size_t>(taken))) {
                    result.status = STATUS_WRITE_ERROR;
                    // errno must be read right after the writer fails, before another call can
                    // change it.
                    result.writeErrno = errno;
                    return result;
                }
            }
        }
        // Called on each pass, also when nothing arrived, so a silent network can still be
        // stopped.
        if (!(*request.progress)(received)) return refuse(STATUS_STOPPED, {});
        // Complete and nothing left to take: the body is whole or short.
        if (state == kComplete && !moved && (request.head || info[2] == 0)) break;
        // Sleeps only after an empty pass; while data flows the next poll follows at once.
        if (!moved) std::this_thread::sleep_for(kIdleWait);
    }
    std::string refusal;
    // Too long a body was refused in the loop, so this catches one that ended short.
    if (!request.head && !CheckBody(*request.url, received, request.lengthBytes, refusal)) {
        return refuse(STATUS_SERVER_ERROR, refusal);
    }
    return result;
}

}  // namespace host

namespace rinto {

// The page's fetch needs no set-up.
void HttpTransport::Initialize() {}

std::unique_ptr<HttpTransport> HttpTransport::Create(const std::string& baseURL, long) {
    return std::make_unique<host::FetchTransport>(baseURL);
}

}  // namespace rinto
