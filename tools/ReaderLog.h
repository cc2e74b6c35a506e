// Holds back the log lines the runtime's readers write while a subcommand opens or checks a file,
// so that a bad file is reported in one line of the subcommand's own, carrying the readers' first
// reason, rather than in a line per broken record.
//
// One at a time: it replaces the log's sink while it lives and restores the default sinks after.
// The archive reader thread may log while it lives; lines are taken under a lock.
#pragma once

#include <mutex>
#include <string>

namespace rinto::tool {

class ReaderLog {
public:
    ReaderLog();
    ~ReaderLog();
    ReaderLog(const ReaderLog&) = delete;
    ReaderLog& operator=(const ReaderLog&) = delete;

    // The first line held back, without its line end; empty when none was written.
    std::string FirstLine() const;
    // "MESSAGE (FIRST LINE)", or MESSAGE alone when nothing was held back.
    std::string Explain(const std::string& message) const;

private:
    static void Hold(const char* line, void* user);

    mutable std::mutex mutex_;
    std::string first_;
};

}  // namespace rinto::tool
