#include <gtest/gtest.h>

#include <set>
#include <string>

#include "script/StoryCommand.h"

namespace rinto {
namespace {

// Opcodes that are story commands, from the format's own list of gaps: everything from 0x81
// up except 0x84, 0x86, 0x8B, 0xA4-0xAF, 0xB1-0xBF and 0xCA-0xFE, and EXIT at 0x00.
bool IsCommandOpcode(int opcode) {
    if (opcode == 0x00) return true;
    if (opcode < 0x81) return false;
    if (opcode == 0x84 || opcode == 0x86 || opcode == 0x8B) return false;
    if (opcode >= 0xA4 && opcode <= 0xAF) return false;
    if (opcode >= 0xB1 && opcode <= 0xBF) return false;
    return opcode < 0xCA || opcode > 0xFE;
}

TEST(StoryCommand, TableCoversExactlyTheCommandOpcodes) {
    std::set<std::string> names;
    for (int opcode = 0; opcode < 256; ++opcode) {
        SCOPED_TRACE(opcode);
        const StoryCommand::Info* info = StoryCommand::Find(opcode);
        ASSERT_EQ(info != nullptr, IsCommandOpcode(opcode));
        if (!info) continue;
        EXPECT_EQ(info->opcode, opcode);
        EXPECT_EQ(StoryCommand::Find(std::string(info->name)), info);
        EXPECT_TRUE(names.insert(info->name).second) << info->name << " twice";
    }
    EXPECT_EQ(names.size(), StoryCommand::All().size());
    EXPECT_EQ(StoryCommand::Find(std::string("wipe")), nullptr);
    EXPECT_EQ(StoryCommand::Find(-1), nullptr);
    EXPECT_EQ(StoryCommand::Find(256), nullptr);

    // The record types name the same entries.
    EXPECT_STREQ(StoryCommand::Of<Scripter::ArgsLAYERWAIT>::kName, "LAYERWAIT");
    EXPECT_EQ(StoryCommand::Find(StoryCommand::Of<Scripter::ArgsLAYERWAIT>::kOpcode)->name,
              std::string("LAYERWAIT"));
}

// The decoder reads a list's length into the COUNT before it, and MSGSET's id out of the word
// its flag read: an entry that breaks either order would decode garbage.
TEST(StoryCommand, FieldsThatShareBytesComeInOrder) {
    for (const StoryCommand::Info& info : StoryCommand::All()) {
        SCOPED_TRACE(info.name);
        for (size_t i = 0; i < info.fields.size(); ++i) {
            const snr::StoryFieldKind kind = info.fields[i].kind;
            const snr::StoryFieldKind before = i > 0 ? info.fields[i - 1].kind : snr::FIELD_VALUE;
            if (kind == snr::FIELD_LIST || kind == snr::FIELD_ITEMS) {
                EXPECT_EQ(before, snr::FIELD_COUNT) << info.fields[i].name;
                EXPECT_GT(info.fields[i].extra, 0) << info.fields[i].name;
            }
            if (kind == snr::FIELD_COUNT) {
                EXPECT_LT(i + 1, info.fields.size());
            }
            if (kind == snr::FIELD_WORDID) {
                EXPECT_EQ(before, snr::FIELD_WORDFLAG) << info.fields[i].name;
            }
        }
    }
}

TEST(StoryCommand, FormatQuotesStringsAndShowsTheUsedEntries) {
    Scripter::ArgsMSGSET message{true, 4, "\x82\xA0\"q\"\\\n\xB1"};  // あ "q" \ newline ｱ
    EXPECT_EQ(StoryCommand::Format(message), "MSGSET wait=true readId=4 text=\"あ\\\"q\\\"\\\\\\nｱ\"");

    Scripter::ArgsSELECT select{};
    select.reg = 3;
    select.prompt = nullptr;
    select.count = 2;
    select.items[0] = "a";
    select.items[1] = "b";
    EXPECT_EQ(StoryCommand::Format(select),
              "SELECT setId=0 recordIndex=0 reg=3 mask=0 prompt=\"\" count=2 items=[\"a\",\"b\"]");

    // A count past the array shows what the array holds, never more.
    Scripter::ArgsDEBUGOUT debug{"%d", 9, {1, 2, 3, 4}};
    EXPECT_EQ(StoryCommand::Format(debug), "DEBUGOUT format=\"%d\" count=9 values=[1,2,3,4]");
    debug.count = -1;
    EXPECT_EQ(StoryCommand::Format(debug), "DEBUGOUT format=\"%d\" count=-1 values=[]");

    std::string line = "> ";
    StoryCommand::Format(Scripter::ArgsEVEND{}, line);
    EXPECT_EQ(line, "> EVEND");
}

}  // namespace
}  // namespace rinto
