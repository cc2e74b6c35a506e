// What the application asks of its platform besides drawing: the version, its directories, the
// test-build flag, metadata and the clipboard. On the desktop they come from the build, the data
// directory and SDL. An empty optional means the service cannot answer; the caller falls back.
// Thread-safe.
#pragma once

#include <optional>
#include <string>

namespace host {

class AppServices {
public:
    // `dataDir` holds the document, caches and temporary directories and the metadata file;
    // empty selects DefaultDataDir(). Also sets the writable path of Files. False (with a log
    // line) when the directory cannot be created; the services then answer with fallbacks.
    static bool Configure(const std::string& dataDir, bool testBuild);
    // $XDG_DATA_HOME/rinto/, else ~/.local/share/rinto/, else ./rinto-data/.
    static std::string DefaultDataDir();
    // Ends with '/'; empty before Configure.
    static std::string DataDir();

    static std::optional<std::string> AppVersion();
    // Each ends with '/' and exists; empty when it cannot be created.
    static std::optional<std::string> DocumentDir();
    static std::optional<std::string> CachesDir();
    static std::optional<std::string> TemporaryDir();
    static std::optional<bool> IsTestVersion();
    // From "metadata.txt" in the data directory (lines of NAME=VALUE, '#' comments); empty when
    // the file is missing, "" for a name it does not list.
    static std::optional<std::string> Metadata(const std::string& name);
    // False (with a log line) when there is no clipboard, e.g. headless.
    static bool CopyToClipboard(const std::string& text);
};

}  // namespace host
