/*
 * Looks up story commands and their parameters for the scenario language, filtering the
 * StoryCommand records by IsParameter so that COUNT fields are neither found nor named.
 */
#include "snr/CommandTable.h"

#include <cctype>

namespace rinto::tool::snr {

const StoryCommand::Info* CommandTable::Find(const std::string& name) {
    return StoryCommand::Find(name);
}

const StoryCommand::Field* CommandTable::FindParameter(const StoryCommand::Info& command,
                                                       const std::string& name) {
    for (const StoryCommand::Field& field : command.fields) {
        if (IsParameter(field) && name == field.name) return &field;
    }
    return nullptr;
}

std::string CommandTable::ParameterNames(const StoryCommand::Info& command) {
    std::string names;
    for (const StoryCommand::Field& field : command.fields) {
        if (IsParameter(field)) names += std::string(names.empty() ? "" : ", ") + field.name;
    }
    return names;
}

// Only the upper-case form is looked up, so a command already in capitals gives itself back;
// toupper gets an unsigned char because other negative values are undefined.
std::string CommandTable::InCapitals(const std::string& word) {
    std::string upper = word;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return StoryCommand::Find(upper) ? upper : std::string();
}

}  // namespace rinto::tool::snr
