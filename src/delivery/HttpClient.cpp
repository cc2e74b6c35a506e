/*
 * Runs text, length and file requests through one reused libcurl easy handle. Each public request
 * describes itself in a Transfer on its own stack and hands it to Perform, which sets up the
 * handle, blocks until the request is over and turns the outcome into a Result. Meanwhile libcurl
 * calls back with the Transfer: one callback asks the caller's progress function whether to go on,
 * the other checks the headers before the first piece of the body and then passes each piece to
 * the string or the writer. Callbacks record why they stopped a request, since libcurl itself
 * reports just a general error code.
 */
#include "delivery/HttpClient.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace rinto {
namespace {

CURL* Handle(void* curl) {
    return static_cast<CURL*>(curl);
}

}  // namespace

// State of one request, shared by Perform and the libcurl callbacks. The pointers are borrowed
// from the caller's arguments, so they hold only until Perform returns. Without `head`, either
// `text` or `writer` must be set, because the write callback uses the writer whenever `text` is
// null.
struct HttpClient::Transfer {
    HttpClient* client = nullptr;
    const std::string* url = nullptr;
    bool head = false;
    // Body into memory (text) or to the writer.
    std::string* text = nullptr;
    size_t maxTextBytes = 0;
    const Writer* writer = nullptr;
    bool hasExpected = false;
    u64 expectedBytes = 0;
    const Progress* progress = nullptr;

    // Stays 0 until CheckHeaders has accepted the response; the limit on the body is measured
    // against it.
    u64 lengthBytes = 0;  // from the headers, once checked
    u64 receivedBytes = 0;
    bool headersChecked = false;
    bool stopped = false;
    bool writeFailed = false;
    int writeErrno = 0;
    // Set where this side refused the response; reported instead of libcurl's text.
    std::string refusal;
    char errorText[CURL_ERROR_SIZE] = {};
};

void HttpClient::Initialize() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The global set-up has to come before the first easy handle. A failed curl_easy_init leaves
// `curl_` null, which Perform reports on each request instead of the constructor failing. An https
// base URL allows https alone, so a redirect from there to http is refused; a base URL that is
// neither file nor https gets http alone.
HttpClient::HttpClient(const std::string& baseURL, long connectTimeoutMs)
    : connectTimeoutMs_(connectTimeoutMs) {
    Initialize();
    curl_ = curl_easy_init();
    if (baseURL.rfind("file://", 0) == 0) {
        fileScheme_ = true;
        protocols_ = "file";
    } else {
        protocols_ = baseURL.rfind("https://", 0) == 0 ? "https" : "http";
    }
}

HttpClient::~HttpClient() {
    if (curl_) curl_easy_cleanup(Handle(curl_));
}

// `maxBytes` is compared with the announced length, and the body may not outgrow that length, so
// `body` never exceeds the limit. After a failure `body` can hold the part that had arrived.
HttpClient::Result HttpClient::GetText(const std::string& url, size_t maxBytes, std::string& body,
                                       const Progress& progress) {
    body.clear();
    Transfer transfer;
    transfer.url = &url;
    transfer.text = &body;
    transfer.maxTextBytes = maxBytes;
    transfer.progress = &progress;
    return Perform(transfer);
}

HttpClient::Result HttpClient::Head(const std::string& url, u64& lengthBytes, const Progress& progress) {
    Transfer transfer;
    transfer.url = &url;
    transfer.head = true;
    transfer.progress = &progress;
    Result result = Perform(transfer);
    // The caller's value stays untouched when the request fails.
    if (result.ok()) lengthBytes = transfer.lengthBytes;
    return result;
}

HttpClient::Result HttpClient::GetFile(const std::string& url, u64 expectedBytes, const Writer& write,
                                       const Progress& progress) {
    Transfer transfer;
    transfer.url = &url;
    transfer.writer = &write;
    transfer.hasExpected = true;
    transfer.expectedBytes = expectedBytes;
    transfer.progress = &progress;
    return Perform(transfer);
}

