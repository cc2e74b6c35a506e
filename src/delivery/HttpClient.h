// The desktop's HttpTransport, over libcurl's easy interface, with the transport's checks (a
// file URL has no status; its length must still be whole). Protocols are http and https, or
// file when the base URL is itself a file URL; redirects are followed but never change the
// protocol; TLS peers and host names are verified. Every request has a connect timeout.
//
// One object per thread; any thread. Initialize must have run once in the process first (the
// constructor makes sure of it).
#pragma once

#include <string>

#include "delivery/HttpTransport.h"

namespace rinto {

class HttpClient final : public HttpTransport {
public:
    static constexpr long kMaxRedirects = 5;

    // libcurl's global set-up, once per process; later calls do nothing. Thread-safe.
    static void Initialize();

    // `baseURL` decides the protocols: "file://..." allows file, anything else http and https.
    explicit HttpClient(const std::string& baseURL, long connectTimeoutMs = kConnectTimeoutMs);
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    Result GetText(const std::string& url, size_t maxBytes, std::string& body,
                   const Progress& progress) override;
    Result Head(const std::string& url, u64& lengthBytes, const Progress& progress) override;
    Result GetFile(const std::string& url, u64 expectedBytes, const Writer& write,
                   const Progress& progress) override;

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
