/*
 * Turns a compiled scenario image into readable text, or into a plain list of instruction offsets
 * and opcodes. Dump prints the header words, then the tables, then the code, while List walks the
 * code alone. Both rest on Decoder, which reads one instruction at an offset, writes it as text
 * and gives the offset of the next, so the code is swept in a straight line from the entry point
 * to CodeEnd without following jumps. A failed decode ends the sweep, since the start of the next
 * instruction is then unknown.
 */
#include "snr/Disassembler.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "base/SJIS.h"
#include "base/UTF.h"
#include "script/Script.h"
#include "script/ScriptFormat.h"
#include "script/StoryCommand.h"

namespace rinto::tool::snr {
namespace {

using namespace rinto::snr;

// Layouts of the machine's own instructions; the story commands' come from their table
// (StoryCommand). Kinds: B byte, V value, D destination, T jump target, L byte count plus
// values, Y byte count plus destinations, K u16 count plus values, X u16 count plus
// destinations, J u16 count plus targets, C CALC op byte, Q RPN ops.
struct Layout {
    uint8_t opcode;
    const char* name;
    const char* fields;  // "kind:name" separated by spaces
};

// Fields stand in byte order, because the decoder reads them one after another. An opcode found
// neither here nor among the story commands prints as a one-byte NOP and its operand bytes are
// then read as opcodes, so a new instruction needs its row here. The extra operand of CALC1 and
// CALC2 is not listed; DecodeInstruction adds it when the op byte asks for it.
const Layout kLayouts[] = {
    {OP_CALC1, "CALC1", "C:op D:dest"},
    {OP_CALC2, "CALC2", "C:op D:dest V:b"},
    {OP_RPNCALC, "RPNCALC", "D:dest Q:rpn"},
    {OP_FILLA, "FILLA", "V:value X:dests"},
    {OP_LDA, "LDA", "D:dest V:index K:values"},
    {OP_STA, "STA", "V:value V:index X:dests"},
    {OP_BRANCH, "BRANCH", "B:cond V:a V:b T:target"},
    {OP_JMP, "JMP", "T:target"},
    {OP_CALL, "CALL", "T:target"},
    {OP_RET, "RET", ""},
    {OP_JMPR, "JMPR", "V:index J:targets"},
    {OP_CALLR, "CALLR", "V:index J:targets"},
    {OP_RANDOM, "RANDOM", "D:dest V:a V:b"},
    {OP_PUSH, "PUSH", "L:values"},
    {OP_POP, "POP", "Y:dests"},
    {OP_CALLA, "CALLA", "T:target L:args"},
    {OP_RETA, "RETA", ""},
    {OP_FIND, "FIND", "D:dest V:value L:values"},
    {OP_TGET, "TGET", "D:dest V:table V:index"},
};

const Layout* FindLayout(int opcode) {
    for (const Layout& layout : kLayouts) {
        if (layout.opcode == opcode) return &layout;
    }
    return nullptr;
}

// Escapes after the conversion to UTF-8, not before: the second byte of a Shift_JIS character can
// equal a backslash, while in UTF-8 such a byte is always the character itself. A line break
// becomes \n, which keeps each instruction or table entry on one output line. Null, which Str
// returns for a string it cannot read, gives a marker without quotes.
std::string Quote(const char* sjis) {
    if (!sjis) return "<outside the file>";
    std::string out = "\"";
    for (char c : UTF::ToUTF8(SJIS::ToUTF16(sjis))) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// One 16-bit operand holds either a constant or a register. Values from kMinConstant up are
// constants and print as they are; lower ones are registers once kRegisterBias is added. Register
// numbers from kArgRegisterBase on are arguments and restart at 0, so kArgRegisterBase + 2 prints
// as a2.
std::string Operand(int v) {
    if (v >= kMinConstant) return std::to_string(v);
    const int r = v + kRegisterBias;
    if (r < kArgRegisterBase) return "r" + std::to_string(r);
    return "a" + std::to_string(r - kArgRegisterBase);
}

// Four digits are a minimum, not a fixed width: 0x12 gives 0x0012, but 0x12345 gives 0x12345.
// DumpCode has to allow for this when it searches for offsets in the text.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

// Decodes one instruction; false when it runs past the end of the code.
class Decoder {
public:
    // `end` is the first offset past the code. The script is kept by reference and must outlive
    // the decoder.
    Decoder(const Script& script, uint32_t end) : script_(script), end_(end) {}

    // Story commands are tried before kLayouts. `text` is replaced, but `targets` is only appended
    // to, so the caller decides when to clear it. On false, `text` may be incomplete and `next`
    // must not be used to go on. On true at least the opcode byte has been consumed, which is what
    // moves the callers' loops forward.
    bool Decode(uint32_t pc, std::string& text, uint32_t& next, std::vector<uint32_t>& targets) {
        pc_ = pc;
        ok_ = true;
        const int opcode = U8();
        if (const StoryCommand::Info* command = StoryCommand::Find(opcode)) {
            DecodeCommand(*command, text);
        } else if (const Layout* layout = FindLayout(opcode)) {
            DecodeInstruction(*layout, text, targets);
        } else {
            text = "NOP " + Hex(static_cast<uint32_t>(opcode));
        }
        next = pc_;
        return ok_;
    }

private:
    // Fields as the bytes hold them: operands as written (r5, a0), flags and bytes as numbers;
    // a COUNT is left out, since its list shows its length.
    void DecodeCommand(const StoryCommand::Info& command, std::string& text) {
        text = command.name;
        // Shared by WORDFLAG and WORDID, which are two parts of one 32-bit word. WORDFLAG does the
        // reading, so it has to come before WORDID in the record.
        uint32_t word = 0;
        for (const StoryCommand::Field& field : command.fields) {
            // After a failed read the other fields would print as zeros that are not in the code.
            if (!ok_) break;
            // No byte is consumed here: LIST and ITEMS read their own length byte.
            if (field.kind == FIELD_COUNT) continue;
            std::string value;
            switch (field.kind) {
                case FIELD_VALUE:
                case FIELD_REG:
                    value = Operand(S16());
                    break;
                case FIELD_BYTE:
                case FIELD_FLAG:
                    value = std::to_string(U8());
                    break;
                case FIELD_ID:
                    // Ids are stored one higher than they print, so a stored 0 shows as -1.
                    value = std::to_string(U16() - 1);
                    break;
                case FIELD_STRING:
                    value = Quote(Str(false));
                    break;
                case FIELD_MESSAGE:
                    value = Quote(Str(true));
                    break;
                case FIELD_PARAMS:
                    value = Params();
                    break;
                case FIELD_LIST:
                    value = Operands(U8());
                    break;
                case FIELD_ITEMS:
                    value = Items();
                    break;
                case FIELD_WORDFLAG:
                    word = U32();
                    // Any bit in the top byte counts as true: 0x01000005 gives true here and, from
                    // its low 24 bits less one, the id 4 below.
                    value = word > 0xFFFFFF ? "true" : "false";
                    break;
                case FIELD_WORDID:
                    value = std::to_string(static_cast<int>(word & 0xFFFFFF) - 1);
                    break;
                case FIELD_COUNT:
                    break;
            }
            text += std::string(" ") + field.name + "=" + value;
        }
    }

    // Walks the layout string and the code side by side. For "D:dest V:b", f[0] is the kind D, f +
    // 2 skips the colon, the name runs to the space, and f then moves to the V. The kind decides
    // how many bytes are read; the name is mostly just printed, but "b" also marks where CALC2's
    // extra operand comes.
    void DecodeInstruction(const Layout& layout, std::string& text, std::vector<uint32_t>& targets) {
        text = layout.name;
        int op = 0;
        for (const char* f = layout.fields; *f && ok_;) {
            const char kind = f[0];
            const char* nameStart = f + 2;
            const char* nameEnd = nameStart;
            while (*nameEnd && *nameEnd != ' ') ++nameEnd;
            const std::string name(nameStart, nameEnd);
            f = *nameEnd ? nameEnd + 1 : nameEnd;
            std::string value;
            switch (kind) {
                case 'B':
                    value = std::to_string(U8());
                    break;
                case 'C':
                    op = U8();
                    // Bit 0x80 says that one more operand follows the listed fields, and the low
                    // seven bits are the operation: 0x83 prints as 3|0x80. `op` is kept for the
                    // checks after the switch.
                    value = std::to_string(op & 0x7F) + (op & 0x80 ? "|0x80" : "");
                    break;
                case 'V':
                case 'D':
                    value = Operand(S16());
                    break;
                case 'T':
                    value = Target(U32(), targets);
                    break;
                case 'L':
                case 'Y':
                    value = Operands(U8());
                    break;
                case 'K':
                case 'X':
                    value = Operands(U16());
                    break;
                case 'J':
                    value = Targets(U16(), targets);
                    break;
                case 'Q':
                    value = Rpn();
                    break;
                default:
                    break;
            }
            text += " " + name + "=" + value;
            // The optional operands of CALC1 and CALC2.
            if (kind == 'D' && layout.opcode == OP_CALC1 && (op & 0x80)) text += " src=" + Operand(S16());
            if (name == "b" && layout.opcode == OP_CALC2 && (op & 0x80)) text += " c=" + Operand(S16());
        }
    }

    // Records the raw offset as well as printing it, since DumpCode needs the number to place
    // labels and the "@" form to find the text it replaces.
    std::string Target(uint32_t target, std::vector<uint32_t>& targets) {
        targets.push_back(target);
        return "@" + Hex(target);
    }

    std::string Targets(int count, std::vector<uint32_t>& targets) {
        std::string value = "[";
        // Testing ok_ ends the loop at the first failed read, so a count larger than the remaining
        // code does not produce a long run of zeros.
        for (int i = 0; i < count && ok_; ++i) value += (i ? "," : "") + Target(U32(), targets);
        return value + "]";
    }

    std::string Operands(int count) {
        std::string value = "[";
        for (int i = 0; i < count && ok_; ++i) value += (i ? "," : "") + Operand(S16());
        return value + "]";
    }

    // The leading byte has one bit per slot, lowest first, and only slots whose bit is set have an
    // operand in the code. With the byte at 2, slot 0 prints 0 without reading anything and slot 1
    // reads two bytes.
    std::string Params() {
        const int present = U8();
        std::string value = "[";
        for (int i = 0; i < kCommandParams; ++i) {
            if (i) value += ",";
            value += (present >> i) & 1 ? Operand(S16()) : "0";
        }
        return value + "]";
    }

    // A length byte, then strings that each end in a zero byte. A length of 6 over ab, zero, cd,
    // zero gives ["ab","cd"]: p goes from 0 to 3 and then to 6, which is the end.
    std::string Items() {
        const uint32_t length = static_cast<uint32_t>(U8());
        std::string value = "[";
        // The whole block is checked at once because the loop below reads through a raw pointer
        // and not through Need.
        if (!ok_ || pc_ + length > end_) {
            ok_ = false;
            return value;
        }
        const char* p = reinterpret_cast<const char*>(script_.GetData() + pc_);
        const char* stop = p + length;
        bool first = true;
        // An empty string also ends the list, even before the length is used up.
        while (p < stop && *p) {
            value += (first ? "" : ",") + Quote(p);
            first = false;
            while (p < stop && *p) ++p;
            ++p;
        }
        // Moves by the stated length, not by where the loop stopped, so the next field is found
        // even if the list ended early.
        pc_ += length;
        return value + "]";
    }

    // The expression has no count; it runs until an op of RPN_END or above, which is consumed but
    // not printed. Only RPN_PUSH carries an operand, and the other ops print as their number.
    std::string Rpn() {
        std::string value = "[";
        bool first = true;
        for (;;) {
            const int rpn = U8();
            if (!ok_ || rpn >= RPN_END) break;
            value += first ? "" : " ";
            first = false;
            value += rpn == RPN_PUSH ? Operand(S16()) : "op" + std::to_string(rpn);
        }
        return value + "]";
    }

    // The sum is made in 64 bits so that an offset near the top of the range cannot wrap and pass.
    // Once ok_ is false it stays false for the rest of the instruction, even for reads that would
    // fit, so later reads return 0 and do not move pc_.
    bool Need(uint32_t n) {
        if (static_cast<uint64_t>(pc_) + n > end_) ok_ = false;
        return ok_;
    }
    int U8() {
        if (!Need(1)) return 0;
        return script_.GetData()[pc_++];
    }
    int S16() {
        if (!Need(2)) return 0;
        const int v = script_.GetInt16(pc_);
        pc_ += 2;
        return v;
    }
    // The cast undoes the sign: bytes FF FF give 65535, not -1. Counts and ids need this.
    int U16() { return static_cast<uint16_t>(S16()); }
    uint32_t U32() {
        if (!Need(4)) return 0;
        const uint32_t v = static_cast<uint32_t>(script_.GetInt32(pc_));
        pc_ += 4;
        return v;
    }
    // Works on a copy of the position, so pc_ moves only when the string was found and ends within
    // the code. `longForm` picks the reader for message texts.
    const char* Str(bool longForm) {
        uint32_t at = pc_;
        const char* text = longForm ? script_.ReadLongStringPtr(at) : script_.ReadStringPtr(at);
        if (!text || at > end_) {
            ok_ = false;
            return nullptr;
        }
        pc_ = at;
        return text;
    }

    const Script& script_;
    uint32_t end_;
    uint32_t pc_ = 0;
    // Cleared by the first read that fails, and set again only at the start of Decode.
    bool ok_ = true;
};

void Line(std::string& out, const std::string& text) {
    out += text;
    out += '\n';
}

// Where the code ends: where the first table after the entry point begins.
uint32_t CodeEnd(const Script& script) {
    const uint32_t size = script.GetSize();
    const uint32_t entry = script.GetEntryPoint();
    // Starting from the file size leaves that as the answer when no table lies after the entry
    // point, or when the file is too short to hold a header.
    uint32_t codeEnd = size;
    for (uint32_t offset = kMaskTableOffset; offset <= kNovelTableOffset && size >= kHeaderBytes;
         offset += 4) {
        const uint32_t table = static_cast<uint32_t>(script.GetInt32(offset));
        // Tables before the entry point do not bound the code. With the entry at 0x40 and tables
        // at 0x20, 0x900 and 0x700, the code ends at 0x700.
        if (table > entry && table < codeEnd) codeEnd = table;
    }
    return codeEnd;
}

// The header words; returns where the code ends.
uint32_t DumpHeader(const Script& script, std::string& out) {
    const uint32_t size = script.GetSize();
    Line(out, "size " + std::to_string(size) + " bytes");
    // A file shorter than the header still gets its size and entry lines, but none of its header
    // words are read.
    if (size >= kHeaderBytes) {
        const uint32_t magic = static_cast<uint32_t>(script.GetInt32(0));
        Line(out, "magic " + Hex(magic) + (magic == kMagic ? " (rinto scenario)" : "") + ", version " +
                      std::to_string(script.GetInt32(4)));
    }
    Line(out, "entry " + Hex(script.GetEntryPoint()));
    // One name per header word from kMaskTableOffset to kNovelTableOffset, in that order. The loop
    // below indexes by (offset - kMaskTableOffset) / 4, so a new table word needs its name at the
    // same place here.
    static const char* const kTableNames[] = {"masks",      "pictures", "bustups",     "music",
                                              "sounds",     "movies",   "voice masks", "gallery",
                                              "music room", "words",    "chapters"};
    for (uint32_t offset = kMaskTableOffset; offset <= kNovelTableOffset && size >= kHeaderBytes;
         offset += 4) {
        const uint32_t table = static_cast<uint32_t>(script.GetInt32(offset));
        Line(out, std::string(kTableNames[(offset - kMaskTableOffset) / 4]) + " at " + Hex(table));
    }
    return CodeEnd(script);
}

// Each section prints its count, then one line per entry starting with its index from 0.
// References such as link, music and picture print as plain numbers and are not resolved to names.
void DumpTables(const Script& script, std::string& out) {
    Line(out, "\nmasks " + std::to_string(script.GetMaskCount()));
    for (int i = 0; i < script.GetMaskCount(); ++i)
        Line(out, "  " + std::to_string(i) + " " + Quote(script.GetMaskInfo(i)->name));
    Line(out, "pictures " + std::to_string(script.GetPictureCount()));
    for (int i = 0; i < script.GetPictureCount(); ++i) {
        const PictureInfo* p = script.GetPictureInfo(i);
        Line(out,
             "  " + std::to_string(i) + " " + Quote(p->name) + " link=" + std::to_string(p->linkedPicture));
    }
    Line(out, "bustups " + std::to_string(script.GetBustupCount()));
    for (int i = 0; i < script.GetBustupCount(); ++i) {
        const BustupInfo* b = script.GetBustupInfo(i);
        Line(out, "  " + std::to_string(i) + " " + Quote(b->name) + " " + Quote(b->secondName) +
                      " number=" + std::to_string(b->number));
    }
    Line(out, "music " + std::to_string(script.GetMusicCount()));
    for (int i = 0; i < script.GetMusicCount(); ++i) {
        const MusicInfo* m = script.GetMusicInfo(i);
        Line(out, "  " + std::to_string(i) + " " + Quote(m->name) + " " + Quote(m->secondName) +
                      " number=" + std::to_string(m->number));
    }
    Line(out, "sounds " + std::to_string(script.GetSoundCount()));
    for (int i = 0; i < script.GetSoundCount(); ++i)
        Line(out, "  " + std::to_string(i) + " " + Quote(script.GetSoundInfo(i)->name));
    Line(out, "movies " + std::to_string(script.GetMovieCount()));
    for (int i = 0; i < script.GetMovieCount(); ++i) {
        const MovieInfo* m = script.GetMovieInfo(i);
        Line(out, "  " + std::to_string(i) + " " + Quote(m->name) + " music=" + std::to_string(m->music) +
                      " picture=" + std::to_string(m->picture));
    }
    Line(out, "voice masks " + std::to_string(script.GetVoiceCharCount()));
    for (int i = 0; i < script.GetVoiceCharCount(); ++i) {
        const VoiceChar* v = script.GetVoiceChar(i);
        Line(out, "  " + std::to_string(i) + " " + Quote(v->pattern) + " mask=" + std::to_string(v->mask));
    }
    Line(out, "gallery " + std::to_string(script.GetPictureTableCount()));
    for (int i = 0; i < script.GetPictureTableCount(); ++i) {
        const PictureTable* g = script.GetPictureTable(i);
        std::string pictures;
        // The comma goes before each number but the first, so an entry without pictures prints [].
        for (int k = 0; k < g->count; ++k) pictures += (k ? "," : "") + std::to_string(g->pictures[k]);
        Line(out, "  " + std::to_string(i) + " id=" + std::to_string(g->id) + " " + Quote(g->name) + " [" +
                      pictures + "]");
    }
    Line(out, "music room " + std::to_string(script.GetMusicTableCount()));
    for (int i = 0; i < script.GetMusicTableCount(); ++i) {
        const MusicTable* m = script.GetMusicTable(i);
        Line(out, "  " + std::to_string(i) + " music=" + std::to_string(m->music) +
                      " image=" + std::to_string(m->titleImage) + " extra=" + std::to_string(m->extra));
    }
    Line(out, "words " + std::to_string(script.GetWordCount()));
    for (int i = 0; i < script.GetWordCount(); ++i) {
        const WordInfo* w = script.GetWordInfo(i);
        Line(out, "  " + std::to_string(i) + " " + Quote(w->label) + " " + Quote(w->title) + " " +
                      Quote(w->description));
    }
    Line(out, "chapters " + std::to_string(script.GetNovelCount()));
    for (int i = 0; i < script.GetNovelCount(); ++i) {
        const NovelInfo* n = script.GetNovelInfo(i);
        Line(out, "  " + std::to_string(i) + " id=" + std::to_string(n->id) + " " + Quote(n->name) +
                      " pages=" + std::to_string(n->pages.size()));
        // Pages are indented deeper than the chapter line they belong to.
        for (const char* page : n->pages) Line(out, "    " + Quote(page));
    }
}

// Two sweeps: the first finds the targets, the second prints with labels.
void DumpCode(const Script& script, uint32_t codeEnd, std::string& out) {
    const uint32_t entry = script.GetEntryPoint();
    Decoder decoder(script, codeEnd);
    std::set<uint32_t> targets;
    // The entry point gets its label even if nothing jumps to it.
    targets.insert(entry);
    std::vector<uint32_t> found;
    std::string text;
    for (uint32_t pc = entry, next = 0; pc < codeEnd; pc = next) {
        // `found` is not cleared in this sweep, so it gathers the targets of the whole code.
        // Targets met before a failure are still used.
        if (!decoder.Decode(pc, text, next, found)) break;
    }
    targets.insert(found.begin(), found.end());
    Line(out, "\ncode " + Hex(entry) + "-" + Hex(codeEnd));
    for (uint32_t pc = entry, next = 0; pc < codeEnd; pc = next) {
        // A label line appears only where an instruction starts. substr(2) drops the "0x", so
        // offset 0x0120 becomes L0120.
        if (targets.count(pc)) Line(out, (pc == entry ? "entry:" : "L" + Hex(pc).substr(2) + ":"));
        found.clear();
        if (!decoder.Decode(pc, text, next, found)) {
            Line(out, "  " + Hex(pc) + "  <instruction runs past the end of the code>");
            break;
        }
        // Targets print as labels.
        for (uint32_t target : found) {
            const std::string from = "@" + Hex(target);
            const std::string to = target == entry ? "entry" : "L" + Hex(target).substr(2);
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
                const size_t after = at + from.size();
                // A longer offset can begin with the same digits: @0x1234 is also found inside
                // @0x12345, and replacing it there would leave a wrong label with a stray 5.
                if (after < text.size() && std::isxdigit(static_cast<unsigned char>(text[after]))) continue;
                text.replace(at, from.size(), to);
            }
        }
        Line(out, "  " + Hex(pc) + "  " + text);
    }
}

}  // namespace

// Uses the same decoder as Dump, so both agree on where instructions start. An instruction that
// runs past the end stops the walk and is left out; the caller gets those before it and no other
// sign of the failure.
std::vector<Disassembler::Instruction> Disassembler::List(const Script& script) {
    const uint32_t codeEnd = CodeEnd(script);
    Decoder decoder(script, codeEnd);
    std::vector<Instruction> list;
    std::vector<uint32_t> targets;
    std::string text;
    for (uint32_t pc = script.GetEntryPoint(), next = 0; pc < codeEnd; pc = next) {
        if (!decoder.Decode(pc, text, next, targets)) break;
        list.push_back({pc, script.GetData()[pc]});
        // The targets are not needed here, and Decode would otherwise let the vector grow over the
        // whole code.
        targets.clear();
    }
    return list;
}

// The header comes first because it also yields the code end that DumpCode needs.
std::string Disassembler::Dump(const Script& script) {
    std::string out;
    const uint32_t codeEnd = DumpHeader(script, out);
    DumpTables(script, out);
    DumpCode(script, codeEnd, out);
    return out;
}

}  // namespace rinto::tool::snr
