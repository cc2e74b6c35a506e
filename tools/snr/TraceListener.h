// A Scripter listener that turns every story command into its trace line (StoryCommand::Format:
// the command's name, then each record field as name=value in record order). It answers SELECT
// and SGET at once from a list of answers (0 once the list is used up) and records each answer
// in a branch history, as a live player would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/BitStream.h"
#include "script/BranchHistory.h"
#include "script/Scripter.h"
#include "script/StoryCommand.h"
#include "script/StoryCommandListener.h"

namespace rinto::tool::snr {

class TraceListener : public StoryCommandListener<TraceListener> {
public:
    explicit TraceListener(std::vector<int> answers = {});

    // One line per command, without line ends.
    const std::vector<std::string>& GetLines() const { return lines_; }
    void ClearLines() { lines_.clear(); }
    // Set by an EXIT whose flag is clear (the end of the story).
    bool IsExited() const { return exited_; }
    // The recorded branch history.
    const std::vector<uint8_t>& GetHistory() const { return historyBytes_; }
    uint32_t GetHistoryBits() const { return historyStream_.GetOffset(); }
    // Off: lines are only counted (long replays in benchmarks).
    void SetKeepLines(bool keep) { keepLines_ = keep; }
    uint64_t GetCommandCount() const { return commands_; }

    // Every command makes its line; SGET and SELECT are answered, EXIT may end the run.
    template <typename Args>
    void OnCommand(Scripter*, const Args& args) {
        Add(args);
    }
    void OnCommand(Scripter* scripter, const Scripter::ArgsEXIT& args);
    void OnCommand(Scripter* scripter, const Scripter::ArgsSGET& args);
    void OnCommand(Scripter* scripter, const Scripter::ArgsSELECT& args);

private:
    template <typename Args>
    void Add(const Args& args) {
        ++commands_;
        if (keepLines_) lines_.push_back(StoryCommand::Format(args));
    }
    int NextAnswer();

    std::vector<int> answers_;
    size_t nextAnswer_ = 0;
    std::vector<std::string> lines_;
    bool keepLines_ = true;
    bool exited_ = false;
    uint64_t commands_ = 0;
    std::vector<uint8_t> historyBytes_;
    BitStream historyStream_;
    BranchHistory history_;
};

}  // namespace rinto::tool::snr
