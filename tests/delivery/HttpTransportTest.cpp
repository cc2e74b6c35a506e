// The checks every transport applies to the server's answers (libcurl's and the browser's).
#include <gtest/gtest.h>

#include "delivery/HttpTransport.h"

namespace rinto {
namespace {

constexpr const char* kURL = "http://127.0.0.1:8470/release/data0-res.rom";

// CheckHeaders takes the status, the announced length and the caller's expectation, and fills
// refusal when it returns false. Here none sets no condition, file demands exactly 1000 bytes and
// text allows up to 64, so 64 passes and 65 is refused. A length of -1 is refused even where
// nothing is expected, while 0 is a valid length.
TEST(HttpTransportTest, HeadersPassOnlyWithStatus200AndTheLengthsAsked) {
    HttpTransport::Expectation none;
    HttpTransport::Expectation file;
    file.hasExpectedBytes = true;
    file.expectedBytes = 1000;
    HttpTransport::Expectation text;
    text.hasMaxBytes = true;
    text.maxBytes = 64;
    struct Case {
        long status;
        long long length;
        // Points at one of the three locals above, so they have to be declared before the table.
        const HttpTransport::Expectation* expectation;
        const char* refusal;  // null: accepted
    } cases[] = {
        {200, 1000, &file, nullptr},
        {200, 0, &none, nullptr},
        {200, 64, &text, nullptr},
        // A redirect's or a partial answer's body is not the file.
        {206, 1000, &file, "answered with the status 206"},
        {304, 1000, &file, "answered with the status 304"},
        {404, 1000, &none, "answered with the status 404"},
        {200, -1, &none, "gave no length"},
        {200, 999, &file, "is 999 bytes long, not 1000"},
        {200, 1001, &file, "is 1001 bytes long, not 1000"},
        {200, 65, &text, "is larger than 64 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " " << c.length);
        std::string refusal;
        const bool accepted = HttpTransport::CheckHeaders(kURL, c.status, c.length, *c.expectation, refusal);
        EXPECT_EQ(accepted, c.refusal == nullptr);
        if (c.refusal) {
            // The message is searched for a part, not compared whole, because it must also name
            // the URL.
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
            EXPECT_NE(refusal.find(kURL), std::string::npos) << refusal;
        }
    }
}

// Equal counts pass, and that includes 0 of 0. Too few bytes are reported with both numbers, as in
// 4095 of 4096; too many are reported with the announced length alone.
TEST(HttpTransportTest, ABodyCountsOnlyAtExactlyItsLength) {
    struct Case {
        u64 received;
        u64 length;
        const char* refusal;
    } cases[] = {
        {4096, 4096, nullptr},
        {0, 0, nullptr},
        {4095, 4096, "ended after 4095 of 4096 bytes"},
        {0, 4096, "ended after 0 of 4096 bytes"},
        {4097, 4096, "is longer than its length of 4096 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.received << " of " << c.length);
        std::string refusal;
        EXPECT_EQ(HttpTransport::CheckBody(kURL, c.received, c.length, refusal), c.refusal == nullptr);
        // An accepted body has no refusal text to look at, so only the return value counts there.
        if (c.refusal) {
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        }
    }
}

}  // namespace
}  // namespace rinto
