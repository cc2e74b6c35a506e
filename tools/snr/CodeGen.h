// Statement-level code generation for the scenario compiler: declarations and tables,
// subroutines, labels and jumps, the instruction statements, story commands and the end of
// the program. The Parser calls it in source order, so a name is known from its declaration
// on; errors go to the shared Diagnostics with the position the parser hands over.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "script/StoryCommand.h"
#include "snr/Diagnostics.h"
#include "snr/Expr.h"
#include "snr/ExprCompiler.h"
#include "snr/Labels.h"
#include "snr/SnrWriter.h"
#include "snr/Symbols.h"

namespace rinto::tool::snr {

// A table entry as written: the word that declares it, its name, and its strings, positional
// values and name=value options in source order.
struct TableDeclaration {
    std::string word;
    SourcePos pos;
    bool named = true;  // voicemask, gallery, musicroom and chapter entries have no name
    std::string name;
    SourcePos namePos;
    std::vector<const Token*> strings;
    std::vector<ExprPtr> positional;
    std::map<std::string, ExprPtr> options;
    std::map<std::string, SourcePos> optionPos;
};

// One name=value parameter of a story command.
struct CommandArgument {
    ExprPtr value;
    SourcePos pos;  // of the name
};
using CommandArguments = std::map<std::string, CommandArgument>;

class CodeGen {
public:
    explicit CodeGen(Diagnostics& diagnostics);
    CodeGen(const CodeGen&) = delete;
    CodeGen& operator=(const CodeGen&) = delete;

    ExprCompiler& Expressions() { return expr_; }
    Labels& GetLabels() { return labels_; }
    void BeginStatement() { expr_.BeginStatement(); }

    // --- names
    // A declared constant, variable, table entry, subroutine, or an argument in scope.
    bool IsDeclared(const std::string& name) const;
    // False, with an error, when the name is reserved or already declared.
    bool CheckNewName(const std::string& name, const SourcePos& pos);

    // --- declarations
    // False when the value is no constant (reported); the name is then not declared.
    bool DefineConst(const std::string& name, const SourcePos& pos, ExprPtr value);
    // The variable's register: the one given (`fixedRegister` non-null) or the next free one.
    // -1 when it cannot be declared (reported).
    int DeclareVar(const std::string& name, const SourcePos& pos, const int64_t* fixedRegister);
    void InitVar(int reg, Expr& value, const SourcePos& pos);
    // A subroutine's name must be new and not reserved.
    void CheckSubName(const std::string& name, const SourcePos& pos);
    // The body is compiled where it is declared, between BeginSub and EndSub; `params`
    // must live until EndSub.
    void BeginSub(const std::string& name, const SourcePos& pos, const std::vector<std::string>& params);
    void EndSub();
    // True for the words that declare a table entry ("picture", ...); `named` is set when
    // such an entry has a name of its own.
    static bool IsTableWord(const std::string& word, bool* named = nullptr);
    void AddTableEntry(TableDeclaration& entry);

    // --- control flow
    void Goto(const std::string& name, const SourcePos& pos);
    void PlaceUserLabel(const std::string& name, const SourcePos& pos);
    void Return(const SourcePos& pos);
    // `word` is "break" or "continue".
    void BreakOrContinue(const std::string& word, const SourcePos& pos);
    // Targets of break and continue until EndLoop; continueLabel -1 for a switch.
    void BeginLoop(int breakLabel, int continueLabel);
    void EndLoop();
    // The jump into the cases of a switch, placed after their bodies; `cases` pairs each case
    // value with its body's label.
    void SwitchDispatch(ExprPtr subject, const std::vector<std::pair<int64_t, int>>& cases, int defaultLabel,
                        int end, const SourcePos& pos);
    // False when the call cannot be made (reported).
    bool Call(const std::string& name, const SourcePos& pos, std::vector<ExprPtr>& args);
    void Exit(Expr* value);

    // --- instruction statements; operands are raw register or constant operands
    bool PushPop(bool push, const SourcePos& pos, const std::vector<int>& operands);
    void Fill(const SourcePos& pos, int source, const std::vector<int>& dests);
    // [a, b][i] = value; false on an error (reported).
    bool StoreIndexed(Expr& target, Expr& value);
    // dest op value, op being "=" or a compound one ("+=" ...); false on an error (reported).
    bool Assignment(int dest, const std::string& op, ExprPtr value, const SourcePos& pos,
                    const SourcePos& valuePos);
    void EmitCommand(const StoryCommand::Info& command, CommandArguments& given, const SourcePos& pos);

