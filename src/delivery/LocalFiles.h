// The list of installed archives, "resources.xml" in the caches directory: what was fetched, in
// which version, at which size, for which resolution level. Written without indentation or line
// breaks:
//
//   <?xml version="1.0" encoding="UTF-8"?><resources timestamp="" reslevel="2"><file
//   name="first-common.rom" version="3" size="9541872"/></resources>
//
// Beside it, "resources.sha256" keeps the SHA-256 of every installed file in the form sha256sum
// reads ("HEX  NAME" lines), so an installation can be checked without the server. The list's
// form is what installed devices already hold, so the digests never go into it.
//
// Any thread; a plain value. Reading and writing are the download thread's and the tools'.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/Types.h"

namespace rinto {

class LocalFiles {
public:
    static constexpr const char* kListName = "resources.xml";
    static constexpr const char* kDigestsName = "resources.sha256";
    // The download task's temporary folder inside the caches directory.
    static constexpr const char* kTempFolderName = "DownloadFiles";

    struct Entry {
        std::string name;
        u32 version = 0;
        u32 size = 0;
    };

    std::string timestamp;
    u32 reslevel = 0;
    std::vector<Entry> files;
    // Installed file name -> 64 lower-case hex digits; names without a digest are absent.
    std::map<std::string, std::string> digests;

    Entry* Find(const std::string& name);
    const Entry* Find(const std::string& name) const;

    // The list at `listPath` and the digests at `digestsPath`. A missing list logs "file not
    // found." and one that does not parse "parse error : %d"; both give an empty list. Missing or
    // malformed digest lines are left out.
    static LocalFiles Read(const std::string& listPath, const std::string& digestsPath);
    // Both files, each through a temporary file renamed over the old one, so a cut-off write
    // leaves the old file or the new one; the list is synced first. False when either could not
    // be written.
    bool Write(const std::string& listPath, const std::string& digestsPath) const;

    // The exact bytes of the list file.
    std::string ToXML() const;
    // The digests file: one "HEX  NAME\n" line per entry of `files` that has a digest.
    std::string DigestsText() const;
};

}  // namespace rinto
