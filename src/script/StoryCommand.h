// The story commands as data, for code that handles them generically: each command's name
// and opcode, the fields of its record in order with their encodings, and the trace line of a
// record. Everything here is expanded from the table in script/StoryCommands.h.
//
// The trace line is the one format every tool and scene prints a command in (`rinto-tool snr
// run`, a scene's trace): the command's name, then " field=value" for each record field in
// record order. Numbers are decimal, flags true or false, strings are converted to UTF-8 and
// quoted with \", \\ and \n escaped, arrays are [a,b,...] (PARAMS all 8 entries, LIST and
// ITEMS as many as the record's count):
//
//   WIPE kind=1 flags=0 frames=60 params=[0,0,500,0,0,0,0,0]
//
// Everything is read-only and may be used from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "script/ScriptFormat.h"
#include "script/Scripter.h"

namespace rinto {

class StoryCommand {
public:
    struct Field {
        const char* name;  // the record member's name, and the scenario source's parameter name
        snr::StoryFieldKind kind;
        int extra;      // the capacity of a LIST or ITEMS array, else the compiler's default value
        bool required;  // the scenario source must give it
    };

    struct Info {
        const char* name;  // "WIPE"
        uint8_t opcode;
        std::span<const Field> fields;  // in record order
    };

    // Every command, in table order (the Listener's slot order).
    static std::span<const Info> All();
    // Null when the opcode is not a story command's.
    static const Info* Find(int opcode);
    // Null when no command has that exact (upper-case) name.
    static const Info* Find(std::string_view name);

    // The command of a record type: StoryCommand::Of<Scripter::ArgsWIPE>::kName is "WIPE".
    template <typename Args>
    struct Of;

    // Appends the record's trace line to `line`.
#define RINTO_DECLARE_FORMAT(NAME, opcode, fields) \
    static void Format(const Scripter::Args##NAME& args, std::string& line);
    RINTO_STORY_COMMANDS(RINTO_DECLARE_FORMAT, RINTO_STORY_NO_FIELDS)
#undef RINTO_DECLARE_FORMAT

    // The record's trace line.
    template <typename Args>
    static std::string Format(const Args& args) {
        std::string line;
        Format(args, line);
        return line;
    }
};

#define RINTO_DEFINE_COMMAND_OF(NAME, opcode, fields) \
    template <>                                       \
    struct StoryCommand::Of<Scripter::Args##NAME> {   \
        static constexpr const char* kName = #NAME;   \
        static constexpr uint8_t kOpcode = opcode;    \
    };
RINTO_STORY_COMMANDS(RINTO_DEFINE_COMMAND_OF, RINTO_STORY_NO_FIELDS)
#undef RINTO_DEFINE_COMMAND_OF

}  // namespace rinto
