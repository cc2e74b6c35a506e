// Every story command of the table through the whole toolchain: written in the scenario
// language with every parameter given, compiled, decoded by the machine and printed by the
// disassembler. A command or field the compiler, the decoder or the disassembler handles
// differently from the table shows up here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/Script.h"
#include "script/Scripter.h"
#include "script/StoryCommand.h"
#include "snr/Compiler.h"
#include "snr/Disassembler.h"
#include "snr/TraceListener.h"

namespace rinto::tool::snr {
namespace {

using rinto::snr::StoryFieldKind;

constexpr int kResultRegister = 42;

// One parameter as the source writes it, and the field as the trace and the dump show it.
struct FieldText {
    std::string source;  // empty: not written (a COUNT)
    std::string trace;
    std::string dump;  // empty: not shown
};

FieldText Describe(const StoryCommand::Field& field, int index) {
    const std::string number = std::to_string(10 + index);
    switch (field.kind) {
        case rinto::snr::FIELD_VALUE:
            return {number, number, number};
        case rinto::snr::FIELD_REG:
            return {"result", std::to_string(kResultRegister), "r42"};
        case rinto::snr::FIELD_BYTE:
            return {number, number, number};
        case rinto::snr::FIELD_FLAG:
            return {"1", "true", "1"};
        case rinto::snr::FIELD_ID:
            return {"3", "3", "3"};
        case rinto::snr::FIELD_STRING:
            return {"\"s" + number + "\"", "\"s" + number + "\"", "\"s" + number + "\""};
        case rinto::snr::FIELD_MESSAGE:
            return {"\"m" + number + "\"", "\"m" + number + "\"", "\"m" + number + "\""};
        case rinto::snr::FIELD_PARAMS:
            return {"[1, 0, 3]", "[1,0,3,0,0,0,0,0]", "[1,0,3,0,0,0,0,0]"};
        case rinto::snr::FIELD_COUNT:
            return {"", "2", ""};
        case rinto::snr::FIELD_LIST:
            return {"[4, 5]", "[4,5]", "[4,5]"};
        case rinto::snr::FIELD_ITEMS:
            return {"[\"x\", \"y\"]", "[\"x\",\"y\"]", "[\"x\",\"y\"]"};
        case rinto::snr::FIELD_WORDFLAG:
            return {"1", "true", "true"};
        case rinto::snr::FIELD_WORDID:
            return {"6", "6", "6"};
    }
    return {};
}

TEST(SnrCommandTable, EveryCommandCompilesDecodesAndDisassemblesAsItsTableSays) {
    ASSERT_GT(StoryCommand::All().size(), 40u);
    for (const StoryCommand::Info& command : StoryCommand::All()) {
        SCOPED_TRACE(command.name);
        std::string source = "var result @ " + std::to_string(kResultRegister) + "\n" + command.name;
        std::string trace = command.name;
        std::string dump = command.name;
        for (size_t i = 0; i < command.fields.size(); ++i) {
            const StoryCommand::Field& field = command.fields[i];
            const FieldText text = Describe(field, static_cast<int>(i));
            if (!text.source.empty()) source += std::string(" ") + field.name + "=" + text.source;
            trace += std::string(" ") + field.name + "=" + text.trace;
            if (!text.dump.empty()) dump += std::string(" ") + field.name + "=" + text.dump;
        }
        Compiler compiler;
        std::vector<uint8_t> image;
        ASSERT_TRUE(compiler.Compile({{"table.scn", source + "\n"}}, image))
            << compiler.FormatDiagnostics() << source;
        Script script(image.data(), static_cast<uint32_t>(image.size()));

        TraceListener listener;
        Scripter scripter(&listener, &script, 0, 0);
        ASSERT_TRUE(scripter.Parse(1000));
        ASSERT_FALSE(listener.GetLines().empty());
        EXPECT_EQ(listener.GetLines()[0], trace);
        EXPECT_FALSE(scripter.IsFaulted());

        const std::string listing = Disassembler::Dump(script);
        EXPECT_NE(listing.find("  " + dump + "\n"), std::string::npos) << "no line\n  " << dump << "\nin\n"
                                                                       << listing;
    }
}

// A required parameter left out is an error naming it; the others take their defaults.
TEST(SnrCommandTable, RequiredParametersAndDefaultsFollowTheTable) {
    for (const StoryCommand::Info& command : StoryCommand::All()) {
        SCOPED_TRACE(command.name);
        Compiler compiler;
        std::vector<uint8_t> image;
        const bool built = compiler.Compile({{"table.scn", std::string(command.name) + "\n"}}, image);
        std::string expected;
        for (const StoryCommand::Field& field : command.fields) {
            if (field.required)
                expected +=
                    std::string("table.scn:1:1: error: ") + command.name + " needs " + field.name + "=\n";
        }
        EXPECT_EQ(compiler.FormatDiagnostics(), expected);
        EXPECT_EQ(built, expected.empty());
        if (!built) continue;
        Script script(image.data(), static_cast<uint32_t>(image.size()));
        TraceListener listener;
        Scripter scripter(&listener, &script, 0, 0);
        ASSERT_TRUE(scripter.Parse(1000));
        // Numbers left out read back as the table's default.
        const std::string& line = listener.GetLines().at(0);
        for (const StoryCommand::Field& field : command.fields) {
            if (field.kind != rinto::snr::FIELD_VALUE && field.kind != rinto::snr::FIELD_ID) continue;
            const std::string shown = std::string(" ") + field.name + "=" + std::to_string(field.extra);
            EXPECT_NE(line.find(shown), std::string::npos) << line << " lacks" << shown;
        }
    }
}

}  // namespace
}  // namespace rinto::tool::snr
