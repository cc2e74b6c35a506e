// The one table of the scenario's story commands. Everything that knows a command is expanded
// from it: the Scripter's records (Args…), its decoders (CMD_…) and dispatch entries, the
// Listener's operations, the field descriptors of StoryCommand (names, trace lines), and in
// tools/ the compiler's parameters, the disassembler's layouts and the trace listener. A new
// command or field is one line here.
//
// RINTO_STORY_COMMANDS(COMMAND, FIELD) expands COMMAND(NAME, opcode, fields) once per
// command, in the Listener's slot order, where `fields` is the expansion of
// FIELD(KIND, name, extra, use) for each record field, in record order. Because `fields` is
// already expanded when COMMAND sees it, COMMAND must use it directly rather than hand it to
// another macro (its commas would split the arguments).
//
// KIND is the operand encoding (see script/ScriptFormat.h for the operand coding):
//   VALUE     int   a number operand, resolved to its value
//   REG       int   a register reference, as its register number (raw + 32768)
//   BYTE      int   one raw byte, 0-255
//   FLAG      bool  one raw byte, true when not 0
//   ID        int   a u16 stored plus one, so 0 in the file is -1 (none)
//   STRING    ptr   a string of one-byte length
//   MESSAGE   ptr   a long string of two-byte length
//   PARAMS    int[8]  a `present` byte, then a value for each set bit (bit 0 first); others 0
//   COUNT     int   no bytes of its own: the number of entries of the LIST or ITEMS after it
//   LIST      int[extra]  a count byte, then that many values
//   ITEMS     ptr[extra]  a string holding NUL-terminated texts, ended by an empty one
//   WORDFLAG  bool  reads a u32 word: true when it is above 0xFFFFFF
//   WORDID    int   no bytes of its own: the low 24 bits of that word minus one
// `extra` is, for LIST and ITEMS, the capacity of the record's array; for the others the value
// the scenario compiler writes when the source leaves the parameter out. `use` is REQ when
// the source must give the parameter, OPT otherwise. Strings point into the scenario image.
//
// The capacities are constants of script/ScriptFormat.h, which includes this table (and
// generates the commands' OP_ codes from it); expand the table where that header is included.
#pragma once

