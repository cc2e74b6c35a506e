// The story commands as the scenario language sees them: a command is its name followed by
// name=value parameters, one per field of its record (script/StoryCommands.h) except the
// counts, which the lists they size give.
#pragma once

#include <string>

#include "script/StoryCommand.h"

namespace rinto::tool::snr {

class CommandTable {
public:
    // Null when no story command has that exact name.
    static const StoryCommand::Info* Find(const std::string& name);
    // The parameter of that name, null when the command has none.
    static const StoryCommand::Field* FindParameter(const StoryCommand::Info& command,
                                                    const std::string& name);
    // "kind, frames": the parameter names in order; empty for a command without any.
    static std::string ParameterNames(const StoryCommand::Info& command);
    // The command a word names in another case ("msgset" gives "MSGSET"); empty when none.
    static std::string InCapitals(const std::string& word);
    // False for the fields that are no parameter of their own (COUNT).
    static bool IsParameter(const StoryCommand::Field& field) {
        return field.kind != rinto::snr::FIELD_COUNT;
    }
};

}  // namespace rinto::tool::snr
