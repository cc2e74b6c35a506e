/*
 * Starts a real ContentServer on a loopback port over a small folder tree and checks its answers
 * through HttpClient, httplib and the tool's own argument parsing. The fixture writes the files
 * first, then starts the server and builds the base URL from the port it reports. The tests
 * compare statuses, lengths, bodies, headers and the request log with what was written to disk.
 * One test replaces the fixture's server with its own, so it uses the new port instead of `base_`.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <string>

#include "CommandFixture.h"
#include "ContentServer.h"
#include "delivery/HttpClient.h"
#include "support/ToolRun.h"

namespace rinto::tool {
namespace {

namespace fs = std::filesystem;

class ContentServerTest : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        fs::create_directories(Path("tree/release/res2"));
        WriteFile("tree/release/a.rom", std::string(300000, 'a'));
        WriteFile("tree/release/res2/b.rom", "bbbb");
        WriteFile("tree/release/empty.rom", "");
        WriteFile("tree/release/.hidden", "hidden");
        WriteFile("outside.rom", "outside");
        // The link lies inside the served tree but its target lies beside it, so following it
        // would leak a file from outside.
        fs::create_symlink(Path("outside.rom"), Path("tree/release/link.rom"));
        server_ = std::make_unique<ContentServer>(Path("tree"));
        std::string error;
        // Port 0 lets the system pick a free port, which is why the URL is built only after Start.
        ASSERT_TRUE(server_->Start("127.0.0.1", 0, error)) << error;
        base_ = "http://127.0.0.1:" + std::to_string(server_->Port()) + "/";
    }
    void TearDown() override {
        // The server goes first, while the folder it serves still exists.
        server_.reset();
        CommandFixture::TearDown();
    }
    std::unique_ptr<ContentServer> server_;
    std::string base_;
};

TEST_F(ContentServerTest, AnswersHeadAndGetWithExactLengths) {
    HttpClient http(base_);
    const HttpClient::Progress go = [](u64) { return true; };
    for (const auto& [path, length] : {std::pair<std::string, u64>{"release/a.rom", 300000},
                                       {"release/res2/b.rom", 4},
                                       {"release/empty.rom", 0}}) {
        SCOPED_TRACE(path);
        // 99 is none of the expected lengths, so a Head that leaves it untouched fails, even for
        // the empty file.
        u64 reported = 99;
        ASSERT_TRUE(http.Head(base_ + path, reported, go).ok());
        EXPECT_EQ(reported, length);
        std::string body;
        const HttpClient::Result result = http.GetFile(
            base_ + path, length,
            [&](const u8* data, size_t size) {
                // Appending keeps the body whole if it arrives in several pieces.
                body.append(reinterpret_cast<const char*>(data), size);
                return true;
            },
            go);
        EXPECT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(body, ReadFile("tree/" + path));
    }
    const std::vector<std::string> log = server_->Log();
    // Three paths with one HEAD and one GET each make six entries, in request order, so the first
    // two belong to a.rom.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0], "HEAD /release/a.rom 200 300000");
    EXPECT_EQ(log[1], "GET /release/a.rom 200 300000");
}

TEST_F(ContentServerTest, ServesNothingOutsideItsFolderAndNoFolders) {
    for (const char* path :
         {"release", "release/", "release/missing.rom", "release/link.rom", "release/.hidden",
          "release/../outside.rom", "release/%2e%2e/%2e%2e/outside.rom"}) {
        SCOPED_TRACE(path);
        std::string body;
        const HttpClient::Result result =
            HttpClient(base_).GetText(base_ + path, 1 << 20, body, [](u64) { return true; });
        EXPECT_FALSE(result.ok()) << body;
        // outside.rom contains the word "outside", so its content is noticed in the body whatever
        // the result says.
        EXPECT_EQ(body.find("outside"), std::string::npos);
    }
    // Calling ResolvePath directly tests the path rule with no HTTP client in between that might
    // tidy the dots away; a refused path comes back empty.
    EXPECT_EQ(ContentServer::ResolvePath(Path("tree"), "/release/../../outside.rom"), "");
    EXPECT_EQ(ContentServer::ResolvePath(Path("tree"), "/release/a.rom"), Path("tree") + "/release/a.rom");
}

// The browser build's page comes from the same server: its threads need the isolation headers,
// and its script and wasm their types; the archives' answers stay as they were.
TEST_F(ContentServerTest, IsolatesAPageOnlyWhenAsked) {
    WriteFile("tree/index.html", "<!doctype html>");
    WriteFile("tree/player.js", "var a;");
    WriteFile("tree/player.wasm", "\0asm");
    for (const bool isolated : {false, true}) {
        SCOPED_TRACE(isolated ? "isolated" : "plain");
        // Each pass gets a fresh server, and the assignment destroys the one before it. The
        // isolation setting is made before Start.
        server_ = std::make_unique<ContentServer>(Path("tree"));
        server_->SetIsolated(isolated);
        std::string error;
        ASSERT_TRUE(server_->Start("127.0.0.1", 0, error)) << error;
        httplib::Client client("127.0.0.1", server_->Port());
        struct Case {
            const char* path;
            int status;
            const char* type;
        } cases[] = {{"/index.html", 200, "text/html"},
                     {"/player.js", 200, "text/javascript"},
                     {"/player.wasm", 200, "application/wasm"},
                     {"/release/a.rom", 200, "application/octet-stream"},
                     {"/release/missing.rom", 404, "text/plain"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            const httplib::Result result = client.Get(c.path);
            // A result converts to true when a response arrived, so a 404 passes here and is
            // judged by its status below.
            ASSERT_TRUE(result);
            EXPECT_EQ(result->status, c.status);
            EXPECT_EQ(result->get_header_value("Content-Type"), c.type);
            // httplib returns an empty string for an absent header, so the plain pass expects "".
            // The isolated pass expects both headers on the 404 as well.
            EXPECT_EQ(result->get_header_value("Cross-Origin-Opener-Policy"), isolated ? "same-origin" : "");
            EXPECT_EQ(result->get_header_value("Cross-Origin-Embedder-Policy"),
                      isolated ? "require-corp" : "");
        }
    }
}

TEST_F(ContentServerTest, ServeRefusesBadArguments) {
    rinto::test::ExpectToolStatuses({
        {{"serve"}, 2},
        {{"serve", Path("tree"), "--port"}, 2},
        {{"serve", Path("tree"), "--port", "70000"}, 2},
        {{"serve", Path("tree"), "--rate", "0"}, 2},
        {{"serve", Path("tree"), "extra"}, 2},
        {{"serve", "--help"}, 0},
    });
}

}  // namespace
}  // namespace rinto::tool
