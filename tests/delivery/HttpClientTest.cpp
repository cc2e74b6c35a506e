/*
 * Fetches from a local TestServer and from files in a temporary folder through HttpClient, and
 * checks which transfers count as successful. Most checks go through one helper that folds the
 * body and the error into a single string, so a refusal shows as the prefix "failed: ". Faults set
 * on the server turn a path into a redirect or another status, while the client side stays the
 * same.
 */
#include <gtest/gtest.h>

#include <string>

#include "delivery/DownloadFixture.h"
#include "delivery/HttpClient.h"

namespace rinto::test {
namespace {

const HttpClient::Progress kGo = [](u64) { return true; };

// One string carries both outcomes, so a test body must not itself begin with "failed: ". The
// optional result is for callers that need ok() or the status.
std::string Get(HttpClient& http, const std::string& url, HttpClient::Result* result = nullptr) {
    std::string body;
    const HttpClient::Result got = http.GetText(url, 1 << 20, body, kGo);
    if (result) *result = got;
    return got.ok() ? body : "failed: " + got.error;
}

// The protocols come from the base URL: a server's list cannot send the game to a local file,
// and a file base reads only files.
TEST(HttpClientTest, ProtocolsFollowTheBaseURL) {
    TestServer server;
    server.SetFile("/a.rom", "over http");
    const TempDir dir("rinto-http");
    const std::string local = dir.path().string() + "/a.rom";
    WriteText(local, "from a file");

    HttpClient http(server.BaseURL());
    EXPECT_EQ(Get(http, server.BaseURL() + "a.rom"), "over http");
    // The file exists and the same URL succeeds with the file base below, so a missing file cannot
    // explain this failure.
    EXPECT_NE(Get(http, "file://" + local).find("failed: "), std::string::npos);
    EXPECT_NE(Get(http, "ftp://127.0.0.1/a.rom").find("failed: "), std::string::npos);

    HttpClient files("file://" + dir.path().string() + "/");
    EXPECT_EQ(Get(files, "file://" + local), "from a file");
    EXPECT_NE(Get(files, server.BaseURL() + "a.rom").find("failed: "), std::string::npos);
    EXPECT_NE(Get(files, "file://" + dir.path().string() + "/missing.rom").find("failed: "),
              std::string::npos);
}

TEST(HttpClientTest, RedirectsAreFollowedOnlyWithinTheProtocol) {
    TestServer server;
    server.SetFile("/a.rom", "the archive");
    TestServer::Fault moved;
    moved.kind = TestServer::Fault::kRedirect;
    moved.location = "/a.rom";
    server.SetFault("*", "/old.rom", moved);
    // The copy keeps the kind kRedirect; only the location changes, to another protocol.
    TestServer::Fault toFile = moved;
    toFile.location = "file:///etc/hostname";
    server.SetFault("*", "/evil.rom", toFile);

    HttpClient http(server.BaseURL());
    EXPECT_EQ(Get(http, server.BaseURL() + "old.rom"), "the archive");
    u64 length = 0;
    EXPECT_TRUE(http.Head(server.BaseURL() + "old.rom", length, kGo).ok());
    // "the archive" has 11 characters: Head reports the length of the redirect's target.
    EXPECT_EQ(length, 11u);
    EXPECT_NE(Get(http, server.BaseURL() + "evil.rom").find("failed: "), std::string::npos);
}

TEST(HttpClientTest, OnlyAWholeOkTransferCounts) {
    TestServer server;
    server.SetFile("/a.rom", "0123456789");
    struct Case {
        int status;
        bool ok;
    } cases[] = {{200, true}, {203, false}, {206, false}, {304, false}, {404, false}, {503, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // A fault stays set until it is cleared, so each case starts from a plain server. The 200
        // case then runs with no fault at all.
        server.ClearFaults();
        if (c.status != 200) {
            TestServer::Fault status;
            status.status = c.status;
            server.SetFault("GET", "/a.rom", status);
        }
        HttpClient http(server.BaseURL());
        HttpClient::Result result;
        Get(http, server.BaseURL() + "a.rom", &result);
        EXPECT_EQ(result.ok(), c.ok) << result.error;
    }
    // A file that is not the length the caller expects is refused before a byte is written.
    server.ClearFaults();
    HttpClient http(server.BaseURL());
    size_t written = 0;
    // The served file has 10 bytes and 11 are expected, so the sink must never be handed data.
    const HttpClient::Result result = http.GetFile(
        server.BaseURL() + "a.rom", 11,
        [&](const u8*, size_t size) {
            written += size;
            return true;
        },
        kGo);
    EXPECT_EQ(result.status, HttpClient::STATUS_SERVER_ERROR);
    EXPECT_EQ(written, 0u);
}

}  // namespace
}  // namespace rinto::test