    // Ends the program and reports what only the whole program shows (labels, calls).
    void Finish();
    std::vector<uint8_t> Build() const { return writer_.Build(); }

private:
    struct Sub {
        int label = -1;
        int params = -1;  // -1 while only called
        SourcePos declared;
        bool defined = false;
        struct CallSite {
            SourcePos pos;
            int args;
        };
        std::vector<CallSite> calls;
    };
    struct UserLabel {
        int label;
        bool placed;
        SourcePos placedAt;
        std::vector<SourcePos> uses;
        // The subroutine around the label and around each use ("" at top level): a jump
        // between them would leave a return address or argument frame behind.
        std::string placedIn;
        std::vector<std::string> usedIn;
    };
    struct Loop {
        int breakLabel;
        int continueLabel;  // -1 for a switch
    };
    struct SubFrame {
        int skip;  // the label after the body
        bool withArgs;
        bool wasInSub;
        std::vector<Loop> outerLoops;
    };
    // What a story command's parameter encodes to, before it is written.
    struct Encoded {
        rinto::snr::StoryFieldKind kind;
        const char* name;
        int operand = 0;
        std::vector<int> list;
        int present = 0;
        std::string bytes;
    };
    struct AutoRead {
        uint32_t wordAt;
        bool wait;
    };

    struct TableKind {
        const char* word;
        bool named;
        void (CodeGen::*add)(TableDeclaration&);
    };
    static const TableKind* FindTableKind(const std::string& word);

    int FindUserLabel(const std::string& name);

    // Table entries (docs/scenario.md), one kind each.
    std::string TableString(TableDeclaration& entry, size_t i, bool required, const char* what);
    int64_t TableOption(TableDeclaration& entry, const char* key, int64_t fallback);
    void CheckTableStrings(const TableDeclaration& entry, size_t count);
    void CheckTableRange(const TableDeclaration& entry, int64_t value, int64_t lo, int64_t hi,
                         const char* what);
    void AddFileEntry(TableDeclaration& entry);
    void AddPictureEntry(TableDeclaration& entry);
    void AddNumberedEntry(TableDeclaration& entry);
    void AddMovieEntry(TableDeclaration& entry);
    void AddVoiceMaskEntry(TableDeclaration& entry);
    void AddWordEntry(TableDeclaration& entry);
    void AddListEntry(TableDeclaration& entry);
    void AddMusicRoomEntry(TableDeclaration& entry);

    bool AssignInstruction(int dest, const std::string& op, Expr& value, const SourcePos& valuePos);
    bool LoadIndexed(int dest, const std::string& op, Expr& value, const SourcePos& valuePos);

    // Story command parameters.
    int64_t CommandConstant(CommandArguments& given, const StoryCommand::Field& field, int64_t fallback,
                            int64_t lo, int64_t hi);
    std::string CommandString(CommandArguments& given, const StoryCommand::Field& field, bool message,
                              size_t limit);
    Encoded EncodeParameter(CommandArguments& given, const StoryCommand::Field& field, int& itemCount);
    void EncodeList(CommandArgument& argument, const StoryCommand::Field& field, Encoded& e);
    void EncodeItems(CommandArgument& argument, Encoded& e, int& itemCount);
    void EmitMessageWord(const StoryCommand::Info& command, CommandArguments& given, const SourcePos& pos);
    void EmitEncoded(const Encoded& e);

    Diagnostics& diagnostics_;
    SnrWriter writer_;
    Labels labels_;
    Symbols symbols_;
    ExprCompiler expr_;
    std::string currentSub_;
    bool inSub_ = false;
    bool inSubWithArgs_ = false;
    std::vector<SubFrame> subFrames_;
    std::map<std::string, UserLabel> userLabels_;
    std::map<std::string, Sub> subs_;
    std::map<std::string, int> tableCounts_;
    std::vector<Loop> loops_;
    // Read ids: fixed ones and the MSGSETs still waiting for one.
    std::map<int, SourcePos> fixedReadIds_;
    std::vector<AutoRead> autoReads_;
    int novels_ = 0;
};

}  // namespace rinto::tool::snr