// clang-format off
#define RINTO_STORY_COMMANDS(COMMAND, F)                                                           \
    COMMAND(EXIT, 0x00, F(FLAG, flag, 0, OPT) F(VALUE, value, 0, OPT))                             \
    COMMAND(SGET, 0x81, F(REG, reg, 0, REQ) F(VALUE, index, 0, OPT))                               \
    COMMAND(SSET, 0x82, F(VALUE, index, 0, OPT) F(VALUE, value, 0, OPT))                           \
    COMMAND(WAIT, 0x83, F(BYTE, kind, 0, OPT) F(VALUE, frames, 0, OPT))                            \
    COMMAND(MSGINIT, 0x85, F(VALUE, style, 0, OPT))                                                \
    COMMAND(MSGSET, 0x87, F(WORDFLAG, wait, 0, OPT) F(WORDID, readId, -1, OPT)                     \
                          F(MESSAGE, text, 0, REQ))                                                \
    COMMAND(MSGWAIT, 0x88, F(VALUE, signal, 0, OPT))                                               \
    COMMAND(MSGSIGNAL, 0x89, )                                                                     \
    COMMAND(MSGCLOSE, 0x8A, F(FLAG, wait, 0, OPT))                                                 \
    COMMAND(LOGSET, 0x8C, F(MESSAGE, text, 0, REQ))                                                \
    COMMAND(SELECT, 0x8D, F(ID, setId, -1, OPT) F(ID, recordIndex, -1, OPT) F(REG, reg, 0, REQ)    \
                          F(VALUE, mask, 0, OPT) F(STRING, prompt, 0, OPT) F(COUNT, count, 0, OPT) \
                          F(ITEMS, items, ::rinto::snr::kSelectItems, REQ))                        \
    COMMAND(WIPE, 0x8E, F(VALUE, kind, 0, OPT) F(VALUE, flags, 0, OPT) F(VALUE, frames, 0, OPT)    \
                        F(PARAMS, params, 0, OPT))                                                 \
    COMMAND(WIPEWAIT, 0x8F, )                                                                      \
    COMMAND(BGMPLAY, 0x90, F(VALUE, id, 0, REQ) F(VALUE, fade, 0, OPT) F(VALUE, once, 0, OPT)      \
                           F(VALUE, volume, 1000, OPT))                                            \
    COMMAND(BGMSTOP, 0x91, F(VALUE, fade, 0, OPT))                                                 \
    COMMAND(BGMVOL, 0x92, F(VALUE, volume, 0, REQ) F(VALUE, fade, 0, OPT))                         \
    COMMAND(BGMWAIT, 0x93, F(VALUE, mask, 0, OPT))                                                 \
    COMMAND(BGMSYNC, 0x94, F(VALUE, frame, 0, OPT))                                                \
    COMMAND(SEPLAY, 0x95, F(VALUE, channel, 0, OPT) F(VALUE, id, 0, REQ) F(VALUE, fade, 0, OPT)    \
                          F(VALUE, once, 0, OPT) F(VALUE, volume, 1000, OPT) F(VALUE, pan, 0, OPT) \
                          F(VALUE, param, 0, OPT))                                                 \
    COMMAND(SESTOP, 0x96, F(VALUE, channel, 0, OPT) F(VALUE, fade, 0, OPT))                        \
    COMMAND(SESTOPALL, 0x97, F(VALUE, fade, 0, OPT))                                               \
    COMMAND(SEVOL, 0x98, F(VALUE, channel, 0, OPT) F(VALUE, volume, 0, REQ) F(VALUE, fade, 0, OPT))\
    COMMAND(SEPAN, 0x99, F(VALUE, channel, 0, OPT) F(VALUE, pan, 0, OPT) F(VALUE, fade, 0, OPT))   \
    COMMAND(SEWAIT, 0x9A, F(VALUE, channel, 0, OPT) F(VALUE, mask, 0, OPT))                        \
    COMMAND(SEONCE, 0x9B, F(VALUE, id, 0, REQ) F(VALUE, volume, 1000, OPT) F(VALUE, pan, 0, OPT)   \
                          F(VALUE, param, 0, OPT) F(VALUE, mask, 0, OPT))                          \
    COMMAND(VOICEPLAY, 0x9C, F(STRING, name, 0, REQ) F(VALUE, volume, 1000, OPT)                   \
                             F(VALUE, flags, 0, OPT))                                              \
    COMMAND(VOICESTOP, 0x9D, )                                                                     \
    COMMAND(VOICEWAIT, 0x9E, F(VALUE, mask, 0, OPT))                                               \
    COMMAND(VOICESYNC, 0x9F, F(VALUE, frame, 0, OPT))                                              \
    COMMAND(SAVEINFO, 0xA0, F(VALUE, slot, 0, OPT) F(STRING, text, 0, OPT))                        \
    COMMAND(AUTOSAVE, 0xA1, )                                                                      \
    COMMAND(EVBEGIN, 0xA2, F(VALUE, event, 0, OPT))                                                \
    COMMAND(EVEND, 0xA3, )                                                                         \
    COMMAND(TIPS, 0xB0, F(VALUE, tips, 0, REQ))                                                    \
    COMMAND(LAYERINIT, 0xC0, F(VALUE, target, 0, OPT))                                             \
    COMMAND(LAYERLOAD, 0xC1, F(VALUE, target, 0, OPT) F(VALUE, type, 0, OPT)                       \
                             F(VALUE, flags, 0, OPT) F(PARAMS, params, 0, OPT))                    \
    COMMAND(LAYERUNLOAD, 0xC2, F(VALUE, target, 0, OPT) F(VALUE, fade, 0, OPT))                    \
    COMMAND(LAYERCTRL, 0xC3, F(VALUE, target, 0, OPT) F(VALUE, property, 0, OPT)                   \
                             F(PARAMS, params, 0, OPT))                                            \
    COMMAND(LAYERWAIT, 0xC4, F(VALUE, target, 0, OPT) F(COUNT, count, 0, OPT)                      \
                             F(LIST, properties, ::rinto::snr::kLayerWaitProperties, OPT))         \
    COMMAND(LAYERBACK, 0xC5, F(VALUE, target, 0, OPT))                                             \
    COMMAND(LAYERSWAP, 0xC6, F(VALUE, first, 0, OPT) F(VALUE, second, 0, OPT))                     \
    COMMAND(LAYERSELECT, 0xC7, F(VALUE, low, 0, OPT) F(VALUE, high, 0, OPT))                       \
    COMMAND(MOVIEWAIT, 0xC8, F(VALUE, target, 0, OPT) F(VALUE, kind, 0, OPT))                      \
    COMMAND(ANIMEWAIT, 0xC9, F(VALUE, target, 0, OPT))                                             \
    COMMAND(DEBUGOUT, 0xFF, F(STRING, format, 0, OPT) F(COUNT, count, 0, OPT)                      \
                            F(LIST, values, ::rinto::snr::kDebugOutValues, OPT))
// clang-format on

// A FIELD argument for expansions that only need the commands.
#define RINTO_STORY_NO_FIELDS(KIND, name, extra, use)
