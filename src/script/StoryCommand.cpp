/*
 * Turns the story-command table into constant descriptors and into the functions that print a
 * record as a trace line. The table is expanded into parallel arrays, which are joined at compile
 * time into kInfos and indexed by opcode in kByOpcode; they match up because each expansion keeps
 * the table's order. Lookup by opcode goes through that index, lookup by name scans kInfos.
 * Formatting bypasses the descriptors: each record type has its own expanded Format, which calls
 * AppendField once per field.
 */
#include "script/StoryCommand.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "base/SJIS.h"
#include "base/UTF.h"

namespace rinto {
namespace {

using Field = StoryCommand::Field;
using Info = StoryCommand::Info;

#define RINTO_REQUIRED_REQ true
#define RINTO_REQUIRED_OPT false
#define RINTO_DESCRIBE_FIELD(KIND, name, extra, use) \
    Field{#name, snr::FIELD_##KIND, extra, RINTO_REQUIRED_##use},
#define RINTO_FIELDS_ONLY(NAME, opcode, fields) fields
#define RINTO_COUNT_FIELD(KIND, name, extra, use) +1
// The field expansions add up behind the 0: WIPE gives (0 +1 +1 +1 +1), which is 4, and WIPEWAIT,
// without fields, gives 0.
#define RINTO_FIELD_COUNT(NAME, opcode, fields) (0 fields),
#define RINTO_NAME(NAME, opcode, fields) #NAME,
#define RINTO_OPCODE(NAME, opcode, fields) opcode,

// Every command's fields, one command after the other.
constexpr Field kFields[] = {RINTO_STORY_COMMANDS(RINTO_FIELDS_ONLY, RINTO_DESCRIBE_FIELD)};
constexpr size_t kFieldCounts[] = {RINTO_STORY_COMMANDS(RINTO_FIELD_COUNT, RINTO_COUNT_FIELD)};
constexpr const char* kNames[] = {RINTO_STORY_COMMANDS(RINTO_NAME, RINTO_STORY_NO_FIELDS)};
constexpr uint8_t kOpcodes[] = {RINTO_STORY_COMMANDS(RINTO_OPCODE, RINTO_STORY_NO_FIELDS)};

#undef RINTO_OPCODE
#undef RINTO_NAME
#undef RINTO_FIELD_COUNT
#undef RINTO_COUNT_FIELD
#undef RINTO_FIELDS_ONLY
#undef RINTO_DESCRIBE_FIELD
#undef RINTO_REQUIRED_OPT
#undef RINTO_REQUIRED_REQ

constexpr size_t kCommands = std::size(kNames);

constexpr std::array<Info, kCommands> kInfos = [] {
    std::array<Info, kCommands> infos{};
    // Start of the current command's run in the flat kFields: EXIT has two fields and SGET two, so
    // SGET starts at 2 and SSET at 4.
    size_t first = 0;
    for (size_t i = 0; i < kCommands; ++i) {
        infos[i] = Info{kNames[i], kOpcodes[i], std::span<const Field>(kFields + first, kFieldCounts[i])};
        first += kFieldCounts[i];
    }
    return infos;
}();

// Index into kInfos by opcode; -1 for the opcodes that are no story command.
constexpr std::array<int8_t, 256> kByOpcode = [] {
    std::array<int8_t, 256> index{};
    index.fill(-1);
    for (size_t i = 0; i < kCommands; ++i) index[kOpcodes[i]] = static_cast<int8_t>(i);
    return index;
}();

// An index above 127 would turn negative in the cast, and Find would take the command for an
// unknown opcode.
static_assert(kCommands < 128, "kByOpcode holds command indices in int8_t");

void AppendName(std::string& line, const char* name) {
    line += ' ';
    line += name;
    line += '=';
}

void AppendQuoted(std::string& line, const char* sjis) {
    // Converted before escaping, because the second byte of a Shift-JIS character can equal a
    // backslash; in UTF-8 the bytes of a multi-byte character never match an ASCII one. Null
    // prints as "".
    const std::string utf8 = UTF::ToUTF8(SJIS::ToUTF16(sjis ? sjis : ""));
    line += '"';
    for (char c : utf8) {
        if (c == '"' || c == '\\') line += '\\';
        if (c == '\n') {
            line += "\\n";
            continue;
        }
        line += c;
    }
    line += '"';
}

void AppendInts(std::string& line, const int* values, size_t count) {
    line += '[';
    for (size_t i = 0; i < count; ++i) {
        if (i) line += ',';
        line += std::to_string(values[i]);
    }
    line += ']';
}

void AppendStrings(std::string& line, const char* const* values, size_t count) {
    line += '[';
    for (size_t i = 0; i < count; ++i) {
        if (i) line += ',';
        AppendQuoted(line, values[i]);
    }
    line += ']';
}

// The entries of an array field that the record's count says are in use.
template <typename Array>
size_t Used(const Array& array, int count) {
    // Keeps the loops inside the record's array: a count of -1 becomes 0, and one above the
    // capacity becomes the capacity.
    return static_cast<size_t>(std::clamp(count, 0, static_cast<int>(std::size(array))));
}

// Kind is known at compile time, so only the matching branch is instantiated; args.count is
// therefore needed only in records with a LIST or ITEMS field.
template <snr::StoryFieldKind Kind, typename Value, typename Args>
void AppendField(std::string& line, const char* name, const Value& value, const Args& args) {
    using namespace snr;
    AppendName(line, name);
    if constexpr (Kind == FIELD_FLAG || Kind == FIELD_WORDFLAG) {
        line += value ? "true" : "false";
    } else if constexpr (Kind == FIELD_STRING || Kind == FIELD_MESSAGE) {
        AppendQuoted(line, value);
    } else if constexpr (Kind == FIELD_PARAMS) {
        AppendInts(line, value, std::size(value));
    } else if constexpr (Kind == FIELD_LIST) {
        AppendInts(line, value, Used(value, args.count));
    } else if constexpr (Kind == FIELD_ITEMS) {
        AppendStrings(line, value, Used(value, args.count));
    } else {
        line += std::to_string(value);
    }
    static_cast<void>(args);
}

}  // namespace

std::span<const Info> StoryCommand::All() {
    return kInfos;
}

const Info* StoryCommand::Find(int opcode) {
    // The range test must come first, as it guards the table index; the -1 entries have to be
    // rejected before the cast to size_t below.
    if (opcode < 0 || opcode > 255 || kByOpcode[static_cast<size_t>(opcode)] < 0) return nullptr;
    return &kInfos[static_cast<size_t>(kByOpcode[static_cast<size_t>(opcode)])];
}

const Info* StoryCommand::Find(std::string_view name) {
    for (const Info& info : kInfos) {
        if (name == info.name) return &info;
    }
    return nullptr;
}

#define RINTO_FORMAT_FIELD(KIND, name, extra, use) \
    AppendField<snr::FIELD_##KIND>(line, #name, args.name, args);
// A command without fields prints its name alone; the cast to void then keeps args from being
// reported as unused.
#define RINTO_DEFINE_FORMAT(NAME, opcode, fields)                                    \
    void StoryCommand::Format(const Scripter::Args##NAME& args, std::string& line) { \
        line += #NAME;                                                               \
        fields static_cast<void>(args);                                              \
    }
RINTO_STORY_COMMANDS(RINTO_DEFINE_FORMAT, RINTO_FORMAT_FIELD)
#undef RINTO_DEFINE_FORMAT
#undef RINTO_FORMAT_FIELD

}  // namespace rinto
