/*
 * Runs whole download attempts against a loopback server and checks what they leave behind: the
 * recorded events, the requests the server saw and the files in the caches folder. An attempt gets
 * the list, asks for sizes with HEAD, fetches the changed archives and installs them by renaming;
 * the tests break one of these stages, for example with a server fault, a full disk or a stopped
 * install. The server list is kept for the whole process, so a test calls ForgetServerList where
 * it plays a new process and leaves it out where it plays a retry.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "delivery/DownloadFixture.h"
#include "delivery/Downloader.h"
#include "graphics/RenderFixture.h"

namespace rinto::test {
namespace {

namespace fs = std::filesystem;

using Requests = std::vector<std::string>;

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Builds the exact text expected in the installed resources.xml, which the tests compare as a
// whole string, so attribute order and spacing matter. The version is a number and the size is the
// archive's length in bytes, for example 1 and 3020 for a.rom as first published.
std::string LocalList(const std::vector<std::tuple<std::string, unsigned, size_t>>& files,
                      unsigned level = 2) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources timestamp=\"\" reslevel=\"" +
                      std::to_string(level) + "\"";
    // An empty element is written closed in itself, as the XML writer does.
    if (files.empty()) return xml + "/>";
    xml += ">";
    for (const auto& [name, version, size] : files) {
        xml += "<file name=\"" + name + "\" version=\"" + std::to_string(version) + "\" size=\"" +
               std::to_string(size) + "\"/>";
    }
    return xml + "</resources>";
}

TEST(DownloaderFoldersTest, DigDirMakesTheParentsAndDeleteDirOnlyFlatFolders) {
    const TempDir dir("rinto-dirs");
    const std::string root = dir.path().string();
    // The last separator of either kind ends the folder part. An earlier backslash stays in the
    // name, so b\c is one folder here, not two.
    Downloader::DigDir(root + "/a/b\\c/file.rom");
    EXPECT_TRUE(fs::is_directory(root + "/a/b\\c"));
    Downloader::DigDir("file.rom");                 // no folder to make
    Downloader::DigDir(root + "/a/b\\c/file.rom");  // exists already

    Downloader::DigDir(root + "/w\\file.rom");  // a backslash separates as well
    EXPECT_TRUE(fs::is_directory(root + "/w"));

    fs::create_directories(root + "/flat");
    WriteText(root + "/flat/x.rom", "x");
    WriteText(root + "/flat/y.rom", "y");
    // Works with a trailing slash here and without one below.
    Downloader::DeleteDir(root + "/flat/");
    EXPECT_FALSE(fs::exists(root + "/flat"));

    fs::create_directories(root + "/deep/sub");
    WriteText(root + "/deep/z.rom", "z");
    WriteText(root + "/deep/sub/keep.rom", "k");
    Downloader::DeleteDir(root + "/deep");
    EXPECT_FALSE(fs::exists(root + "/deep/z.rom"));
    EXPECT_TRUE(fs::exists(root + "/deep/sub/keep.rom")) << "sub-folders are not entered";
    // There is no result to check: the call must just return for a folder that is not there.
    Downloader::DeleteDir(root + "/missing");
}

TEST_F(DownloadTest, InstallsWhatTheListNamesInOrderAndRecordsIt) {
    Publish("1");
    RecordingDownloader task(MakeConfig());
    RunAttempt(task);

    const std::vector<std::string> events = task.Events();
    // The checks below count back from the end, so at least begin, one progress line, install and
    // complete must be there. The number of progress lines in between is left open.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.front(), "begin");
    const std::string total = std::to_string(a_.size() + b_.size());
    EXPECT_EQ(events[events.size() - 3], "progress " + total + "/" + total) << "the last count is the whole";
    EXPECT_EQ(events[events.size() - 2], "install");
    EXPECT_EQ(events.back(), "complete");
    EXPECT_TRUE(task.Finished());
    EXPECT_TRUE(task.IsKilled());

    // Both sizes are asked for before the first archive is fetched, which gives the progress lines
    // their total, 3020 + 70020 = 73040 bytes.
    EXPECT_EQ(server_.Requests(),
              (Requests{"GET /resources.xml", "HEAD /a.rom", "HEAD /b.rom", "GET /a.rom", "GET /b.rom"}));
    EXPECT_EQ(ReadText(Caches("a.rom")), a_);
    EXPECT_EQ(ReadText(Caches("b.rom")), b_);
    EXPECT_EQ(ReadText(Caches("resources.xml")),
              LocalList({{"a.rom", 1, a_.size()}, {"b.rom", 1, b_.size()}}));
    const std::string digests = ReadText(Caches("resources.sha256"));
    // A line ends with two spaces and the file name, the layout that sha256sum writes.
    EXPECT_NE(digests.find("  a.rom\n"), std::string::npos) << digests;
    EXPECT_NE(digests.find("  b.rom\n"), std::string::npos) << digests;
    EXPECT_FALSE(fs::exists(Caches("DownloadFiles")));
}

TEST_F(DownloadTest, LaterAttemptsFetchOnlyWhatChanged) {
    Publish("1");
    {
        RecordingDownloader first(MakeConfig());
        RunAttempt(first);
    }
    server_.ClearRequests();

    // The same process keeps the list: nothing to ask and nothing to fetch.
    RecordingDownloader again(MakeConfig());
    RunAttempt(again);
    EXPECT_EQ(again.Events(), std::vector<std::string>{"complete"}) << "no download begins";
    EXPECT_TRUE(again.Finished());
    EXPECT_EQ(server_.Requests(), Requests{});
    EXPECT_EQ(ReadText(Caches("resources.xml")),
              LocalList({{"a.rom", 1, a_.size()}, {"b.rom", 1, b_.size()}}));

    // A new process fetches the list again and then only the archive published since.
    Downloader::ForgetServerList();
    // Publish replaces a_ as well, so the installed bytes are kept here and served again; a.rom
    // stays at version 1 in the new list and only b.rom moves to 2.
    const std::string a1 = a_;
    Publish("2");
    server_.SetFile("/a.rom", a1);
    server_.SetFile("/resources.xml", ServerList({{"a.rom", "a.rom", "1", ""}, {"b.rom", "b.rom", "2", ""}}));
    RecordingDownloader patch(MakeConfig());
    RunAttempt(patch);
    EXPECT_EQ(server_.Requests(), (Requests{"GET /resources.xml", "HEAD /b.rom", "GET /b.rom"}));
    EXPECT_EQ(ReadText(Caches("b.rom")), b_);
    EXPECT_EQ(ReadText(Caches("resources.xml")),
              LocalList({{"a.rom", 1, a1.size()}, {"b.rom", 2, b_.size()}}));
}

// Each fault: the attempt fails with the server message (and its detail) before anything is
// installed, the caches are exactly as they were, and a retry once the fault is gone installs
// the new version. Only a failed list is fetched again by the retry.
TEST_F(DownloadTest, ServerFaultsFailBeforeInstallingAndRetryRecovers) {
    using Fault = TestServer::Fault;
    struct Case {
        const char* what;
        std::function<void(TestServer&)> breakIt;
        const char* detail;
        bool listRefetched;
    };
    auto fault = [](const char* method, const char* path, Fault f) {
        // The capture is by value because the returned function runs later, in the loop over the
        // cases, when these parameters are gone.
        return [=](TestServer& server) { server.SetFault(method, path, f); };
    };
    auto status = [&](const char* method, const char* path, int code) {
        Fault f;
        f.status = code;
        return fault(method, path, f);
    };
    Fault redirect;
    redirect.kind = Fault::kRedirect;
    Fault noLength;
    noLength.kind = Fault::kNoLength;
    Fault shortBody;
    shortBody.kind = Fault::kShortBody;
    Fault extra;
    extra.kind = Fault::kExtraBytes;
    extra.extraBytes = 10;
    // The server pauses for 4000 ms after 1000 bytes, well beyond the 500 ms the loop sets as
    // stall limit, so the transfer is given up rather than resumed.
    Fault stall;
    stall.kind = Fault::kStall;
    stall.afterBytes = 1000;
    stall.stallMs = 4000;
    const Case cases[] = {
        {"list 404", status("GET", "/resources.xml", 404), "404", true},
        {"list 500", status("GET", "/resources.xml", 500), "500", true},
        {"HEAD 404", status("HEAD", "/b.rom", 404), "404", false},
        {"HEAD 500", status("HEAD", "/b.rom", 500), "500", false},
        {"GET 404", status("GET", "/b.rom", 404), "404", false},
        {"GET 500", status("GET", "/b.rom", 500), "500", false},
        {"301 with a body", fault("GET", "/b.rom", redirect), "answered with the status 301", false},
        {"HEAD without length", fault("HEAD", "/b.rom", noLength), "gave no length", false},
        {"chunked GET", fault("GET", "/b.rom", noLength), "gave no length", false},
        {"short body", fault("GET", "/b.rom", shortBody), "", false},
        {"GET longer than HEAD", fault("GET", "/b.rom", extra), "bytes long, not", false},
        {"stall", fault("GET", "/b.rom", stall), Downloader::kStallText, false},
        {"damaged bytes",
         [](TestServer& server) {
             // The length stays that of the published archive, 70020 bytes, with one changed byte
             // behind the 20 bytes of text. A comparison of sizes passes, so the digest from the
             // list has to catch it.
             std::string bytes = "archive b, version 2" + std::string(70000, 'b');
             bytes[100] = 'X';
             server.SetFile("/b.rom", bytes);
         },
         "does not match the SHA-256", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own keeps the installation of one case out of the next.
        TempDir caches("rinto-caches");
        Downloader::Config config = MakeConfig();
        config.cachesDir = caches.path().string() + "/";
        config.limits.stallMs = 500;
        Downloader::ForgetServerList();
        Publish("1");
        {
            RecordingDownloader install(config);
            RunAttempt(install);
        }
        // Version 1 is installed at this point, so the comparison after the failure covers
        // archives and both lists, not just an empty folder.
        const auto before = Snapshot(caches.path().string());
        Downloader::ForgetServerList();
        Publish("2");
        // Must follow Publish, which would write b.rom again and undo the damaged bytes.
        c.breakIt(server_);
        server_.ClearRequests();

        RecordingDownloader task(config);
        RunAttempt(task);
        EXPECT_EQ(task.Events().back(), "error");
        // Searching with rfind from position 0 tests for a prefix: the message has to begin with
        // the server text and may go on with a detail.
        EXPECT_EQ(task.LastError().rfind(Downloader::ServerError(""), 0), 0u) << task.LastError();
        EXPECT_NE(task.LastError().find(c.detail), std::string::npos) << task.LastError();
        EXPECT_FALSE(task.Finished());
        EXPECT_EQ(Snapshot(caches.path().string()), before) << "nothing installed, nothing left behind";

        server_.ClearFaults();
        // ClearFaults removes the faults, but the damaged b.rom is a file on the server and needs
        // publishing again.
        Publish("2");
        server_.ClearRequests();
        task.Forget();
        // The same task starts again without ForgetServerList, so a list that arrived in the
        // failed attempt is used again and GET /resources.xml appears just in the two list cases.
        RunAttempt(task);
        EXPECT_TRUE(task.Finished());
        EXPECT_EQ(ReadText(caches.path().string() + "/b.rom"), b_);
        EXPECT_EQ(Contains(server_.Requests(), "GET /resources.xml"), c.listRefetched);
    }
}

TEST_F(DownloadTest, ListsThatAreNotResourceListsAreRefused) {
    struct Case {
        const char* what;
        std::string body;
        std::string message;
    } cases[] = {
        {"malformed", "<resources><file name=\"a.rom\"",
         "tinyxml2::XMLDocument::Parse() failed.\n(ErrorCode="},
        {"empty", "", "tinyxml2::XMLDocument::Parse() failed.\n(ErrorCode="},
        {"another root", "<html><body>maintenance</body></html>",
         "tinyxml2::XMLDocument::RootElement() failed."},
        {"oversized", ServerList(std::vector<ListEntry>(100, {"a.rom", "a.rom", "1", ""})),
         "is larger than 2048 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Downloader::ForgetServerList();
        server_.SetFile("/resources.xml", c.body);
        server_.ClearRequests();
        Downloader::Config config = MakeConfig();
        // The hundred entries take 50 bytes each, so the last list is about 5000 bytes long and
        // passes this limit, while the other bodies stay far below it.
        config.limits.maxListBytes = 2048;
        RecordingDownloader task(config);
        RunAttempt(task);
        EXPECT_NE(task.LastError().find(c.message), std::string::npos) << task.LastError();
        EXPECT_FALSE(fs::exists(Caches("resources.xml")));
        // The broken list is not kept: the retry asks again.
        task.Forget();
        RunAttempt(task);
        EXPECT_EQ(server_.Requests(), (Requests{"GET /resources.xml", "GET /resources.xml"}));
    }
}

TEST_F(DownloadTest, UnsafeNamesAndTargetsAreNeverFetchedOrWritten) {
    Publish("1");
    // The file exists on the server, so a request for it would succeed; what keeps it out must be
    // the check of the names.
    server_.SetFile("/x.rom", "outside");
    server_.SetFile("/resources.xml", ServerList({
                                          {"x.rom", "../x.rom", "1", ""},
                                          {"x.rom", "/tmp/abs.rom", "1", ""},
                                          {"x.rom", "sub/x.rom", "1", ""},
                                          {"x.rom", "sub\\x.rom", "1", ""},
                                          {"x.rom", "resources.xml", "1", ""},
                                          {"x.rom", "RESOURCES.SHA256", "1", ""},
                                          {"x.rom", "DownloadFiles", "1", ""},
                                          {"x.rom", "..", "1", ""},
                                          {"../x.rom", "x.rom", "1", ""},
                                          {"/x.rom", "x.rom", "1", ""},
                                          {"http://elsewhere/x.rom", "x.rom", "1", ""},
                                          {"%2e%2e/x.rom", "x.rom", "1", ""},
                                          {"a.rom", "a.rom", "1", ""},
                                      }));
    Downloader::Config config = MakeConfig();
    // The pattern accepts everything, so an entry can't be dropped merely for not matching.
    config.patterns = {"*"};
    RecordingDownloader task(config);
    RunAttempt(task);
    // Refused entries are skipped rather than failing the attempt; a.rom, the last entry, is still
    // installed. Reserved names are refused in another letter case too, as with RESOURCES.SHA256.
    EXPECT_TRUE(task.Finished());
    EXPECT_EQ(server_.Requests(), (Requests{"GET /resources.xml", "HEAD /a.rom", "GET /a.rom"}));
    const auto files = Snapshot(caches_.path().string());
    EXPECT_EQ(files.size(), 3u) << "a.rom and the two lists";
    EXPECT_TRUE(files.count("a.rom"));
    EXPECT_FALSE(fs::exists(caches_.path().parent_path() / "x.rom"));
    EXPECT_FALSE(fs::exists("/tmp/abs.rom"));
}

TEST_F(DownloadTest, WriteFailuresReportTheSystemsErrorText) {
    Publish("1");
    Downloader::Config config = MakeConfig();
    config.writeFault = [](const std::string& path, u64 offsetBytes) {
        // Writes to b.rom that start below 20000 are accepted, so the attempt fails with a.rom
        // complete and b.rom partly written, and both must be gone afterwards.
        return path.ends_with("/b.rom") && offsetBytes >= 20000 ? ENOSPC : 0;
    };
    RecordingDownloader task(config);
    RunAttempt(task);
    EXPECT_EQ(task.LastError(), Downloader::FileWriteError(ENOSPC));
    EXPECT_NE(task.LastError().find(std::strerror(ENOSPC)), std::string::npos);
    EXPECT_FALSE(task.OfferedStartInstalled()) << "a full disk is not the server's fault";
    EXPECT_EQ(Snapshot(caches_.path().string()), (std::map<std::string, std::string>{}));
}

// The same on a real full file system, where one can be mounted (root in a container).
TEST_F(DownloadTest, AFullFileSystemFailsTheAttemptAndLeavesItEmpty) {
    TempDir mountPoint("rinto-full");
    // At 64k, or 65536 bytes, the file system can't hold b.rom with its 70020 bytes, while a.rom
    // fits.
    if (::mount("tmpfs", mountPoint.path().c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    }
    // Declared after the folder and before the task, so on leaving the test the task ends first,
    // then the file system is unmounted, and TempDir removes the folder last.
    struct Unmount {
        const fs::path& path;
        ~Unmount() { ::umount(path.c_str()); }
    } unmount{mountPoint.path()};
    Publish("1");
    Downloader::Config config = MakeConfig();
    config.cachesDir = mountPoint.path().string() + "/";
    RecordingDownloader task(config);
    RunAttempt(task);
    EXPECT_EQ(task.LastError(), Downloader::FileWriteError(ENOSPC));
    EXPECT_EQ(Snapshot(mountPoint.path().string()), (std::map<std::string, std::string>{}));
}

TEST_F(DownloadTest, ARenameOntoAFolderFailsTheInstallAndDropsTheAttemptsEntries) {
    Publish("1");
    // A file can't be renamed onto a folder, so the install breaks at b.rom, which comes after
    // a.rom in the list.
    fs::create_directories(Caches("b.rom/inside"));
    RecordingDownloader task(MakeConfig());
    RunAttempt(task);
    EXPECT_EQ(task.LastError(), Downloader::InstallError());
    // The list must not name an archive of an attempt that failed halfway, so that the next start
    // fetches both again.
    EXPECT_EQ(ReadText(Caches("resources.xml")), LocalList({})) << "neither a.rom nor b.rom is listed";
    EXPECT_FALSE(fs::exists(Caches("DownloadFiles")));

    // Once the folder is gone, the next start installs both.
    fs::remove_all(Caches("b.rom"));
    Downloader::ForgetServerList();
    RecordingDownloader next(MakeConfig());
    RunAttempt(next);
    EXPECT_TRUE(next.Finished());
    EXPECT_EQ(ReadText(Caches("resources.xml")),
              LocalList({{"a.rom", 1, a_.size()}, {"b.rom", 1, b_.size()}}));
}

TEST_F(DownloadTest, AProcessKilledWhileInstallingIsRepairedByTheNextStart) {
    Publish("1");
    {
        RecordingDownloader install(MakeConfig());
        RunAttempt(install);
    }
    Downloader::ForgetServerList();
    Publish("2");
    Downloader::Config killed = MakeConfig();
    // The process dies after a.rom is in place and before b.rom is.
    killed.beforeInstallRename = [](size_t item) { return item == 0; };
    {
        RecordingDownloader task(killed);
        task.StartThread();
        while (!Contains(task.Events(), "install")) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        task.AbortThread();
        EXPECT_FALSE(task.Finished());
    }
    EXPECT_FALSE(fs::exists(Caches("resources.xml"))) << "the list goes before anything is renamed";
    EXPECT_EQ(ReadText(Caches("a.rom")), a_);
    // a_ and b_ hold version 2 since the last Publish: a.rom already matches, b.rom is still the
    // file of version 1.
    EXPECT_NE(ReadText(Caches("b.rom")), b_);

    Downloader::ForgetServerList();
    server_.ClearRequests();
    RecordingDownloader next(MakeConfig());
    RunAttempt(next);
    EXPECT_TRUE(next.Finished());
    EXPECT_EQ(server_.Requests(),
              (Requests{"GET /resources.xml", "HEAD /a.rom", "HEAD /b.rom", "GET /a.rom", "GET /b.rom"}))
        << "without a list everything is fetched again";
    EXPECT_EQ(ReadText(Caches("a.rom")), a_);
    EXPECT_EQ(ReadText(Caches("b.rom")), b_);
    EXPECT_EQ(ReadText(Caches("resources.xml")),
              LocalList({{"a.rom", 2, a_.size()}, {"b.rom", 2, b_.size()}}));
    EXPECT_FALSE(fs::exists(Caches("DownloadFiles")));
}

TEST_F(DownloadTest, ContentForANewerApplicationIsRefusedWithoutRetry) {
    struct Case {
        const char* required;
        bool refused;
    } cases[] = {{"1.3", true},    {"1.10", true}, {"1.2.1", true},
                 {"1.2.0", false}, {"1.2", false}, {"0.9", false}};
    // Parts are compared as numbers with the application's 1.2.0 from MakeConfig: 1.10 is newer
    // because 10 > 2, and 1.2 equals 1.2.0, so it is accepted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.required);
        TempDir caches("rinto-caches");
        Downloader::ForgetServerList();
        Publish("1");
        server_.SetFile("/resources.xml", ServerList({{"a.rom", "a.rom", "1", ""}}, c.required));
        server_.ClearRequests();
        Downloader::Config config = MakeConfig();
        config.cachesDir = caches.path().string() + "/";
        RecordingDownloader task(config);
        RunAttempt(task);
        if (c.refused) {
            EXPECT_EQ(task.Events(), std::vector<std::string>{"appversion"});
            // Refusal comes right after the list, before any HEAD.
            EXPECT_EQ(server_.Requests(), Requests{"GET /resources.xml"});
            EXPECT_FALSE(task.Finished());
            EXPECT_FALSE(fs::exists(caches.path() / "resources.xml"));
        } else {
            EXPECT_TRUE(task.Finished());
        }
    }
}

TEST_F(DownloadTest, AServerThatNeverAnswersDoesNotHoldUpTheTasksEnd) {
    Publish("1");
    for (const char* method : {"GET", "HEAD"}) {
        SCOPED_TRACE(method);
        Downloader::ForgetServerList();
        server_.ClearRequests();
        const std::string path = std::string(method) == "GET" ? "/resources.xml" : "/a.rom";
        TestServer::Fault silent;
        silent.kind = TestServer::Fault::kSilent;
        server_.SetFault(method, path, silent);
        auto task = std::make_unique<RecordingDownloader>(MakeConfig());
        task->StartThread();
        // Without this wait the task could be destroyed before its request is out, and the test
        // would not exercise the abort of a waiting request.
        server_.WaitForRequest(method, path);
        task.reset();  // returns once the request has seen the abort flag
        server_.ClearFaults();
    }
}

TEST_F(DownloadTest, DestroyingTheTaskStopsARunningTransfer) {
    Publish("1");
    TestServer::Fault stall;
    stall.kind = TestServer::Fault::kStall;
    stall.afterBytes = 1000;  // and then nothing until the server stops
    server_.SetFault("GET", "/b.rom", stall);
    auto task = std::make_unique<RecordingDownloader>(MakeConfig());
    task->StartThread();
    // By now a.rom is complete and b.rom is under way, so there is something in the download
    // folder to remove.
    server_.WaitForRequest("GET", "/b.rom");
    task.reset();
    EXPECT_FALSE(fs::exists(Caches("DownloadFiles"))) << "the partial file is gone";
    EXPECT_FALSE(fs::exists(Caches("resources.xml")));
}

TEST_F(DownloadTest, StartingWithWhatIsInstalledIsOfferedOnlyForACompleteInstallation) {
    Publish("1");
    {
        RecordingDownloader install(MakeConfig());
        RunAttempt(install);
    }
    TestServer::Fault down;
    down.status = 503;
    // The list can't be fetched from here on, so each attempt fails and OnError records whether a
    // start with the installed files is possible.
    server_.SetFault("GET", "/resources.xml", down);
    struct Case {
        const char* what;
        std::function<void()> change;
        int level;
        bool offered;
    } cases[] = {
        {"complete", [] {}, 2, true},
        {"another resolution level", [] {}, 1, false},
        {"a file cut short", [&] { WriteText(Caches("b.rom"), "short"); }, 2, false},
        {"a file missing", [&] { fs::remove(Caches("b.rom")); }, 2, false},
    };
    // The cases share one caches folder and their changes add up, so the intact installation comes
    // first and the order matters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Downloader::ForgetServerList();
        c.change();
        // The install used MakeConfig's default level of 2, so level 1 asks for something other
        // than what is there.
        RecordingDownloader task(MakeConfig(c.level));
        RunAttempt(task);
        EXPECT_EQ(task.Events().back(), "error");
        EXPECT_EQ(task.OfferedStartInstalled(), c.offered);
    }
}

TEST_F(DownloadTest, TheInstallingStateLastsAtLeastItsMinimum) {
    Publish("1");
    Downloader::Config config = MakeConfig();
    config.limits.minInstallMs = 300;
    // Starts before the attempt, so the line that the wait writes to the log is captured.
    LogCapture log;
    RecordingDownloader task(config);
    RunAttempt(task);
    // Both times are taken on the thread as it reports the two states.
    EXPECT_GE(task.TimeOf("complete") - task.TimeOf("install"), std::chrono::milliseconds(300));
    EXPECT_NE(log.Text().find("delay:"), std::string::npos) << log.Text();
}

// The one test at the real limits: a transfer that pauses for 14 s goes on.
TEST_F(DownloadTest, AFourteenSecondStallAtTheRealLimitsDoesNotStopTheTransfer) {
    Publish("1");
    TestServer::Fault stall;
    stall.kind = TestServer::Fault::kStall;
    stall.afterBytes = 1000;
    stall.stallMs = 14000;
    server_.SetFault("GET", "/b.rom", stall);
    Downloader::Config config = MakeConfig();
    // Brings back the default limits, after which just the install wait is dropped.
    config.limits = Downloader::Limits();
    config.limits.minInstallMs = 0;
    // The pause of 14000 ms has to stay below this limit; if the default changes, the test stops
    // here instead of checking something else.
    ASSERT_EQ(config.limits.stallMs, 15000u);
    RecordingDownloader task(config);
    RunAttempt(task);
    EXPECT_TRUE(task.Finished()) << task.LastError();
    EXPECT_EQ(ReadText(Caches("b.rom")), b_);
}

}  // namespace
}  // namespace rinto::test
