/*
 * Checks the verify command against a small installation written to the test folder. Each case
 * installs two archives with their list and digests, changes one thing, and then looks at the exit
 * status and one line of the report. The list kept by the fixture lets a case alter what is
 * recorded as well as what is on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "CommandFixture.h"
#include "base/SHA256.h"
#include "delivery/LocalFiles.h"
#include "support/ToolRun.h"

namespace rinto::tool {
namespace {

namespace fs = std::filesystem;

class VerifyCommandTest : public CommandFixture {
protected:
    // An installation of a.rom and b.rom as the download task leaves it.
    void Install() {
        fs::create_directories(Path("caches"));
        LocalFiles local;
        local.reslevel = 2;
        for (const auto& [name, bytes] :
             {std::pair<std::string, std::string>{"a.rom", "archive a"}, {"b.rom", "archive b, longer"}}) {
            // Writes the archive and records its version, size and digest from the same bytes, so
            // an unchanged installation agrees with its list: 9 bytes for a.rom and 17 for b.rom.
            WriteFile("caches/" + name, bytes);
            local.files.push_back({name, 1, u32(bytes.size())});
            SHA256 sha;
            sha.Update(bytes.data(), bytes.size());
            local.digests[name] = SHA256::ToHex(sha.Finish());
        }
        // Kept so that a case can edit the list and write it again. Each Install replaces the
        // whole copy, which drops the edits of the case before.
        local_ = local;
        ASSERT_TRUE(local.Write(Path("caches/resources.xml"), Path("caches/resources.sha256")));
    }
    int Verify(std::string& out) {
        testing::internal::CaptureStdout();
        const int status = Run({"verify", Path("caches")});
        out = testing::internal::GetCapturedStdout();
        return status;
    }
    LocalFiles local_;
};

TEST_F(VerifyCommandTest, NamesEveryArchiveThatIsMissingCutOrDamaged) {
    // The cut archive is caught by its size, 9 bytes instead of 17. The damaged one keeps its 17
    // bytes and differs in one letter's case, so only the digest can tell.
    struct Case {
        const char* what;
        std::function<void()> change;
        int status;
        const char* line;
    } cases[] = {
        {"as installed", [] {}, 0, "ok\tb.rom\tversion 1, 17 bytes, SHA-256 matches"},
        {"missing", [this] { fs::remove(Path("caches/b.rom")); }, 1, "missing\tb.rom"},
        {"cut", [this] { WriteFile("caches/b.rom", "archive b"); }, 1, "size\tb.rom\t9 bytes"},
        {"damaged", [this] { WriteFile("caches/b.rom", "archive B, longer"); }, 1, "damaged\tb.rom"},
        {"no digest",
         [this] {
             // A missing digest is no failure: the archive passes on its size alone and the report
             // says so.
             local_.digests.erase("b.rom");
             local_.Write(Path("caches/resources.xml"), Path("caches/resources.sha256"));
         },
         0, "ok\tb.rom\tversion 1, 17 bytes (no digest recorded)"},
        {"not a plain name",
         [this] {
             // The added entry has no file behind it; the name itself is what gets refused.
             local_.files.push_back({"../x.rom", 1, 1});
             local_.Write(Path("caches/resources.xml"), Path("caches/resources.sha256"));
         },
         1, "refused\t../x.rom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before the change: it restores both archives and the list after the previous
        // case.
        Install();
        c.change();
        std::string out;
        EXPECT_EQ(Verify(out), c.status) << out << errors;
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
    }
}

TEST_F(VerifyCommandTest, AnInstallationWithoutItsListFails) {
    fs::create_directories(Path("caches"));
    WriteFile("caches/a.rom", "archive a");
    // A folder with an archive but no list is a failure, status 1, while leaving out the folder is
    // a usage error, status 2.
    rinto::test::ExpectToolStatuses(
        {{{"verify", Path("caches")}, 1}, {{"verify"}, 2}, {{"verify", "--help"}, 0}});
}

}  // namespace
}  // namespace rinto::tool
