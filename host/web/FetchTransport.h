// The browser's HttpTransport: each request is a fetch of the page, run on its main thread and
// polled from the calling worker thread, which takes the body in pieces as it arrives. fetch
// follows redirects itself; one that leaves the base URL's protocol is refused afterwards.
// Worker threads only: on the main thread a request would wait for the very thread that runs
// it, so it fails at once instead.
#pragma once

#include <string>
#include <vector>

#include "delivery/HttpTransport.h"

namespace host {

class FetchTransport final : public rinto::HttpTransport {
public:
    explicit FetchTransport(const std::string& baseURL);

    Result GetText(const std::string& url, size_t maxBytes, std::string& body,
                   const Progress& progress) override;
    Result Head(const std::string& url, rinto::u64& lengthBytes, const Progress& progress) override;
    Result GetFile(const std::string& url, rinto::u64 expectedBytes, const Writer& write,
                   const Progress& progress) override;

private:
    struct Request;
    Result Perform(Request& request);

    std::string protocol_;  // "http:" or "https:"
    std::vector<rinto::u8> piece_;
};

}  // namespace host
