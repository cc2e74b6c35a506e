/*
 * Checks which files a downloader decides to fetch, and what that decision does to the list of
 * installed files. Each case describes an installed state, a server list and a resolution level,
 * then calls ChooseFiles with a function that reports file sizes from a map, so the sizes do not
 * come from a real disk. The chosen URLs and the changed local list are both compared, including
 * their order.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "delivery/DownloadFixture.h"
#include "delivery/Downloader.h"

namespace rinto::test {
namespace {

// The recorded size and the size on disk are separate, so that a case can make them disagree.
struct Installed {
    std::string name;
    unsigned version;
    unsigned size;
    long long onDisk;  // size of the file in the caches folder, -1 when missing
};

// The level the files were installed for and the level now asked for are separate fields; a
// difference between them makes installed files stale.
struct Case {
    const char* what;
    std::vector<std::string> patterns;
    unsigned installedLevel;
    std::vector<Installed> installed;
    std::vector<ServerFiles::Entry> server;
    int level;
    std::vector<std::string> fetched;     // URLs
    std::vector<std::string> localAfter;  // "name version size"
};

ServerFiles::Entry Entry(const char* name, const char* target, u32 version) {
    ServerFiles::Entry entry;
    entry.name = name;
    entry.target = target;
    entry.version = version;
    return entry;
}

// What to fetch, as a table: new files, changed versions either way, sizes off by one byte,
// files gone from the disk, a changed resolution level, '*' names, patterns in any case, and
// entries the patterns do not ask for.
TEST(ChooseFilesTest, FetchesWhatIsMissingOrStale) {
    const std::vector<Case> cases = {
        {"not installed", {"*.rom"}, 2, {}, {Entry("a.rom", "a.rom", 3)}, 2, {"a.rom"}, {"a.rom 3 0"}},
        {"up to date",
         {"*.rom"},
         2,
         {{"a.rom", 3, 10, 10}},
         {Entry("a.rom", "a.rom", 3)},
         2,
         {},
         {"a.rom 3 10"}},
        {"server newer",
         {"*.rom"},
         2,
         {{"a.rom", 3, 10, 10}},
         {Entry("a.rom", "a.rom", 5)},
         2,
         {"a.rom"},
         {"a.rom 3 10"}},
        {"server older",
         {"*.rom"},
         2,
         {{"a.rom", 5, 10, 10}},
         {Entry("a.rom", "a.rom", 3)},
         2,
         {"a.rom"},
         {"a.rom 5 10"}},
        {"one byte short",
         {"*.rom"},
         2,
         {{"a.rom", 3, 10, 9}},
         {Entry("a.rom", "a.rom", 3)},
         2,
         {"a.rom"},
         {"a.rom 3 10"}},
        {"one byte long",
         {"*.rom"},
         2,
         {{"a.rom", 3, 10, 11}},
         {Entry("a.rom", "a.rom", 3)},
         2,
         {"a.rom"},
         {"a.rom 3 10"}},
        {"gone from the disk",
         {"*.rom"},
         2,
         {{"a.rom", 3, 10, -1}},
         {Entry("a.rom", "a.rom", 3)},
         2,
         {"a.rom"},
         {"a.rom 3 10"}},
        {"level changed",
         {"*.rom"},
         1,
         {{"a.rom", 3, 10, 10}, {"b.rom", 1, 4, 4}},
         {Entry("a.rom", "a.rom", 3), Entry("res*/b.rom", "b.rom", 1)},
         2,
         {"a.rom", "res2/b.rom"},
         {"a.rom 3 0", "b.rom 1 0"}},
        {"star at level 0",
         {"*.rom"},
         0,
         {},
         {Entry("res*/p*.rom", "p.rom", 1)},
         0,
         {"res0/p0.rom"},
         {"p.rom 1 0"}},
        {"pattern ignores case",
         {"first*"},
         2,
         {},
         {Entry("F.rom", "FIRST-Common.rom", 1), Entry("d.rom", "data0-common.rom", 1)},
         2,
         {"F.rom"},
         {"FIRST-Common.rom 1 0"}},
        {"unrequested entries stay",
         {"data0*.rom"},
         2,
         {{"first-common.rom", 7, 5, -1}},
         {Entry("f.rom", "first-common.rom", 8), Entry("d.rom", "DATA0-RES.ROM", 1)},
         2,
         {"d.rom"},
         {"first-common.rom 7 5", "DATA0-RES.ROM 1 0"}},
        {"names compare exactly",
         {"*"},
         2,
         {{"A.rom", 1, 3, 3}},
         {Entry("a.rom", "a.rom", 1)},
         2,
         {"a.rom"},
         {"A.rom 1 3", "a.rom 1 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Downloader::Config config;
        config.patterns = c.patterns;
        config.serverURL = "http://server/base/";
        config.cachesDir = "/caches/";
        config.resolutionLevel = c.level;
        RecordingDownloader task(config);

        LocalFiles local;
        local.reslevel = c.installedLevel;
        std::map<std::string, long long> disk;
        for (const Installed& file : c.installed) {
            local.files.push_back({file.name, file.version, file.size});
            // The key has to be the caches folder plus the file name, the path under which
            // ChooseFiles asks for the size.
            disk["/caches/" + file.name] = file.onDisk;
        }
        ServerFiles server;
        server.files = c.server;
        // The local list is changed in place by this call, so it is examined again below.
        const auto items = task.ChooseFiles(local, server, [&](const std::string& path) {
            auto it = disk.find(path);
            // A path not in the map counts as missing, the same -1 that a case can give for a
            // recorded file.
            return it == disk.end() ? -1 : it->second;
        });

        std::vector<std::string> urls;
        for (const auto& item : items) {
            // Cuts off the server's base address, so the table can list short names; the URL must
            // begin with it.
            urls.push_back(item.url.substr(config.serverURL.size()));
            // The index is used after the call has returned, so it must still be right once new
            // entries have been appended.
            EXPECT_EQ(local.files[item.localIndex].name, item.server.target)
                << "the item points at its entry";
        }
        EXPECT_EQ(urls, c.fetched);
        std::vector<std::string> after;
        for (const LocalFiles::Entry& entry : local.files) {
            after.push_back(entry.name + " " + std::to_string(entry.version) + " " +
                            std::to_string(entry.size));
        }
        // Installed entries keep their places and new ones follow, as in "names compare exactly",
        // where "A.rom" stays ahead of "a.rom".
        EXPECT_EQ(after, c.localAfter);
        // The new level is recorded in each case, even when nothing is fetched.
        EXPECT_EQ(local.reslevel, unsigned(c.level));
    }
}

}  // namespace
}  // namespace rinto::test