// Blocks until the transfer ends; both callbacks run inside curl_easy_perform on the calling
// thread. There is no limit on the total time here, so beyond the connect timeout a silent server
// is given up only when `progress` returns false.
HttpClient::Result HttpClient::Perform(Transfer& transfer) {
    Result result;
    CURL* curl = Handle(curl_);
    if (!curl) {
        result.status = STATUS_SERVER_ERROR;
        result.error = "curl_easy_init() failed";
        return result;
    }
    transfer.client = this;
    // Reset keeps the connection cache, so the requests of one attempt share a connection.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, transfer.url->c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer.errorText);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A status of 400 or above makes curl_easy_perform fail, so its error page is not taken as a
    // body. Other statuses that are not 200, such as 204, get through to CheckHeaders and are
    // refused there.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols_.c_str());
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols_.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, fileScheme_ ? 0L : 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs_);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 512L * 1024L);
    // Progress reporting is off by default in libcurl; without this line the callback below would
    // not run and a request could not be stopped.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // The unary plus turns the lambda into a plain function pointer, which the variadic
    // curl_easy_setopt needs. A nonzero return aborts the transfer, and `stopped` lets Perform
    // tell that abort from a network error.
    curl_easy_setopt(
        curl, CURLOPT_XFERINFOFUNCTION,
        +[](void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) -> int {
            auto& t = *static_cast<Transfer*>(user);
            if ((*t.progress)(received > 0 ? u64(received) : 0)) return 0;
            t.stopped = true;
            return 1;
        });
    if (transfer.head) {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(
            curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t, size_t size, void* user) -> size_t {
                auto& t = *static_cast<Transfer*>(user);
                // The headers are complete once the first piece arrives, so a refused response
                // never reaches the string or the writer.
                if (!t.headersChecked) {
                    if (!t.client->CheckHeaders(t)) return 0;
                    t.headersChecked = true;
                }
                // Subtracting avoids an overflow in the sum and cannot go below zero, since
                // `receivedBytes` grows only after this test. With a length of 1000 and 900
                // received, a piece of 200 exceeds the remaining 100; CheckBody is then called
                // with 1100 only to word the refusal, and none of the piece is delivered.
                if (size > t.lengthBytes - t.receivedBytes) {
                    CheckBody(*t.url, t.receivedBytes + size, t.lengthBytes, t.refusal);
                    return 0;
                }
                t.receivedBytes += size;
                if (t.text) {
                    t.text->append(data, size);
                } else if (!(*t.writer)(reinterpret_cast<const u8*>(data), size)) {
                    t.writeFailed = true;
                    // Saved at once, because libcurl's own calls while it winds down the transfer
                    // may change errno.
                    t.writeErrno = errno;
                    return 0;
                }
                return size;
            });
    }

    const CURLcode code = curl_easy_perform(curl);
    // The recorded reasons come before `code`: a callback that stops the transfer also makes
    // libcurl return an error, which would otherwise hide a stop or a full disk behind a server
    // error.
    if (transfer.stopped) {
        result.status = STATUS_STOPPED;
    } else if (transfer.writeFailed) {
        result.status = STATUS_WRITE_ERROR;
        result.writeErrno = transfer.writeErrno;
    } else if (!transfer.refusal.empty()) {
        result.status = STATUS_SERVER_ERROR;
        result.error = transfer.refusal;
    } else if (code != CURLE_OK) {
        result.status = STATUS_SERVER_ERROR;
        result.error = transfer.errorText[0] ? transfer.errorText : curl_easy_strerror(code);
    } else if (!transfer.headersChecked && !CheckHeaders(transfer)) {
        result.status = STATUS_SERVER_ERROR;
        result.error = transfer.refusal;
    } else if (!transfer.head &&
               !CheckBody(*transfer.url, transfer.receivedBytes, transfer.lengthBytes, transfer.refusal)) {
        result.status = STATUS_SERVER_ERROR;
        result.error = transfer.refusal;
    }
    return result;
}

// Reads the response from the handle, so it works only during or after a perform. The length is -1
// when the server gave none, as with a chunked response, and that is refused. The base class name
// below is needed because this method hides the static one.
bool HttpClient::CheckHeaders(Transfer& transfer) const {
    CURL* curl = Handle(curl_);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    Expectation expectation;
    expectation.hasExpectedBytes = transfer.hasExpected;
    expectation.expectedBytes = transfer.expectedBytes;
    expectation.hasMaxBytes = transfer.text != nullptr;
    expectation.maxBytes = transfer.maxTextBytes;
    // A file URL answers with no status.
    if (!HttpTransport::CheckHeaders(*transfer.url, fileScheme_ ? 200 : status,
                                     static_cast<long long>(length), expectation, transfer.refusal)) {
        return false;
    }
    transfer.lengthBytes = u64(length);
    return true;
}

void HttpTransport::Initialize() {
    HttpClient::Initialize();
}

std::unique_ptr<HttpTransport> HttpTransport::Create(const std::string& baseURL, long connectTimeoutMs) {
    return std::make_unique<HttpClient>(baseURL, connectTimeoutMs);
}

}  // namespace rinto
