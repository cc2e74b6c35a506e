// Layout of the compiled scenario "/main.snr", shared by the runtime's reader and the
// scenario compiler and inspector in tools/. All integers are little-endian.
#pragma once

#include <cstdint>

#include "script/StoryCommands.h"

namespace rinto::snr {

// The header is 20 words; the first 8 are not interpreted by the runtime. The compiler
// writes the magic and the format version into words 0 and 1 so the inspector can tell a
// scenario from other data.
constexpr uint32_t kHeaderWords = 20;
constexpr uint32_t kHeaderBytes = kHeaderWords * 4;
constexpr uint32_t kMagic = 0x3152534E;  // "NSR1" read as a little-endian word
constexpr uint32_t kVersion = 1;

constexpr uint32_t kEntryPointOffset = 0x20;
constexpr uint32_t kMaskTableOffset = 0x24;
constexpr uint32_t kPictureTableOffset = 0x28;
constexpr uint32_t kBustupTableOffset = 0x2C;
constexpr uint32_t kMusicTableOffset = 0x30;
constexpr uint32_t kSoundTableOffset = 0x34;
constexpr uint32_t kMovieTableOffset = 0x38;
constexpr uint32_t kVoiceMaskTableOffset = 0x3C;
constexpr uint32_t kGalleryTableOffset = 0x40;
constexpr uint32_t kMusicRoomTableOffset = 0x44;
constexpr uint32_t kWordTableOffset = 0x48;
constexpr uint32_t kNovelTableOffset = 0x4C;

constexpr uint32_t kNovelChapters = 8;
constexpr uint32_t kGalleryPictures = 33;

// Register file limits.
constexpr int kGlobalRegisters = 2048;
constexpr int kCallDepth = 64;
constexpr int kArgSlots = 256;
constexpr int kRpnStack = 32;

// Operand coding: a 16-bit word v >= kMinConstant is a constant; below it the register
// reference r = v + 32768, globals below kArgRegisterBase, arguments from it.
constexpr int kMinConstant = -16384;
constexpr int kRegisterBias = 32768;
constexpr int kArgRegisterBase = 8192;

// Record limits of the story commands.
constexpr int kSelectItems = 12;
constexpr int kLayerWaitProperties = 32;
constexpr int kDebugOutValues = 4;
constexpr int kCommandParams = 8;

// The operand encodings of story-command fields (script/StoryCommands.h explains each).
enum StoryFieldKind : uint8_t {
    FIELD_VALUE,
    FIELD_REG,
    FIELD_BYTE,
    FIELD_FLAG,
    FIELD_ID,
    FIELD_STRING,
    FIELD_MESSAGE,
    FIELD_PARAMS,
    FIELD_COUNT,
    FIELD_LIST,
    FIELD_ITEMS,
    FIELD_WORDFLAG,
    FIELD_WORDID,
};

// TGET's only table: the bust-up numbers.
constexpr int kTableBustupNumber = 9;

enum Opcode : uint8_t {
    OP_CALC1 = 0x40,
    OP_CALC2 = 0x41,
    OP_RPNCALC = 0x42,
    OP_FILLA = 0x43,
    OP_LDA = 0x44,
    OP_STA = 0x45,
    OP_BRANCH = 0x46,
    OP_JMP = 0x47,
    OP_CALL = 0x48,
    OP_RET = 0x49,
    OP_JMPR = 0x4A,
    OP_CALLR = 0x4B,
    OP_RANDOM = 0x4C,
    OP_PUSH = 0x4D,
    OP_POP = 0x4E,
    OP_CALLA = 0x4F,
    OP_RETA = 0x50,
    OP_FIND = 0x51,
    OP_TGET = 0x52,

// The story commands, EXIT among them.
#define RINTO_OPCODE(NAME, opcode, fields) OP_##NAME = opcode,
    RINTO_STORY_COMMANDS(RINTO_OPCODE, RINTO_STORY_NO_FIELDS)
#undef RINTO_OPCODE
};

// CALC1 ops (op & 0x7F); bit 7 of the op byte means an explicit source operand follows.
enum Calc1Op : uint8_t {
    CALC1_ZERO = 0,
    CALC1_NOT = 1,
    CALC1_NEG = 2,
    CALC1_ABS = 3,
    CALC1_SIN = 4,
    CALC1_COS = 5,
    CALC1_TAN = 6,
    CALC1_ASIN = 7,
    CALC1_ACOS = 8,
    CALC1_ATAN = 9,
    CALC1_BITCOUNT = 10,
    CALC1_CTZ = 11,
};

// CALC2 ops (op & 0x7F); bit 7 means two source operands follow the destination.
enum Calc2Op : uint8_t {
    CALC2_MOV = 0,
    CALC2_REF = 1,
    CALC2_ADD = 2,
    CALC2_SUB = 3,
    CALC2_MUL = 4,
    CALC2_DIV = 5,
    CALC2_MOD = 6,
    CALC2_AND = 7,
    CALC2_OR = 8,
    CALC2_XOR = 9,
    CALC2_SHL = 10,
    CALC2_SHR = 11,
    CALC2_FMUL = 12,
    CALC2_FDIV = 13,
    CALC2_ATAN2 = 14,
    CALC2_SETBIT = 15,
    CALC2_CLEARBIT = 16,
};

enum RpnOp : uint8_t {
    RPN_PUSH = 0,
    RPN_ADD = 1,
    RPN_SUB = 2,
    RPN_MUL = 3,
    RPN_DIV = 4,
    RPN_MOD = 5,
    RPN_SHL = 6,
    RPN_SHR = 7,
    RPN_AND = 8,
    RPN_OR = 9,
    RPN_XOR = 10,
    RPN_NEG = 11,
    RPN_NOT = 12,
    RPN_ABS = 13,
    RPN_EQ = 14,
    RPN_NE = 15,
    RPN_GE = 16,
    RPN_GT = 17,
    RPN_LE = 18,
    RPN_LT = 19,
    RPN_LNOT = 20,
    RPN_BOOL = 21,
    RPN_LAND = 22,
    RPN_LOR = 23,
    RPN_SELECT = 24,
    RPN_FMUL = 25,
    RPN_FDIV = 26,
    RPN_SIN = 27,
    RPN_COS = 28,
    RPN_TAN = 29,
    RPN_END = 0x80,  // any byte >= 0x80 ends the expression
};

// BRANCH conditions (cond & 0x7F); bit 7 inverts the test.
enum BranchCond : uint8_t {
    COND_EQ = 0,
    COND_NE = 1,
    COND_GE = 2,
    COND_GT = 3,
    COND_LE = 4,
    COND_LT = 5,
    COND_AND = 6,
    COND_BIT = 7,
    COND_INVERT = 0x80,
};

}  // namespace rinto::snr
