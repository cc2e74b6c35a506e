/*
 * Turns the statements, table declarations and story commands of a scenario into script bytecode,
 * written through writer_ as each one is handed in. Jump and call targets are label numbers from
 * labels_, which can be used before they are placed, so code may refer forward. expr_ folds
 * constants and computes operands, emitting code of its own where needed, which is why operands
 * are worked out before an instruction's opcode is written. Mistakes go to diagnostics_, and many
 * methods carry on after one so that later errors are still found. Finish has to come last:
 * labels, argument counts and automatic read flags can be settled only when the whole program is
 * known.
 */
#include "snr/CodeGen.h"

#include <algorithm>
#include <memory>

#include "script/ScriptFormat.h"
#include "snr/CommandTable.h"
#include "snr/Operators.h"

namespace rinto::tool::snr {

using namespace rinto::snr;

// labels_ and expr_ are built on the same writer_, so jumps, expression code and statements land
// in one stream. Members are initialised in the order the class declares them, not in the order of
// this list.
CodeGen::CodeGen(Diagnostics& diagnostics)
    : diagnostics_(diagnostics), labels_(writer_), expr_(writer_, labels_, symbols_, diagnostics) {}

// ---------------------------------------------------------------------------------------
// Names and declarations

bool CodeGen::IsDeclared(const std::string& name) const {
    // A subroutine counts as declared from its first call on, because Call creates its entry in
    // subs_ before any definition is seen.
    return symbols_.Find(name) || subs_.count(name) || symbols_.FindArg(name) >= 0;
}

// The common gate for constants, variables and named table entries. It reports the clash itself,
// so a caller that gets false just leaves the name undefined.
bool CodeGen::CheckNewName(const std::string& name, const SourcePos& pos) {
    if (Lexer::IsKeyword(name) || CommandTable::Find(name) || Operators::FindFunction(name)) {
        diagnostics_.Error(pos, "'" + name + "' is reserved and cannot be declared");
        return false;
    }
    // A symbol whose position has no line (0) is reported without the "at line" part.
    if (const Symbol* symbol = symbols_.Find(name)) {
        diagnostics_.Error(pos,
                           "'" + name + "' is already declared" +
                               (symbol->pos.line > 0 ? " at line " + std::to_string(symbol->pos.line) : ""));
        return false;
    }
    // A name that has so far only been called has an entry with defined still false and passes.
    // Testing count first keeps subs_[name] from creating an entry for every name checked.
    if (subs_.count(name) && subs_[name].defined) {
        diagnostics_.Error(pos, "'" + name + "' is already a subroutine");
        return false;
    }
    return true;
}

// The value is folded before the name is checked, so a value that is not constant is reported
// first and ends the declaration. The result tells whether the value folded, not whether the name
// was accepted.
bool CodeGen::DefineConst(const std::string& name, const SourcePos& pos, ExprPtr value) {
    int64_t folded = 0;
    if (!expr_.ConstValue(std::move(value), folded, "a constant's value")) return false;
    if (CheckNewName(name, pos))
        symbols_.Define(name, {SymbolKind::CONST, static_cast<int>(folded), "", pos});
    return true;
}

// Returns the variable's register, or -1 after an error. A null fixedRegister asks for the next
// free one.
int CodeGen::DeclareVar(const std::string& name, const SourcePos& pos, const int64_t* fixedRegister) {
    int reg = -1;
    if (fixedRegister) {
        const int64_t value = *fixedRegister;
        // Declared variables live in registers 1 to kFirstTemp - 1. Register 0 and those from
        // kFirstTemp up are refused here, and the automatic choice below stops at the same upper
        // bound.
        if (value < 1 || value >= kFirstTemp) {
            diagnostics_.Error(
                pos, "register " + std::to_string(value) + " is outside 1-" + std::to_string(kFirstTemp - 1));
            return -1;
        }
        reg = static_cast<int>(value);
        if (symbols_.IsRegisterUsed(reg)) {
            diagnostics_.Error(pos,
                               "register " + std::to_string(reg) + " is already used by another variable");
            return -1;
        }
    } else {
        reg = symbols_.NextFreeRegister();
        if (reg >= kFirstTemp) {
            diagnostics_.Error(pos, "no register left for '" + name + "'");
            return -1;
        }
    }
    // The name is checked before the register is marked as used, so a refused declaration does not
    // use one up.
    if (!CheckNewName(name, pos)) return -1;
    symbols_.UseRegister(reg);
    symbols_.Define(name, {SymbolKind::VAR, reg, "", pos});
    return reg;
}

// An initial value is an assignment where the declaration stands.
void CodeGen::InitVar(int reg, Expr& value, const SourcePos& pos) {
    // The assignment is ordinary code, so it runs again whenever control passes the declaration,
    // for example in a loop body.
    expr_.Assign(GlobalRef(reg), value, pos);
}

// Only reports and returns nothing. A second definition of the same subroutine is not looked for
// here, since BeginSub finds it and can name the earlier line.
void CodeGen::CheckSubName(const std::string& name, const SourcePos& pos) {
    if (symbols_.Find(name) || Lexer::IsKeyword(name) || CommandTable::Find(name) ||
        Operators::FindFunction(name)) {
        diagnostics_.Error(pos, "'" + name + "' is already declared or reserved");
    }
}

// The body is placed where it is declared; the code around it jumps over it.
void CodeGen::BeginSub(const std::string& name, const SourcePos& pos,
                       const std::vector<std::string>& params) {
    // The limit comes from the call side, where CALLA stores its argument count in one byte.
    if (params.size() > 255) diagnostics_.Error(pos, "a subroutine takes at most 255 arguments");
    // An earlier call may already have made this entry, with a label and a list of call sites. The
    // reference keeps both, so only what the definition knows is filled in.
    Sub& sub = subs_[name];
    if (sub.defined) {
        diagnostics_.Error(
            pos, "subroutine '" + name + "' is already defined at line " + std::to_string(sub.declared.line));
    }
    // A label given out by an earlier call must be kept, or that call would jump to a place that
    // is never defined.
    if (sub.label < 0) sub.label = labels_.New();
    sub.defined = true;
    sub.params = static_cast<int>(params.size());
    sub.declared = pos;

    // The frame keeps what EndSub has to restore: the label behind the body, which return form to
    // use, whether a subroutine was already open, and the surrounding loops.
    SubFrame frame{labels_.New(), !params.empty(), inSub_, {}};
    labels_.EmitJump(frame.skip);
    labels_.Place(sub.label);
    inSub_ = true;
    currentSub_ = name;
    inSubWithArgs_ = !params.empty();
    symbols_.SetArgs(&params);
    // Leaves loops_ empty for the body, so a break or continue inside it cannot jump to a loop
    // that surrounds the declaration.
    frame.outerLoops.swap(loops_);
    subFrames_.push_back(std::move(frame));
}

// Pairs with BeginSub: it takes the top frame without testing for one, so it must not be called
// without an open subroutine.
void CodeGen::EndSub() {
    SubFrame frame = std::move(subFrames_.back());
    subFrames_.pop_back();
    // Written even when the body already ends in a return, so control cannot run on into the code
    // behind it. The form follows the parameter list: RETA with parameters, RET without.
    writer_.Emit8(frame.withArgs ? OP_RETA : OP_RET);
    loops_.swap(frame.outerLoops);
    symbols_.SetArgs(nullptr);
    currentSub_.clear();
    inSub_ = frame.wasInSub;
    inSubWithArgs_ = false;
    // Placed after the closing return, so the jump that BeginSub wrote lands on the first
    // instruction behind the body.
    labels_.Place(frame.skip);
}

// ---------------------------------------------------------------------------------------
// Tables: NAME "file" ... with named options; see docs/scenario.md.

const CodeGen::TableKind* CodeGen::FindTableKind(const std::string& word) {
    // The flag tells whether an entry of this kind carries a name of its own, and the pointer is
    // the method that reads its strings and options. Where several words share a method, it tells
    // them apart by entry.word.
    static const TableKind kKinds[] = {
        {"mask", true, &CodeGen::AddFileEntry},
        {"picture", true, &CodeGen::AddPictureEntry},
        {"bustup", true, &CodeGen::AddNumberedEntry},
        {"music", true, &CodeGen::AddNumberedEntry},
        {"se", true, &CodeGen::AddFileEntry},
        {"movie", true, &CodeGen::AddMovieEntry},
        {"voicemask", false, &CodeGen::AddVoiceMaskEntry},
        {"gallery", false, &CodeGen::AddListEntry},
        {"musicroom", false, &CodeGen::AddMusicRoomEntry},
        {"word", true, &CodeGen::AddWordEntry},
        {"chapter", false, &CodeGen::AddListEntry},
    };
    for (const TableKind& kind : kKinds) {
        if (word == kind.word) return &kind;
    }
    return nullptr;
}

// A missing string yields an empty one, with an error only when it is required. The text in what
// is used for that error alone, so optional strings can pass an empty one.
std::string CodeGen::TableString(TableDeclaration& entry, size_t i, bool required, const char* what) {
    if (i < entry.strings.size()) return expr_.EncodeString(*entry.strings[i], false, 254);
    if (required) diagnostics_.Error(entry.pos, entry.word + " needs " + what);
    return std::string();
}

// Takes the option out of entry.options, so that whatever is left afterwards can be reported as
// unknown by AddTableEntry. The key stays in optionPos, which is how later checks can still tell
// that the option was written.
int64_t CodeGen::TableOption(TableDeclaration& entry, const char* key, int64_t fallback) {
    auto it = entry.options.find(key);
    if (it == entry.options.end()) return fallback;
    int64_t value = fallback;
    expr_.ConstValue(std::move(it->second), value, key);
    entry.options.erase(it);
    return value;
}

// count is the number of strings the kind can use, and the error points at the first one beyond
// it.
void CodeGen::CheckTableStrings(const TableDeclaration& entry, size_t count) {
    if (entry.strings.size() > count)
        diagnostics_.Error(entry.strings[count]->pos, "too many strings for " + entry.word);
}

// Both bounds are allowed values. The check only reports, and the caller goes on to write the
// entry.
void CodeGen::CheckTableRange(const TableDeclaration& entry, int64_t value, int64_t lo, int64_t hi,
                              const char* what) {
    if (value < lo || value > hi) {
        diagnostics_.Error(entry.pos, std::string(what) + " " + std::to_string(value) + " is outside " +
                                          std::to_string(lo) + "-" + std::to_string(hi));
    }
}

// named may be null when the caller only asks whether the word is a table word. For other words it
// is left unchanged.
bool CodeGen::IsTableWord(const std::string& word, bool* named) {
    const TableKind* kind = FindTableKind(word);
    if (kind && named) *named = kind->named;
    return kind != nullptr;
}

// The add method consumes the strings, options and values it understands, and this method then
// reports the leftovers. A new add method must therefore remove what it has read from
// entry.options and entry.positional, or valid input is called unexpected.
void CodeGen::AddTableEntry(TableDeclaration& entry) {
    const std::string& word = entry.word;
    // Each table word counts separately from 0, so the third picture gets index 2 whatever other
    // tables stand between.
    const int index = tableCounts_[word];
    if (const TableKind* kind = FindTableKind(word)) (this->*kind->add)(entry);
    for (auto& [key, value] : entry.options)
        diagnostics_.Error(entry.optionPos[key], word + " has no option '" + key + "'");
    // A value moved out but not erased leaves a null pointer behind, which is skipped.
    for (ExprPtr& extra : entry.positional) {
        if (extra) diagnostics_.Error(extra->pos, "unexpected value in " + word);
    }
    // Counted even when the entry had errors, which keeps the indices of the entries after it in
    // step with their place in the source.
    ++tableCounts_[word];
    if (entry.named && CheckNewName(entry.name, entry.namePos)) {
        symbols_.Define(entry.name, {SymbolKind::TABLE, index, word, entry.namePos});
    }
}

// Serves mask and se, the two kinds that consist of a single file name.
void CodeGen::AddFileEntry(TableDeclaration& entry) {
    const std::string file = TableString(entry, 0, true, "a file name");
    if (entry.word == "mask") {
        writer_.AddMask(file);
    } else {
        writer_.AddSound(file);
    }
    CheckTableStrings(entry, 1);
}

// Without link= the entry is written with -1, which is also the lowest value accepted.
void CodeGen::AddPictureEntry(TableDeclaration& entry) {
    const std::string file = TableString(entry, 0, true, "a file name");
    const int64_t link = TableOption(entry, "link", -1);
    CheckTableRange(entry, link, -1, 32767, "link");
    writer_.AddPicture(file, static_cast<int>(link));
    CheckTableStrings(entry, 1);
}

// Serves music and bustup. The second string is optional and empty when left out, while the
// default number differs: -1 for music, 0 for bustup.
void CodeGen::AddNumberedEntry(TableDeclaration& entry) {
    const bool music = entry.word == "music";
    const std::string file = TableString(entry, 0, true, "a file name");
    const std::string second = TableString(entry, 1, false, "");
    const int64_t number = TableOption(entry, "number", music ? -1 : 0);
    CheckTableRange(entry, number, -32768, 32767, "number");
    if (music) {
        writer_.AddMusic(file, second, static_cast<int>(number));
    } else {
        writer_.AddBustup(file, second, static_cast<int>(number));
    }
    CheckTableStrings(entry, 2);
}

// Both references default to -1, and that value can also be written out in the source.
void CodeGen::AddMovieEntry(TableDeclaration& entry) {
    const std::string file = TableString(entry, 0, true, "a file name");
    const int64_t music = TableOption(entry, "music", -1);
    const int64_t picture = TableOption(entry, "picture", -1);
    CheckTableRange(entry, music, -1, 32767, "music");
    CheckTableRange(entry, picture, -1, 32767, "picture");
    writer_.AddMovie(file, static_cast<int>(music), static_cast<int>(picture));
    CheckTableStrings(entry, 1);
}

// The mask may stand as a bare value or as mask=. A bare value is read last and so replaces the
// option's value.
void CodeGen::AddVoiceMaskEntry(TableDeclaration& entry) {
    const std::string pattern = TableString(entry, 0, true, "a file-name pattern");
    int64_t mask = TableOption(entry, "mask", 0);
    if (!entry.positional.empty()) {
        expr_.ConstValue(std::move(entry.positional[0]), mask, "the mask");
        // Erased, not just moved from, so that a second bare value would move to the front and be
        // reported as unexpected by AddTableEntry.
        entry.positional.erase(entry.positional.begin());
    } else if (!entry.optionPos.count("mask")) {
        // optionPos is asked because TableOption has already removed the key from options, and a
        // mask of 0 could not be told from a missing one.
        diagnostics_.Error(entry.pos, "voicemask needs a mask");
    }
    // Constants are folded in 64 bits, and Wrap32 brings the mask down to 32.
    writer_.AddVoiceMask(pattern, Wrap32(mask));
    CheckTableStrings(entry, 1);
}

// All three strings are required and each is checked on its own, so an entry with no strings gives
// three errors. The first message therefore names the whole set.
void CodeGen::AddWordEntry(TableDeclaration& entry) {
    const std::string label = TableString(entry, 0, true, "a label, a title and a description");
    const std::string title = TableString(entry, 1, true, "a title");
    const std::string description = TableString(entry, 2, true, "a description");
    writer_.AddWord(label, title, description);
    CheckTableStrings(entry, 3);
}

// gallery ID "thumbnail" [pictures]; chapter MUSIC "title" ["page", ...]
void CodeGen::AddListEntry(TableDeclaration& entry) {
    // The number and the list both sit in entry.positional, apart from the strings. The number has
    // to be taken and erased first, because the list is then expected at the front.
    const bool gallery = entry.word == "gallery";
    int64_t id = 0;
    if (entry.positional.empty()) {
        diagnostics_.Error(entry.pos, entry.word + " needs " + (gallery ? "a tab number" : "a music number"));
    } else {
        expr_.ConstValue(std::move(entry.positional[0]), id, gallery ? "the tab number" : "the music number");
        entry.positional.erase(entry.positional.begin());
    }
    CheckTableRange(entry, id, gallery ? 0 : -32768, 65535, "number");
    const std::string title = TableString(entry, 0, true, gallery ? "a thumbnail name" : "a title");
    CheckTableStrings(entry, 1);
    ExprPtr list;
    // Anything other than a list stays in positional, so besides the error here AddTableEntry
    // reports it as an unexpected value.
    if (!entry.positional.empty() && entry.positional[0] && entry.positional[0]->kind == Expr::LIST) {
        list = std::move(entry.positional[0]);
        entry.positional.erase(entry.positional.begin());
    } else {
        diagnostics_.Error(entry.pos, entry.word + " needs a list in [ ]");
    }
    if (gallery) {
        std::vector<int> pictures;
        if (list) {
            for (ExprPtr& kid : list->kids) {
                int64_t picture = 0;
                // A picture that does not fold to a constant is left out, and the ones after it
                // are still read.
                if (expr_.ConstValue(std::move(kid), picture, "a picture"))
                    pictures.push_back(static_cast<int>(picture));
            }
        }
        if (pictures.size() > kGalleryPictures) {
            diagnostics_.Error(
                entry.pos, "a gallery set holds at most 33 pictures, not " + std::to_string(pictures.size()));
        }
        writer_.AddGallery(static_cast<int>(id), title, pictures);
        return;
    }
    std::vector<std::string> pages;
    if (list) {
        for (ExprPtr& kid : list->kids) {
            // Pages are encoded as message text with a limit of 65534, while the title goes
            // through TableString with its limit of 254.
            if (kid && kid->kind == Expr::STRING)
                pages.push_back(expr_.EncodeExprString(*kid, true, 65534));
            else
                diagnostics_.Error(kid ? kid->pos : entry.pos, "a chapter's pages are strings");
        }
    }
    // novels_ counts the chapters of the whole program, not the pages of this one, so the ninth
    // chapter is the first to be reported.
    if (++novels_ > static_cast<int>(kNovelChapters)) diagnostics_.Error(entry.pos, "at most 8 chapters");
    writer_.AddNovel(static_cast<int>(id), title, pages);
}

void CodeGen::AddMusicRoomEntry(TableDeclaration& entry) {
    const int64_t music = TableOption(entry, "music", 0);
    const int64_t image = TableOption(entry, "image", 0);
    const int64_t extra = TableOption(entry, "extra", 0);
    // The default of 0 is also a value that can be written, so only optionPos shows whether music=
    // was given.
    if (!entry.optionPos.count("music")) diagnostics_.Error(entry.pos, "musicroom needs music=");
    CheckTableRange(entry, music, -32768, 32767, "music");
    CheckTableRange(entry, image, -32768, 32767, "image");
    CheckTableRange(entry, extra, -32768, 32767, "extra");
    writer_.AddMusicRoom(static_cast<int>(music), static_cast<int>(image), static_cast<int>(extra));
}

// ---------------------------------------------------------------------------------------
// Control flow

int CodeGen::FindUserLabel(const std::string& name) {
    // The first mention creates the entry, whether it is a goto or the label itself, and both
    // share one label number. An entry never placed is reported in Finish.
    auto it = userLabels_.find(name);
    if (it != userLabels_.end()) return it->second.label;
    const int label = labels_.New();
    userLabels_[name] = {label, false, {}, {}, {}, {}};
    return label;
}

void CodeGen::Goto(const std::string& name, const SourcePos& pos) {
    const int label = FindUserLabel(name);
    // uses and usedIn grow together and Finish reads them by the same index, so one must not be
    // extended without the other. currentSub_ is empty in the main code.
    userLabels_[name].uses.push_back(pos);
    userLabels_[name].usedIn.push_back(currentSub_);
    labels_.EmitJump(label);
}

void CodeGen::PlaceUserLabel(const std::string& name, const SourcePos& pos) {
    const int label = FindUserLabel(name);
    UserLabel& info = userLabels_[name];
    // On a duplicate the first place stands, and earlier and later gotos keep going there.
    if (info.placed) {
        diagnostics_.Error(
            pos, "label '" + name + "' is already defined at line " + std::to_string(info.placedAt.line));
        return;
    }
    info.placed = true;
    info.placedAt = pos;
    info.placedIn = currentSub_;
    labels_.Place(label);
}

void CodeGen::Return(const SourcePos& pos) {
    if (!inSub_) diagnostics_.Error(pos, "'return' outside a subroutine");
    // The form has to match how the subroutine was entered: Call uses CALLA when there are
    // arguments and CALL when there are none. Finish checks that each call passes the declared
    // number.
    writer_.Emit8(inSubWithArgs_ ? OP_RETA : OP_RET);
}

void CodeGen::BreakOrContinue(const std::string& word, const SourcePos& pos) {
    int target = -1;
    // Searches from the innermost entry outwards. break takes the first one, while continue passes
    // over entries with a negative continue label, which can be left but not repeated.
    for (auto it = loops_.rbegin(); it != loops_.rend(); ++it) {
        if (word == "break") {
            target = it->breakLabel;
            break;
        }
        if (it->continueLabel >= 0) {
            target = it->continueLabel;
            break;
        }
    }
    if (target < 0)
        diagnostics_.Error(pos, "'" + word + "' outside a loop");
    else
        labels_.EmitJump(target);
}

// Pass a negative continueLabel for a construct that only break may leave. Each call needs its
// EndLoop, or later breaks go to a loop that has already ended.
void CodeGen::BeginLoop(int breakLabel, int continueLabel) {
    loops_.push_back({breakLabel, continueLabel});
}

void CodeGen::EndLoop() {
    loops_.pop_back();
}

// A JMPR table when the case values span at most 256, a chain of BRANCHes otherwise.
void CodeGen::SwitchDispatch(ExprPtr subject, const std::vector<std::pair<int64_t, int>>& cases,
                             int defaultLabel, int end, const SourcePos& pos) {
    // end is placed right behind the dispatch, so the case bodies must lie elsewhere and be
    // entered through their labels. With no subject or no cases, only the jump to the default is
    // left, and the subject is not computed.
    BeginStatement();
    if (subject && !cases.empty()) {
        int64_t lo = cases[0].first;
        int64_t hi = lo;
        for (auto& c : cases) {
            lo = std::min(lo, c.first);
            hi = std::max(hi, c.first);
        }
        // Values 10 to 265 differ by 255 and still make a table, of 256 targets. With 266 the
        // difference is 256 and the chain is used.
        if (hi - lo < 256) {
            int index;
            if (lo == 0) {
                index = expr_.Materialize(*subject);
            } else {
                // Builds the expression subject - lo, so the table can start at entry 0. For the
                // cases 5, 6 and 8 the index is subject - 5 and the table has 4 targets.
                auto shifted = std::make_unique<Expr>();
                shifted->kind = Expr::BINARY;
                shifted->text = "-";
                shifted->pos = pos;
                shifted->kids.push_back(std::move(subject));
                auto offset = std::make_unique<Expr>();
                offset->kind = Expr::NUM;
                offset->value = lo;
                shifted->kids.push_back(std::move(offset));
                index = expr_.Materialize(*shifted);
            }
            // Fills the gaps between the case values: with the cases 5, 6 and 8, the entry for 7
            // goes to the default, or to end when there is none.
            const int fallback = defaultLabel >= 0 ? defaultLabel : end;
            writer_.Emit8(OP_JMPR);
            writer_.Emit16(index);
            writer_.Emit16(static_cast<int>(hi - lo + 1));
            for (int64_t v = lo; v <= hi; ++v) {
                int target = fallback;
                for (auto& c : cases) {
                    if (c.first == v) target = c.second;
                }
                labels_.EmitTarget(target);
            }
        } else {
            const int value = expr_.Materialize(*subject);
            for (auto& c : cases) {
                // In the chain a case value is written directly as a 16-bit operand, so it must
                // lie between kMinConstant and 32767. One that does not is reported and skipped,
                // and the other cases are still written.
                if (c.first < kMinConstant || c.first > 32767) {
                    diagnostics_.Error(
                        pos, "case value " + std::to_string(c.first) + " does not fit in an operand");
                    continue;
                }
                writer_.Emit8(OP_BRANCH);
                writer_.Emit8(COND_EQ);
                writer_.Emit16(value);
                writer_.Emit16(static_cast<int>(c.first));
                labels_.EmitTarget(c.second);
            }
        }
    }
    // In the chain this is reached when no branch has matched. Without a default, control simply
    // runs on to end.
    if (defaultLabel >= 0) labels_.EmitJump(defaultLabel);
    labels_.Place(end);
}

// The subroutine may be defined later in the source: its label is made here if needed, and the
// call site is recorded so that Finish can check that it exists and takes this many arguments.
bool CodeGen::Call(const std::string& name, const SourcePos& pos, std::vector<ExprPtr>& args) {
    Sub& sub = subs_[name];
    if (sub.label < 0) sub.label = labels_.New();
    sub.calls.push_back({pos, static_cast<int>(args.size())});
    if (args.size() > 255) {
        diagnostics_.Error(pos, "at most 255 arguments");
        return false;
    }
    if (args.empty()) {
        writer_.Emit8(OP_CALL);
        labels_.EmitTarget(sub.label);
        return true;
    }
    std::vector<int> operands;
    // Computing an argument may emit instructions, so all operands are ready before CALLA is
    // written. Otherwise that code would land in the middle of the instruction. A null argument
    // becomes operand 0.
    for (ExprPtr& arg : args) operands.push_back(arg ? expr_.Materialize(*arg) : 0);
    writer_.Emit8(OP_CALLA);
    labels_.EmitTarget(sub.label);
    writer_.Emit8(static_cast<int>(operands.size()));
    for (int operand : operands) writer_.Emit16(operand);
    return true;
}

void CodeGen::Exit(Expr* value) {
    // Without a value the operand is 0, the same instruction Finish writes at the end of the main
    // code.
    const int operand = value ? expr_.Materialize(*value) : 0;
    writer_.Emit8(OP_EXIT);
    writer_.Emit8(0);
    writer_.Emit16(operand);
}

// ---------------------------------------------------------------------------------------
// Instruction statements

bool CodeGen::PushPop(bool push, const SourcePos& pos, const std::vector<int>& operands) {
    // The count is stored in one byte. The operands arrive already computed, so nothing can be
    // emitted between the opcode and the list.
    if (operands.size() > 255) {
        diagnostics_.Error(pos, "at most 255 values");
        return false;
    }
    writer_.Emit8(push ? OP_PUSH : OP_POP);
    writer_.Emit8(static_cast<int>(operands.size()));
    for (int operand : operands) writer_.Emit16(operand);
    return true;
}

void CodeGen::Fill(const SourcePos& pos, int source, const std::vector<int>& dests) {
    // The count takes 16 bits here, not the single byte used by PUSH and POP.
    if (dests.size() > 65535) diagnostics_.Error(pos, "too many variables");
    writer_.Emit8(OP_FILLA);
    writer_.Emit16(source);
    writer_.Emit16(static_cast<int>(dests.size()));
    for (int dest : dests) writer_.Emit16(dest);
}

// [a, b, c][i] = v: the list form parses as an index call.
bool CodeGen::StoreIndexed(Expr& target, Expr& value) {
    // kids[0] is the list and kids[1] the index. Value, index and destinations are worked out in
    // that order before STA begins, so a destination that cannot be stored into stops the
    // statement before any part of STA is written.
    const int source = expr_.Materialize(value);
    const int index = expr_.Materialize(*target.kids[1]);
    std::vector<int> dests;
    for (ExprPtr& kid : target.kids[0]->kids) {
        int dest = 0;
        if (!expr_.Destination(*kid, "only variables can be stored into", dest)) return false;
        dests.push_back(dest);
    }
    writer_.Emit8(OP_STA);
    writer_.Emit16(source);
    writer_.Emit16(index);
    writer_.Emit16(static_cast<int>(dests.size()));
    for (int dest : dests) writer_.Emit16(dest);
    return true;
}

bool CodeGen::Assignment(int dest, const std::string& op, ExprPtr value, const SourcePos& pos,
                         const SourcePos& valuePos) {
    // The order of the tests matters: calls that are instructions and list lookups have forms of
    // their own and accept only a plain '=', so they must be caught before a compound operator is
    // taken apart.
    if (value->kind == Expr::CALL && Operators::IsInstruction(value->text)) {
        return AssignInstruction(dest, op, *value, valuePos);
    }
    if (value->kind == Expr::CALL && value->text == "[]") return LoadIndexed(dest, op, *value, valuePos);
    if (op != "=") {
        // Drops the trailing '=', so "+=" is looked up as "+".
        const std::string binary = op.substr(0, op.size() - 1);
        const BinaryOp* def = Operators::FindBinary(binary);
        // x op= leaf is the short CALC2 form on the variable itself.
        if (def && def->calc2 >= 0 && expr_.Resolve(*value) && expr_.Exact16(*value)) {
            const int operand = expr_.Materialize(*value);
            writer_.Emit8(OP_CALC2);
            writer_.Emit8(def->calc2);
            writer_.Emit16(dest);
            writer_.Emit16(operand);
            return true;
        }
        // Other compound forms become dest = dest op value. The left side is built as a REF
        // holding dest, so the variable needs no lookup by name.
        auto combined = std::make_unique<Expr>();
        combined->kind = Expr::BINARY;
        combined->text = binary;
        combined->pos = pos;
        auto self = std::make_unique<Expr>();
        self->kind = Expr::REF;
        self->value = dest;
        self->pos = pos;
        combined->kids.push_back(std::move(self));
        combined->kids.push_back(std::move(value));
        value = std::move(combined);
    }
    expr_.Assign(dest, *value, valuePos);
    return true;
}

// The forms that are whole instructions of their own.
bool CodeGen::AssignInstruction(int dest, const std::string& op, Expr& value, const SourcePos& valuePos) {
    const std::string& fn = value.text;
    std::vector<ExprPtr>& args = value.kids;
    if (op != "=") {
        diagnostics_.Error(valuePos, fn + "() needs a plain '='");
        return false;
    }
    if (fn == "ref") {
        // Resolve can turn a name into a REF, so the kind is tested after it. A constant or a
        // longer expression does not pass.
        if (args.size() != 1 || !expr_.Resolve(*args[0]) || args[0]->kind != Expr::REF) {
            diagnostics_.Error(valuePos, "ref takes one variable");
            return false;
        }
        writer_.Emit8(OP_CALC2);
        writer_.Emit8(CALC2_REF);
        writer_.Emit16(dest);
        // The reference itself is written, not passed through Materialize, because the instruction
        // is about the variable and not its value.
        writer_.Emit16(static_cast<int>(args[0]->value));
    } else if (fn == "random" || fn == "tget") {
        if (args.size() != 2) {
            diagnostics_.Error(valuePos, fn + " takes two values");
            return false;
        }
        const int a = expr_.Materialize(*args[0]);
        const int b = expr_.Materialize(*args[1]);
        writer_.Emit8(fn == "random" ? OP_RANDOM : OP_TGET);
        writer_.Emit16(dest);
        writer_.Emit16(a);
        writer_.Emit16(b);
    } else {
        // Names other than ref, random and tget arrive here. The first argument is the value to
        // look for, which leaves up to 255 candidates for the one-byte count.
        if (args.size() < 1 || args.size() > 256) {
            diagnostics_.Error(valuePos, "find takes a value and up to 255 candidates");
            return false;
        }
        std::vector<int> operands;
        for (ExprPtr& arg : args) operands.push_back(expr_.Materialize(*arg));
        writer_.Emit8(OP_FIND);
        writer_.Emit16(dest);
        writer_.Emit16(operands[0]);
        writer_.Emit8(static_cast<int>(operands.size() - 1));
        for (size_t i = 1; i < operands.size(); ++i) writer_.Emit16(operands[i]);
    }
    return true;
}

bool CodeGen::LoadIndexed(int dest, const std::string& op, Expr& value, const SourcePos& valuePos) {
    if (op != "=") {
        diagnostics_.Error(valuePos, "a list lookup needs a plain '='");
        return false;
    }
    // For x = [a, b, c][i], kids[1] is i and kids[0] the list. All the elements are computed
    // before LDA, not just the chosen one, so a costly element costs its code on each lookup.
    const int index = expr_.Materialize(*value.kids[1]);
    std::vector<int> operands;
    for (ExprPtr& kid : value.kids[0]->kids) operands.push_back(expr_.Materialize(*kid));
    writer_.Emit8(OP_LDA);
    writer_.Emit16(dest);
    writer_.Emit16(index);
    writer_.Emit16(static_cast<int>(operands.size()));
    for (int operand : operands) writer_.Emit16(operand);
    return true;
}

// ---------------------------------------------------------------------------------------
// Story commands

int64_t CodeGen::CommandConstant(CommandArguments& given, const StoryCommand::Field& field, int64_t fallback,
                                 int64_t lo, int64_t hi) {
    // A parameter left out returns the fallback without a range check. A given value outside lo to
    // hi is reported and still returned.
    auto it = given.find(field.name);
    if (it == given.end()) return fallback;
    int64_t value = fallback;
    const SourcePos at = it->second.pos;
    if (expr_.ConstValue(std::move(it->second.value), value, field.name) && (value < lo || value > hi)) {
        diagnostics_.Error(at, std::string(field.name) + " " + std::to_string(value) + " is outside " +
                                   std::to_string(lo) + "-" + std::to_string(hi));
    }
    return value;
}

std::string CodeGen::CommandString(CommandArguments& given, const StoryCommand::Field& field, bool message,
                                   size_t limit) {
    auto it = given.find(field.name);
    // A missing parameter gives an empty string without an error. One of the wrong kind gives the
    // same after a report.
    if (it == given.end()) return std::string();
    if (it->second.value->kind != Expr::STRING) {
        diagnostics_.Error(it->second.pos, std::string(field.name) + " must be a string");
        return std::string();
    }
    return expr_.EncodeExprString(*it->second.value, message, limit);
}

// Operands are computed before the instruction starts, in parameter order.
void CodeGen::EmitCommand(const StoryCommand::Info& command, CommandArguments& given, const SourcePos& pos) {
    // Two passes: the first encodes the parameters and may emit code that computes them, the
    // second writes the opcode and its fields without a break.
    std::vector<Encoded> out;
    int itemCount = 0;
    for (const StoryCommand::Field& field : command.fields) {
        if (CommandTable::IsParameter(field)) out.push_back(EncodeParameter(given, field, itemCount));
    }
    // SELECT's mask defaults to every item enabled.
    if (command.opcode == OP_SELECT && !given.count("mask")) {
        // Done after the first pass because itemCount is complete only then. Three items give (1
        // << 3) - 1 = 7, one bit for each.
        for (Encoded& e : out) {
            if (std::string(e.name) == "mask") e.operand = (1 << itemCount) - 1;
        }
    }
    writer_.Emit8(command.opcode);
    // The message word is built here and not in the first pass, because it may need its own
    // position in the output, which is known only when it is about to be written.
    for (const Encoded& e : out) {
        if (e.kind == FIELD_WORDFLAG)
            EmitMessageWord(command, given, pos);
        else
            EmitEncoded(e);
    }
}

CodeGen::Encoded CodeGen::EncodeParameter(CommandArguments& given, const StoryCommand::Field& field,
                                          int& itemCount) {
    Encoded e;
    e.kind = field.kind;
    e.name = field.name;
    auto it = given.find(field.name);
    switch (field.kind) {
        case FIELD_VALUE:
            if (it == given.end()) {
                // field.extra holds the default of the parameter from the command table.
                e.operand = field.extra;
            } else if (it->second.value->kind == Expr::STRING || it->second.value->kind == Expr::LIST) {
                diagnostics_.Error(it->second.pos, std::string(field.name) + " must be a number");
            } else {
                e.operand = expr_.Materialize(*it->second.value);
            }
            break;
        case FIELD_REG:
            if (it != given.end()) {
                Expr& value = *it->second.value;
                // Only a plain name that resolves to a variable is accepted. References from
                // ArgRef(0) up are subroutine arguments and are refused too.
                if (value.kind != Expr::NAME || !expr_.Resolve(value) || value.kind != Expr::REF ||
                    value.value >= ArgRef(0)) {
                    diagnostics_.Error(it->second.pos,
                                       std::string(field.name) + " must be a global variable");
                } else {
                    e.operand = static_cast<int>(value.value);
                }
            }
            break;
        case FIELD_BYTE:
        case FIELD_FLAG:
            e.operand = static_cast<int>(CommandConstant(given, field, field.extra, 0, 255));
            break;
        case FIELD_ID:
            // Ids are stored plus one, so -1 becomes 0 and the highest, 65534, becomes 65535, the
            // most that 16 bits hold.
            e.operand = static_cast<int>(CommandConstant(given, field, field.extra, -1, 65534)) + 1;
            break;
        case FIELD_STRING:
            e.bytes = CommandString(given, field, false, 254);
            break;
        case FIELD_MESSAGE:
            e.bytes = CommandString(given, field, true, 65534);
            break;
        case FIELD_PARAMS:
        case FIELD_LIST:
            // A list left out keeps e.list empty, and EmitEncoded then writes only the leading
            // byte.
            if (it != given.end()) EncodeList(it->second, field, e);
            break;
        case FIELD_ITEMS:
            if (it != given.end()) EncodeItems(it->second, e, itemCount);
            break;
        case FIELD_COUNT:
        case FIELD_WORDFLAG:
        case FIELD_WORDID:
            break;
    }
    return e;
}

void CodeGen::EncodeList(CommandArgument& argument, const StoryCommand::Field& field, Encoded& e) {
    Expr& value = *argument.value;
    if (value.kind != Expr::LIST) {
        diagnostics_.Error(argument.pos, std::string(field.name) + " must be a list in [ ]");
        return;
    }
    // Parameter lists share the fixed limit kCommandParams, while for other lists the command
    // table gives the limit in extra.
    const size_t limit = field.kind == FIELD_PARAMS ? kCommandParams : static_cast<size_t>(field.extra);
    if (value.kids.size() > limit) {
        diagnostics_.Error(argument.pos,
                           std::string(field.name) + " holds at most " + std::to_string(limit) + " values");
        return;
    }
    for (size_t k = 0; k < value.kids.size(); ++k) {
        // For parameters, [5, 0, 7] stores the operands 5 and 7 with bits 0 and 2 set, so present
        // is 5. A plain list keeps its zeros, since it is written with a count and has no mask to
        // show a gap.
        Expr& item = *value.kids[k];
        int64_t folded = 0;
        // A parameter left out of the present mask reads as 0.
        if (field.kind == FIELD_PARAMS && expr_.Resolve(item) && expr_.Fold(item, folded) &&
            Wrap32(folded) == 0)
            continue;
        e.list.push_back(expr_.Materialize(item));
        e.present |= 1 << k;
    }
}

void CodeGen::EncodeItems(CommandArgument& argument, Encoded& e, int& itemCount) {
    Expr& value = *argument.value;
    if (value.kind != Expr::LIST) {
        diagnostics_.Error(argument.pos, "items must be a list of strings in [ ]");
        return;
    }
    if (value.kids.empty()) {
        diagnostics_.Error(argument.pos, "SELECT needs at least one item");
        return;
    }
    if (value.kids.size() > static_cast<size_t>(kSelectItems)) {
        diagnostics_.Error(argument.pos,
                           "SELECT holds at most 12 items, not " + std::to_string(value.kids.size()));
        return;
    }
    for (ExprPtr& item : value.kids) {
        if (item->kind != Expr::STRING) {
            diagnostics_.Error(item->pos, "an item must be a string");
            continue;
        }
        // Each text is followed by a zero byte that marks its end. An empty text would leave two
        // zero bytes in a row, so it is refused.
        const std::string text = expr_.EncodeExprString(*item, false, 254);
        if (text.empty()) diagnostics_.Error(item->pos, "an item text cannot be empty");
        e.bytes += text;
        e.bytes += '\0';
        // Counts only the texts really added. EmitCommand builds the default mask from this
        // number.
        ++itemCount;
    }
    // The zero bytes count towards the 254, so twelve items leave 242 bytes for their texts.
    if (e.bytes.size() + 1 > 255) diagnostics_.Error(argument.pos, "the item texts take more than 254 bytes");
}

// MSGSET's word: the wait flag above the read id plus one. A message without a fixed read id
// gets one in Finish.
void CodeGen::EmitMessageWord(const StoryCommand::Info& command, CommandArguments& given,
                              const SourcePos& pos) {
    // The command must have both a wait field and a read-id field, since the pointers are used
    // below without a test.
    const StoryCommand::Field* waitField = nullptr;
    const StoryCommand::Field* readField = nullptr;
    for (const StoryCommand::Field& field : command.fields) {
        if (field.kind == FIELD_WORDFLAG) waitField = &field;
        if (field.kind == FIELD_WORDID) readField = &field;
    }
    const int64_t wait = CommandConstant(given, *waitField, waitField->extra, 0, 1);
    const bool fixed = given.count(readField->name) != 0;
    const SourcePos readPos = fixed ? given[readField->name].pos : pos;
    // The highest id is 0xFFFFFE, so that id + 1 stays within the low 24 bits and cannot touch the
    // wait flag at 0x1000000.
    const int64_t readId = CommandConstant(given, *readField, readField->extra, -1, 0xFFFFFE);
    // A read id written as -1 is fixed as well: it reserves nothing, leaves the id part of the
    // word at 0 and gets no automatic number in Finish.
    if (fixed && readId >= 0) {
        auto known = fixedReadIds_.find(static_cast<int>(readId));
        if (known != fixedReadIds_.end()) {
            diagnostics_.Error(readPos, "read flag " + std::to_string(readId) + " is already used at line " +
                                            std::to_string(known->second.line));
        } else {
            fixedReadIds_[static_cast<int>(readId)] = readPos;
        }
    }
    // Here() must be taken directly before Emit32, because Finish overwrites the word at exactly
    // this position. The wait flag is kept with it, as the whole word is replaced.
    if (!fixed) autoReads_.push_back({writer_.Here(), wait != 0});
    // With wait set and read id 41 the word is 0x1000000 | 42, which is 0x100002A.
    writer_.Emit32((wait ? 0x1000000u : 0u) | static_cast<uint32_t>(readId + 1));
}

void CodeGen::EmitEncoded(const Encoded& e) {
    // Writes prepared data and must not compute operands, as the opcode is already out. The widths
    // have to match the command's layout, so a new field kind needs a case both here and in
    // EncodeParameter.
    switch (e.kind) {
        case FIELD_VALUE:
        case FIELD_REG:
        case FIELD_ID:
            // An id already carries its plus one from EncodeParameter.
            writer_.Emit16(e.operand);
            break;
        case FIELD_BYTE:
        case FIELD_FLAG:
            writer_.Emit8(e.operand);
            break;
        case FIELD_STRING:
        case FIELD_ITEMS:
            writer_.EmitString(e.bytes);
            break;
        case FIELD_MESSAGE:
            writer_.EmitLongString(e.bytes);
            break;
        case FIELD_PARAMS:
            // The mask says which parameters follow. Those whose bit is clear take no space, so
            // the operands must stay in bit order, as EncodeList adds them.
            writer_.Emit8(e.present);
            for (int operand : e.list) writer_.Emit16(operand);
            break;
        case FIELD_LIST:
            writer_.Emit8(static_cast<int>(e.list.size()));
            for (int operand : e.list) writer_.Emit16(operand);
            break;
        case FIELD_COUNT:
        case FIELD_WORDFLAG:
        case FIELD_WORDID:
            break;
    }
}

// ---------------------------------------------------------------------------------------
// The end of the program

void CodeGen::Finish() {
    // The story ends where the main code ends.
    writer_.Emit8(OP_EXIT);
    writer_.Emit8(0);
    writer_.Emit16(0);
    for (auto& [name, info] : userLabels_) {
        if (!info.placed) {
            // Every goto to the missing label gets its own error, so all the places to correct are
            // listed.
            for (const SourcePos& use : info.uses) diagnostics_.Error(use, "unknown label '" + name + "'");
            continue;
        }
        // A goto must stay within the subroutine, or the main code, that holds its label. A jump
        // from one subroutine into another is reported as leaving the first.
        for (size_t i = 0; i < info.uses.size(); ++i) {
            if (info.usedIn[i] == info.placedIn) continue;
            diagnostics_.Error(info.uses[i],
                               "goto '" + name + "' " +
                                   (info.usedIn[i].empty() ? "enters subroutine '" + info.placedIn + "'"
                                                           : "leaves subroutine '" + info.usedIn[i] + "'") +
                                   "; use return or a call");
        }
    }
    for (auto& [name, sub] : subs_) {
        // Checked through the call sites, so a subroutine that is defined but never called passes
        // silently.
        for (const Sub::CallSite& call : sub.calls) {
            if (!sub.defined) {
                diagnostics_.Error(call.pos, "unknown subroutine '" + name + "'");
            } else if (call.args != sub.params) {
                diagnostics_.Error(call.pos, "'" + name + "' takes " + std::to_string(sub.params) +
                                                 " argument" + (sub.params == 1 ? "" : "s") + ", not " +
                                                 std::to_string(call.args));
            }
        }
    }
    // Messages without a fixed read flag take the lowest free numbers, in source order.
    int next = 0;
    // Has to wait until the end because a fixed id may stand behind the messages that are numbered
    // automatically. With 0 and 2 fixed, the first three automatic messages get 1, 3 and 4.
    for (const AutoRead& read : autoReads_) {
        while (fixedReadIds_.count(next)) ++next;
        // Replaces the whole word that EmitMessageWord left, so the wait flag is put in again
        // beside the number plus one.
        writer_.Patch32(read.wordAt, (read.wait ? 0x1000000u : 0u) | static_cast<uint32_t>(next + 1));
        ++next;
    }
}

}  // namespace rinto::tool::snr
