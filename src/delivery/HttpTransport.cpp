/*
 * Holds the acceptance rules for a response and the wording of each refusal, apart from any
 * network code. A transport calls CheckHeaders before it takes body bytes and CheckBody when a
 * piece would go past the length or the body has ended. Both are stateless and write `refusal`
 * only when they return false.
 */
#include "delivery/HttpTransport.h"

#include <cstdarg>
#include <cstdio>

namespace rinto {
namespace {

using ull = unsigned long long;

// Text beyond 511 bytes is cut off, so a very long URL can push the end of a message out.
__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

}  // namespace

// The status is judged first, so an error response is reported by its status and not by the length
// of its error page.
bool HttpTransport::CheckHeaders(const std::string& url, long status, long long lengthBytes,
                                 const Expectation& expectation, std::string& refusal) {
    if (status != 200) {
        refusal = Format("%s answered with the status %ld", url.c_str(), status);
        return false;
    }
    if (lengthBytes < 0) {
        refusal = url + " gave no length";
        return false;
    }
    // Converted only after the negative case is gone, since -1 would become the largest u64.
    const u64 length = static_cast<u64>(lengthBytes);
    if (expectation.hasExpectedBytes && length != expectation.expectedBytes) {
        refusal = Format("%s is %llu bytes long, not %llu", url.c_str(), ull(length),
                         ull(expectation.expectedBytes));
        return false;
    }
    if (expectation.hasMaxBytes && length > expectation.maxBytes) {
        refusal = Format("%s is larger than %llu bytes", url.c_str(), ull(expectation.maxBytes));
        return false;
    }
    return true;
}

// Passes only on equality, including 0 of 0 for an empty body. 1100 of 1000 bytes is too long, 900
// of 1000 ended early.
bool HttpTransport::CheckBody(const std::string& url, u64 receivedBytes, u64 lengthBytes,
                              std::string& refusal) {
    if (receivedBytes > lengthBytes) {
        refusal =
            Format("the body of %s is longer than its length of %llu bytes", url.c_str(), ull(lengthBytes));
        return false;
    }
    if (receivedBytes < lengthBytes) {
        refusal = Format("the body of %s ended after %llu of %llu bytes", url.c_str(), ull(receivedBytes),
                         ull(lengthBytes));
        return false;
    }
    return true;
}

}  // namespace rinto
