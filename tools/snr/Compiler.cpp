#include "snr/Compiler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "base/UTF.h"
#include "message/MessageTextParser.h"
#include "script/ScriptFormat.h"
#include "snr/SnrWriter.h"
#include "snr/TextEncoder.h"

namespace rinto::tool::snr {
namespace {

using namespace rinto::snr;

// Registers 2016-2047 hold intermediate values of one statement.
constexpr int kFirstTemp = 2016;
constexpr int kMaxErrors = 200;

int GlobalRef(int r) { return r - kRegisterBias; }
int ArgRef(int k) { return kArgRegisterBase + k - kRegisterBias; }

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
    enum Kind { NUM, REF, NAME, UNARY, BINARY, TERNARY, CALL, LIST, STRING } kind = NUM;
    int64_t value = 0;  // NUM: the constant; REF: the raw operand
    std::string text;   // NAME, operator, function name, STRING's UTF-8
    std::vector<ExprPtr> kids;
    SourcePos pos;
    const Token* token = nullptr;  // STRING: its token, for the columns of its characters
    bool bad = false;  // already reported
};

enum class SymbolKind { CONST, VAR, TABLE };

struct Symbol {
    SymbolKind kind;
    int value;  // CONST: the value; VAR: the register; TABLE: the entry index
    std::string table;  // TABLE: which table
    SourcePos pos;
};

struct Label {
    int64_t offset = -1;
    std::vector<uint32_t> fixups;
};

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

// Parameters of the story commands, in encoding order.
enum class PK {
    V,      // number operand
    R,      // result register: a global variable
    B,      // byte constant
    U,      // u16 constant stored plus one (-1 none)
    S,      // string
    M,      // long string, message text
    P,      // params[8]: present byte plus operands
    LIST,   // count byte plus operands
    ITEMS,  // SELECT's item texts
    WORD,   // MSGSET's wait flag and read id
};

struct ParamDef {
    const char* name;
    PK kind;
    int defaultValue = 0;
    bool required = false;
    int maxItems = 0;  // LIST
};

struct CommandDef {
    const char* name;
    uint8_t opcode;
    std::vector<ParamDef> params;
};

const std::vector<CommandDef>& Commands() {
    static const std::vector<CommandDef> commands = {
        {"EXIT", OP_EXIT, {{"flag", PK::B}, {"value", PK::V}}},
        {"SGET", OP_SGET, {{"reg", PK::R, 0, true}, {"index", PK::V}}},
        {"SSET", OP_SSET, {{"index", PK::V}, {"value", PK::V}}},
        {"WAIT", OP_WAIT, {{"kind", PK::B}, {"frames", PK::V}}},
        {"MSGINIT", OP_MSGINIT, {{"style", PK::V}}},
        {"MSGSET", OP_MSGSET, {{"wait", PK::WORD}, {"readId", PK::WORD}, {"text", PK::M, 0, true}}},
        {"MSGWAIT", OP_MSGWAIT, {{"signal", PK::V}}},
        {"MSGSIGNAL", OP_MSGSIGNAL, {}},
        {"MSGCLOSE", OP_MSGCLOSE, {{"wait", PK::B}}},
        {"LOGSET", OP_LOGSET, {{"text", PK::M, 0, true}}},
        {"SELECT",
         OP_SELECT,
         {{"setId", PK::U, -1},
          {"recordIndex", PK::U, -1},
          {"reg", PK::R, 0, true},
          {"mask", PK::V},
          {"prompt", PK::S},
          {"items", PK::ITEMS, 0, true}}},
        {"WIPE", OP_WIPE, {{"kind", PK::V}, {"flags", PK::V}, {"frames", PK::V}, {"params", PK::P}}},
        {"WIPEWAIT", OP_WIPEWAIT, {}},
        {"BGMPLAY", OP_BGMPLAY, {{"id", PK::V, 0, true}, {"fade", PK::V}, {"once", PK::V}, {"volume", PK::V, 1000}}},
        {"BGMSTOP", OP_BGMSTOP, {{"fade", PK::V}}},
        {"BGMVOL", OP_BGMVOL, {{"volume", PK::V, 0, true}, {"fade", PK::V}}},
        {"BGMWAIT", OP_BGMWAIT, {{"mask", PK::V}}},
        {"BGMSYNC", OP_BGMSYNC, {{"frame", PK::V}}},
        {"SEPLAY",
         OP_SEPLAY,
         {{"channel", PK::V},
          {"id", PK::V, 0, true},
          {"fade", PK::V},
          {"once", PK::V},
          {"volume", PK::V, 1000},
          {"pan", PK::V},
          {"param", PK::V}}},
        {"SESTOP", OP_SESTOP, {{"channel", PK::V}, {"fade", PK::V}}},
        {"SESTOPALL", OP_SESTOPALL, {{"fade", PK::V}}},
        {"SEVOL", OP_SEVOL, {{"channel", PK::V}, {"volume", PK::V, 0, true}, {"fade", PK::V}}},
        {"SEPAN", OP_SEPAN, {{"channel", PK::V}, {"pan", PK::V}, {"fade", PK::V}}},
        {"SEWAIT", OP_SEWAIT, {{"channel", PK::V}, {"mask", PK::V}}},
        {"SEONCE",
         OP_SEONCE,
         {{"id", PK::V, 0, true}, {"volume", PK::V, 1000}, {"pan", PK::V}, {"param", PK::V}, {"mask", PK::V}}},
        {"VOICEPLAY", OP_VOICEPLAY, {{"name", PK::S, 0, true}, {"volume", PK::V, 1000}, {"flags", PK::V}}},
        {"VOICESTOP", OP_VOICESTOP, {}},
        {"VOICEWAIT", OP_VOICEWAIT, {{"mask", PK::V}}},
        {"VOICESYNC", OP_VOICESYNC, {{"frame", PK::V}}},
        {"SAVEINFO", OP_SAVEINFO, {{"slot", PK::V}, {"text", PK::S}}},
        {"AUTOSAVE", OP_AUTOSAVE, {}},
        {"EVBEGIN", OP_EVBEGIN, {{"event", PK::V}}},
        {"EVEND", OP_EVEND, {}},
        {"TIPS", OP_TIPS, {{"tips", PK::V, 0, true}}},
        {"LAYERINIT", OP_LAYERINIT, {{"target", PK::V}}},
        {"LAYERLOAD", OP_LAYERLOAD, {{"target", PK::V}, {"type", PK::V}, {"flags", PK::V}, {"params", PK::P}}},
        {"LAYERUNLOAD", OP_LAYERUNLOAD, {{"target", PK::V}, {"fade", PK::V}}},
        {"LAYERCTRL", OP_LAYERCTRL, {{"target", PK::V}, {"property", PK::V}, {"params", PK::P}}},
        {"LAYERWAIT", OP_LAYERWAIT, {{"target", PK::V}, {"properties", PK::LIST, 0, false, kLayerWaitProperties}}},
        {"LAYERBACK", OP_LAYERBACK, {{"target", PK::V}}},
        {"LAYERSWAP", OP_LAYERSWAP, {{"first", PK::V}, {"second", PK::V}}},
        {"LAYERSELECT", OP_LAYERSELECT, {{"low", PK::V}, {"high", PK::V}}},
        {"MOVIEWAIT", OP_MOVIEWAIT, {{"target", PK::V}, {"kind", PK::V}}},
        {"ANIMEWAIT", OP_ANIMEWAIT, {{"target", PK::V}}},
        {"DEBUGOUT", OP_DEBUGOUT, {{"format", PK::S}, {"values", PK::LIST, 0, false, kDebugOutValues}}},
    };
    return commands;
}

const CommandDef* FindCommandDef(const std::string& name) {
    for (const CommandDef& def : Commands()) {
        if (name == def.name) return &def;
    }
    return nullptr;
}

// Operators of the RPN machine and the CALC forms that compute the same thing.
struct BinaryOp {
    const char* text;
    int precedence;
    int rpn;
    int calc2;  // -1 when CALC2 has no such op
};

const BinaryOp kBinaryOps[] = {
    {"||", 1, RPN_LOR, -1},       {"&&", 2, RPN_LAND, -1},      {"|", 3, RPN_OR, CALC2_OR},
    {"^", 4, RPN_XOR, CALC2_XOR}, {"&", 5, RPN_AND, CALC2_AND}, {"==", 6, RPN_EQ, -1},
    {"!=", 6, RPN_NE, -1},        {"<", 7, RPN_LT, -1},         {"<=", 7, RPN_LE, -1},
    {">", 7, RPN_GT, -1},         {">=", 7, RPN_GE, -1},        {"<<", 8, RPN_SHL, CALC2_SHL},
    {">>", 8, RPN_SHR, CALC2_SHR}, {"+", 9, RPN_ADD, CALC2_ADD}, {"-", 9, RPN_SUB, CALC2_SUB},
    {"*", 10, RPN_MUL, CALC2_MUL}, {"/", 10, RPN_DIV, CALC2_DIV}, {"%", 10, RPN_MOD, CALC2_MOD},
};

const BinaryOp* FindBinary(const std::string& text) {
    for (const BinaryOp& op : kBinaryOps) {
        if (text == op.text) return &op;
    }
    return nullptr;
}

// Functions usable in expressions. rpn < 0: computed by CALC1 (calc1 >= 0) or CALC2.
struct Function {
    const char* name;
    int args;
    int rpn;
    int calc1;
    int calc2;
};

const Function kFunctions[] = {
    {"abs", 1, RPN_ABS, CALC1_ABS, -1},        {"sin", 1, RPN_SIN, CALC1_SIN, -1},
    {"cos", 1, RPN_COS, CALC1_COS, -1},        {"tan", 1, RPN_TAN, CALC1_TAN, -1},
    {"asin", 1, -1, CALC1_ASIN, -1},           {"acos", 1, -1, CALC1_ACOS, -1},
    {"atan", 1, -1, CALC1_ATAN, -1},           {"bitcount", 1, -1, CALC1_BITCOUNT, -1},
    {"ctz", 1, -1, CALC1_CTZ, -1},             {"bool", 1, RPN_BOOL, -1, -1},
    {"fmul", 2, RPN_FMUL, -1, CALC2_FMUL},     {"fdiv", 2, RPN_FDIV, -1, CALC2_FDIV},
    {"atan2", 2, -1, -1, CALC2_ATAN2},         {"setbit", 2, -1, -1, CALC2_SETBIT},
    {"clearbit", 2, -1, -1, CALC2_CLEARBIT},   {"bit", 2, -1, -1, -1},
};

const Function* FindFunction(const std::string& name) {
    for (const Function& f : kFunctions) {
        if (name == f.name) return &f;
    }
    return nullptr;
}

const std::set<std::string>& Keywords() {
    static const std::set<std::string> words = {
        "const", "var",  "sub",   "return", "if",        "else",   "while", "break",   "continue", "switch",
        "case",  "default", "goto", "call", "exit",      "push",   "pop",   "fill",    "mask",     "picture",
        "bustup", "music", "se",  "movie",  "voicemask", "gallery", "musicroom", "word", "chapter", "true",
        "false", "selector", "random", "find", "tget",   "ref"};
    return words;
}

int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

class CodeGen {
public:
    CodeGen(std::vector<Diagnostic>& diagnostics) : diagnostics_(diagnostics) {
        symbols_["selector"] = {SymbolKind::VAR, 0, "", {}};
        used_.insert(0);
    }

    void CompileFile(std::vector<Token> tokens);
    void Finish();
    std::vector<uint8_t> Build() const { return writer_.Build(); }

private:
    // --- tokens
    // Inside [ ] a list may run over several lines, so newlines are skipped there.
    void SkipListNewlines() {
        while (listDepth_ > 0 && pos_ < tokens_.size() - 1 && tokens_[pos_].kind == Tok::Newline) ++pos_;
    }
    const Token& Peek(int ahead = 0) {
        SkipListNewlines();
        const size_t at = pos_ + static_cast<size_t>(ahead);
        return at < tokens_.size() ? tokens_[at] : tokens_.back();
    }
    const Token& Next() {
        const Token& t = Peek();
        if (pos_ < tokens_.size() - 1) ++pos_;
        return t;
    }
    bool IsPunct(const char* p, int ahead = 0) {
        return Peek(ahead).kind == Tok::Punct && Peek(ahead).text == p;
    }
    bool IsIdent(const char* word, int ahead = 0) {
        return Peek(ahead).kind == Tok::Ident && Peek(ahead).text == word;
    }
    bool AtLineEnd() {
        return Peek().kind == Tok::Newline || Peek().kind == Tok::End || IsPunct(";") || IsPunct("}");
    }
    bool Accept(const char* p) {
        if (!IsPunct(p)) return false;
        Next();
        return true;
    }
    bool Expect(const char* p) {
        if (Accept(p)) return true;
        Error(Peek().pos, std::string("expected '") + p + "' " + Found());
        return false;
    }
    std::string Found() {
        const Token& t = Peek();
        switch (t.kind) {
            case Tok::End: return "at the end of the file";
            case Tok::Newline: return "at the end of the line";
            case Tok::String: return "before a string";
            default: return "before '" + t.text + "'";
        }
    }
    bool ExpectIdent(std::string& name) {
        if (Peek().kind != Tok::Ident) {
            Error(Peek().pos, "expected a name " + Found());
            return false;
        }
        name = Next().text;
        return true;
    }
    bool ExpectString(const Token*& token) {
        if (Peek().kind != Tok::String) {
            Error(Peek().pos, "expected a string " + Found());
            return false;
        }
        token = &Next();
        return true;
    }
    void EndStatement();
    void SkipLine();

    void Error(const SourcePos& pos, const std::string& message) {
        if (diagnostics_.size() < kMaxErrors) diagnostics_.push_back({pos, message});
        else if (diagnostics_.size() == kMaxErrors) diagnostics_.push_back({pos, "too many errors; stopping"});
        failed_ = true;
    }
    bool Failed() const { return failed_; }
    bool TooMany() const { return diagnostics_.size() > kMaxErrors; }

    // --- statements
    void Statement();
    void Block();  // '{' statements '}'
    void Declaration(const std::string& word);
    void VarDecl();
    void ConstDecl();
    void SubDecl();
    void TableDecl(const std::string& word);
    void Command(const CommandDef& def);
    void IfStatement();
    void WhileStatement();
    void SwitchStatement();
    void AssignmentOrCall();
    void CallStatement(const std::string& name, const SourcePos& pos);
    void Exit();
    void PushPop(bool push);
    void Fill();

    // --- expressions
    ExprPtr ParseExpr();
    ExprPtr ParseTernary();
    ExprPtr ParseBinary(int precedence);
    ExprPtr ParseUnary();
    ExprPtr ParsePrimary();
    bool Resolve(Expr& e);  // names to NUM or REF; false on error
    bool ResolveNow(Expr& e);
    bool Fold(Expr& e, int64_t& value);
    bool ConstValue(ExprPtr e, int64_t& value, const char* what);
    int Materialize(Expr& e);  // raw operand
    void Assign(int dest, Expr& e, const SourcePos& pos);
    void Lower(Expr& e);  // CALC-only calls into temps
    void EmitRpn(const Expr& e, int& depth, int& maxDepth);
    void CondJump(Expr& e, bool jumpIf, int label);
    bool IsLeaf(const Expr& e) const { return e.kind == Expr::NUM || e.kind == Expr::REF; }
    // A variable, or a constant whose 32-bit value a 16-bit register holds unchanged: only
    // these may become CALC and BRANCH operands, which the machine reads as 16-bit values.
    // Comparisons and logical operators give -1 or 0, which 16 bits hold.
    bool IsFlag(const Expr& e) const {
        if (e.kind == Expr::UNARY) return e.text == "!";
        if (e.kind == Expr::CALL) return e.text == "bool" || e.text == "bit";
        if (e.kind != Expr::BINARY) return false;
        static const std::set<std::string> flags = {"==", "!=", "<", "<=", ">", ">=", "&&", "||"};
        return flags.count(e.text) != 0;
    }
    bool Exact16(Expr& e) {
        int64_t v = 0;
        if (Fold(e, v)) return Wrap32(v) >= -32768 && Wrap32(v) <= 32767;
        return e.kind == Expr::REF;
    }
    int AllocTemp(const SourcePos& pos);
    // Registers hold 16 bits; a constant is taken as signed or, up to 65535, as unsigned.
    bool Fits16(int64_t value, const SourcePos& pos) {
        if (value >= -32768 && value <= 65535) return true;
        Error(pos, "value " + std::to_string(value) + " does not fit in 16 bits");
        return false;
    }

    // --- output helpers
    int NewLabel() {
        labels_.emplace_back();
        return static_cast<int>(labels_.size() - 1);
    }
    void PlaceLabel(int label) {
        labels_[label].offset = writer_.Here();
        for (uint32_t at : labels_[label].fixups) writer_.Patch32(at, writer_.Here());
        labels_[label].fixups.clear();
    }
    void EmitTarget(int label) {
        if (labels_[label].offset >= 0) {
            writer_.Emit32(static_cast<uint32_t>(labels_[label].offset));
        } else {
            labels_[label].fixups.push_back(writer_.Here());
            writer_.Emit32(0);
        }
    }
    void EmitJump(int label) {
        writer_.Emit8(OP_JMP);
        EmitTarget(label);
    }
    std::string EncodeString(const Token& token, bool message, size_t limit);
    std::string EncodeExprString(const Expr& e, bool message, size_t limit) {
        return e.token ? EncodeString(*e.token, message, limit) : std::string();
    }
    int UserLabel(const std::string& name) {
        auto it = userLabels_.find(name);
        if (it != userLabels_.end()) return it->second.label;
        const int label = NewLabel();
        userLabels_[name] = {label, false, {}, {}, {}, {}};
        return label;
    }
    void Define(const std::string& name, const Symbol& symbol);
    bool CheckNewName(const std::string& name, const SourcePos& pos);
    bool IsUnknownCommand(const std::string& word);

    std::vector<Diagnostic>& diagnostics_;
    bool failed_ = false;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    int listDepth_ = 0;
    int blockDepth_ = 0;
    SnrWriter writer_;
    std::map<std::string, Symbol> symbols_;
    std::set<int> used_;  // registers of variables
    int nextRegister_ = 1;
    int nextTemp_ = kFirstTemp;
    std::vector<Label> labels_;
    struct UserLabel_ {
        int label;
        bool placed;
        SourcePos placedAt;
        std::vector<SourcePos> uses;
        // The subroutine around the label and around each use ("" at top level): a jump
        // between them would leave a return address or argument frame behind.
        std::string placedIn;
        std::vector<std::string> usedIn;
    };
    std::string currentSub_;
    std::map<std::string, UserLabel_> userLabels_;
    std::map<std::string, Sub> subs_;
    std::map<std::string, int> tableCounts_;
    // The current subroutine's arguments; null at top level.
    const std::vector<std::string>* args_ = nullptr;
    bool inSubWithArgs_ = false;
    bool inSub_ = false;
    struct Loop {
        int breakLabel;
        int continueLabel;  // -1 for a switch
    };
    std::vector<Loop> loops_;
    // Read ids: fixed ones and the MSGSETs still waiting for one.
    std::map<int, SourcePos> fixedReadIds_;
    struct AutoRead {
        uint32_t wordAt;
        bool wait;
    };
    std::vector<AutoRead> autoReads_;
    int novels_ = 0;
};

// ---------------------------------------------------------------------------------------
// Statements

void CodeGen::CompileFile(std::vector<Token> tokens) {
    tokens_ = std::move(tokens);
    pos_ = 0;
    while (Peek().kind != Tok::End && !TooMany()) {
        if (Peek().kind == Tok::Newline || IsPunct(";")) {
            Next();
            continue;
        }
        if (IsPunct("}")) {
            Error(Peek().pos, "'}' without a matching '{'");
            Next();
            continue;
        }
        Statement();
    }
}

void CodeGen::SkipLine() {
    int depth = 0;
    while (Peek().kind != Tok::End) {
        if (Peek().kind == Tok::Newline && depth <= 0) break;
        if (IsPunct("{")) ++depth;
        if (IsPunct("}")) {
            if (depth == 0) return;
            if (--depth == 0) {
                Next();
                return;
            }
        }
        Next();
    }
}

void CodeGen::EndStatement() {
    if (Peek().kind == Tok::Newline || IsPunct(";")) {
        Next();
        return;
    }
    if (Peek().kind == Tok::End || IsPunct("}")) return;
    Error(Peek().pos, "unexpected " + std::string(Peek().kind == Tok::String ? "string" : "'" + Peek().text + "'") +
                          " after the statement");
    SkipLine();
}

void CodeGen::Block() {
    if (!Expect("{")) {
        SkipLine();
        return;
    }
    ++blockDepth_;
    while (!IsPunct("}") && Peek().kind != Tok::End && !TooMany()) {
        if (Peek().kind == Tok::Newline || IsPunct(";")) {
            Next();
            continue;
        }
        Statement();
    }
    --blockDepth_;
    Expect("}");
}

void CodeGen::Statement() {
    nextTemp_ = kFirstTemp;
    const Token& t = Peek();
    const size_t errorsBefore = diagnostics_.size();
    if (t.kind == Tok::Ident) {
        const std::string word = t.text;
        if (word == "const" || word == "var" || word == "sub" || word == "mask" || word == "picture" ||
            word == "bustup" || word == "music" || word == "se" || word == "movie" || word == "voicemask" ||
            word == "gallery" || word == "musicroom" || word == "word" || word == "chapter") {
            Declaration(word);
        } else if (word == "if") {
            IfStatement();
        } else if (word == "while") {
            WhileStatement();
        } else if (word == "switch") {
            SwitchStatement();
        } else if (word == "goto") {
            Next();
            std::string name;
            const SourcePos pos = Peek().pos;
            if (ExpectIdent(name)) {
                const int label = UserLabel(name);
                userLabels_[name].uses.push_back(pos);
                userLabels_[name].usedIn.push_back(currentSub_);
                EmitJump(label);
                EndStatement();
            }
        } else if (word == "call") {
            Next();
            std::string name;
            const SourcePos pos = Peek().pos;
            if (ExpectIdent(name)) CallStatement(name, pos);
        } else if (word == "return") {
            const SourcePos pos = Next().pos;
            if (!inSub_) Error(pos, "'return' outside a subroutine");
            writer_.Emit8(inSubWithArgs_ ? OP_RETA : OP_RET);
            EndStatement();
        } else if (word == "break" || word == "continue") {
            const SourcePos pos = Next().pos;
            int target = -1;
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
            if (target < 0) Error(pos, "'" + word + "' outside a loop");
            else EmitJump(target);
            EndStatement();
        } else if (word == "exit") {
            Exit();
        } else if (word == "push" || word == "pop") {
            PushPop(word == "push");
        } else if (word == "fill") {
            Fill();
        } else if (word == "case" || word == "default") {
            Error(t.pos, "'" + word + "' is only allowed directly inside a switch");
            Next();
            SkipLine();
        } else if (word == "else") {
            Error(t.pos, "'else' without 'if'");
            Next();
            SkipLine();
        } else if (const CommandDef* def = FindCommandDef(word)) {
            Command(*def);
        } else if (IsPunct(":", 1)) {
            const SourcePos pos = Next().pos;
            Next();
            if (Keywords().count(word)) Error(pos, "'" + word + "' is a keyword and cannot name a label");
            const int label = UserLabel(word);
            UserLabel_& info = userLabels_[word];
            if (info.placed) {
                Error(pos, "label '" + word + "' is already defined at line " + std::to_string(info.placedAt.line));
            } else {
                info.placed = true;
                info.placedAt = pos;
                info.placedIn = currentSub_;
                PlaceLabel(label);
            }
        } else if (IsUnknownCommand(word)) {
            std::string hint;
            for (const CommandDef& def : Commands()) {
                std::string upper = word;
                for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                if (upper == def.name) hint = std::string(" (story commands are written in capitals: ") + def.name + ")";
            }
            Error(t.pos, "unknown command '" + word + "'" + hint);
            SkipLine();
        } else {
            AssignmentOrCall();
        }
    } else if (t.kind == Tok::Punct && t.text == "[") {
        AssignmentOrCall();
    } else {
        Error(t.pos, t.kind == Tok::String ? "a string cannot start a statement" : "unexpected '" + t.text + "'");
        SkipLine();
    }
    // A statement that reported an error resumes at the next line.
    if (diagnostics_.size() > errorsBefore && pos_ > 0 && tokens_[pos_ - 1].kind != Tok::Newline &&
        !(tokens_[pos_ - 1].kind == Tok::Punct && tokens_[pos_ - 1].text == "}") && Peek().kind != Tok::Newline &&
        Peek().kind != Tok::End && !IsPunct("}")) {
        SkipLine();
    }
}

// A name nobody declared, followed by parameters or by nothing, was meant as a command.
bool CodeGen::IsUnknownCommand(const std::string& word) {
    if (symbols_.count(word) || subs_.count(word) || Keywords().count(word)) return false;
    if (args_ && std::find(args_->begin(), args_->end(), word) != args_->end()) return false;
    return Peek(1).kind == Tok::Ident || Peek(1).kind == Tok::Newline || Peek(1).kind == Tok::End ||
           IsPunct(";", 1) || IsPunct("}", 1);
}

bool CodeGen::CheckNewName(const std::string& name, const SourcePos& pos) {
    if (Keywords().count(name) || FindCommandDef(name) || FindFunction(name)) {
        Error(pos, "'" + name + "' is reserved and cannot be declared");
        return false;
    }
    auto it = symbols_.find(name);
    if (it != symbols_.end()) {
        Error(pos, "'" + name + "' is already declared" +
                       (it->second.pos.line > 0 ? " at line " + std::to_string(it->second.pos.line) : ""));
        return false;
    }
    if (subs_.count(name) && subs_[name].defined) {
        Error(pos, "'" + name + "' is already a subroutine");
        return false;
    }
    return true;
}

void CodeGen::Define(const std::string& name, const Symbol& symbol) { symbols_[name] = symbol; }

void CodeGen::Declaration(const std::string& word) {
    if (word == "const") ConstDecl();
    else if (word == "var") VarDecl();
    else if (word == "sub") SubDecl();
    else TableDecl(word);
}

void CodeGen::ConstDecl() {
    Next();
    std::string name;
    const SourcePos pos = Peek().pos;
    if (!ExpectIdent(name) || !Expect("=")) return;
    int64_t value = 0;
    if (!ConstValue(ParseExpr(), value, "a constant's value")) return;
    if (CheckNewName(name, pos)) Define(name, {SymbolKind::CONST, static_cast<int>(value), "", pos});
    EndStatement();
}

void CodeGen::VarDecl() {
    Next();
    do {
        std::string name;
        const SourcePos pos = Peek().pos;
        if (!ExpectIdent(name)) return;
        int reg = -1;
        if (Accept("@")) {
            int64_t value = 0;
            if (!ConstValue(ParseUnary(), value, "a register number")) return;
            if (value < 1 || value >= kFirstTemp) {
                Error(pos, "register " + std::to_string(value) + " is outside 1-" + std::to_string(kFirstTemp - 1));
                continue;
            }
            reg = static_cast<int>(value);
            if (used_.count(reg)) {
                Error(pos, "register " + std::to_string(reg) + " is already used by another variable");
                continue;
            }
        } else {
            while (used_.count(nextRegister_)) ++nextRegister_;
            if (nextRegister_ >= kFirstTemp) {
                Error(pos, "no register left for '" + name + "'");
                continue;
            }
            reg = nextRegister_;
        }
        if (!CheckNewName(name, pos)) continue;
        used_.insert(reg);
        Define(name, {SymbolKind::VAR, reg, "", pos});
        // An initial value is an assignment where the declaration stands.
        if (Accept("=")) {
            const SourcePos valuePos = Peek().pos;
            ExprPtr value = ParseExpr();
            if (!value) return;
            Assign(GlobalRef(reg), *value, valuePos);
        }
    } while (Accept(","));
    EndStatement();
}

void CodeGen::SubDecl() {
    const SourcePos subPos = Next().pos;
    if (blockDepth_ > 0) {
        Error(subPos, "a subroutine cannot be declared inside another statement");
    }
    std::string name;
    const SourcePos pos = Peek().pos;
    if (!ExpectIdent(name)) return;
    if (symbols_.count(name) || Keywords().count(name) || FindCommandDef(name) || FindFunction(name)) {
        Error(pos, "'" + name + "' is already declared or reserved");
    }
    std::vector<std::string> params;
    if (Accept("(")) {
        if (!IsPunct(")")) {
            do {
                std::string param;
                const SourcePos paramPos = Peek().pos;
                if (!ExpectIdent(param)) return;
                if (std::find(params.begin(), params.end(), param) != params.end()) {
                    Error(paramPos, "argument '" + param + "' is listed twice");
                }
                params.push_back(param);
            } while (Accept(","));
        }
        if (!Expect(")")) return;
    }
    if (params.size() > 255) Error(pos, "a subroutine takes at most 255 arguments");
    Sub& sub = subs_[name];
    if (sub.defined) Error(pos, "subroutine '" + name + "' is already defined at line " + std::to_string(sub.declared.line));
    if (sub.label < 0) sub.label = NewLabel();
    sub.defined = true;
    sub.params = static_cast<int>(params.size());
    sub.declared = pos;

    // The body is placed where it is declared; the code around it jumps over it.
    const int skip = NewLabel();
    EmitJump(skip);
    PlaceLabel(sub.label);
    const bool wasInSub = inSub_;
    inSub_ = true;
    currentSub_ = name;
    inSubWithArgs_ = !params.empty();
    args_ = &params;
    std::vector<Loop> outerLoops;
    outerLoops.swap(loops_);
    Block();
    writer_.Emit8(params.empty() ? OP_RET : OP_RETA);
    loops_.swap(outerLoops);
    args_ = nullptr;
    currentSub_.clear();
    inSub_ = wasInSub;
    inSubWithArgs_ = false;
    PlaceLabel(skip);
    EndStatement();
}

// Table entries: NAME "file" ... with named options; see docs/scenario.md.
void CodeGen::TableDecl(const std::string& word) {
    const SourcePos declPos = Next().pos;
    const bool named = word != "voicemask" && word != "gallery" && word != "musicroom" && word != "chapter";
    std::string name;
    SourcePos namePos = Peek().pos;
    if (named && !ExpectIdent(name)) return;

    std::vector<const Token*> strings;
    std::vector<ExprPtr> positional;
    std::map<std::string, ExprPtr> options;
    std::map<std::string, SourcePos> optionPos;
    while (!AtLineEnd()) {
        if (Peek().kind == Tok::String) {
            strings.push_back(&Next());
        } else if (Peek().kind == Tok::Ident && IsPunct("=", 1)) {
            const Token& key = Next();
            Next();
            if (options.count(key.text)) Error(key.pos, "option '" + key.text + "' is given twice");
            optionPos[key.text] = key.pos;
            options[key.text] = ParseExpr();
        } else {
            positional.push_back(ParseExpr());
            if (Failed() && !positional.back()) return;
        }
    }
    auto str = [&](size_t i, bool required, const char* what) -> std::string {
        if (i < strings.size()) return EncodeString(*strings[i], false, 254);
        if (required) Error(declPos, word + " needs " + what);
        return std::string();
    };
    auto option = [&](const char* key, int64_t fallback) -> int64_t {
        auto it = options.find(key);
        if (it == options.end()) return fallback;
        int64_t value = fallback;
        ConstValue(std::move(it->second), value, key);
        options.erase(it);
        return value;
    };
    auto maxStrings = [&](size_t n) {
        if (strings.size() > n) Error(strings[n]->pos, "too many strings for " + word);
    };
    auto checkRange = [&](int64_t value, int64_t lo, int64_t hi, const char* what) {
        if (value < lo || value > hi) {
            Error(declPos, std::string(what) + " " + std::to_string(value) + " is outside " + std::to_string(lo) + "-" +
                               std::to_string(hi));
        }
    };
    int index = tableCounts_[word];
    if (word == "mask") {
        writer_.AddMask(str(0, true, "a file name"));
        maxStrings(1);
    } else if (word == "picture") {
        const std::string file = str(0, true, "a file name");
        const int64_t link = option("link", -1);
        checkRange(link, -1, 32767, "link");
        writer_.AddPicture(file, static_cast<int>(link));
        maxStrings(1);
    } else if (word == "bustup" || word == "music") {
        const std::string file = str(0, true, "a file name");
        const std::string second = str(1, false, "");
        const int64_t number = option("number", word == "music" ? -1 : 0);
        checkRange(number, -32768, 32767, "number");
        if (word == "bustup") writer_.AddBustup(file, second, static_cast<int>(number));
        else writer_.AddMusic(file, second, static_cast<int>(number));
        maxStrings(2);
    } else if (word == "se") {
        writer_.AddSound(str(0, true, "a file name"));
        maxStrings(1);
    } else if (word == "movie") {
        const std::string file = str(0, true, "a file name");
        const int64_t music = option("music", -1);
        const int64_t picture = option("picture", -1);
        checkRange(music, -1, 32767, "music");
        checkRange(picture, -1, 32767, "picture");
        writer_.AddMovie(file, static_cast<int>(music), static_cast<int>(picture));
        maxStrings(1);
    } else if (word == "voicemask") {
        const std::string pattern = str(0, true, "a file-name pattern");
        int64_t mask = option("mask", 0);
        if (!positional.empty()) {
            ConstValue(std::move(positional[0]), mask, "the mask");
            positional.erase(positional.begin());
        } else if (!optionPos.count("mask")) {
            Error(declPos, "voicemask needs a mask");
        }
        writer_.AddVoiceMask(pattern, Wrap32(mask));
        maxStrings(1);
    } else if (word == "word") {
        const std::string label = str(0, true, "a label, a title and a description");
        const std::string title = str(1, true, "a title");
        const std::string description = str(2, true, "a description");
        writer_.AddWord(label, title, description);
        maxStrings(3);
    } else if (word == "gallery" || word == "chapter") {
        // gallery ID "thumbnail" [pictures]; chapter MUSIC "title" ["page", ...]
        int64_t id = 0;
        if (positional.empty()) {
            Error(declPos, word + " needs " + (word == "gallery" ? "a tab number" : "a music number"));
        } else {
            ConstValue(std::move(positional[0]), id, word == "gallery" ? "the tab number" : "the music number");
            positional.erase(positional.begin());
        }
        checkRange(id, word == "gallery" ? 0 : -32768, 65535, "number");
        const std::string title = str(0, true, word == "gallery" ? "a thumbnail name" : "a title");
        maxStrings(1);
        ExprPtr list;
        if (!positional.empty() && positional[0] && positional[0]->kind == Expr::LIST) {
            list = std::move(positional[0]);
            positional.erase(positional.begin());
        } else {
            Error(declPos, word + " needs a list in [ ]");
        }
        if (word == "gallery") {
            std::vector<int> pictures;
            if (list) {
                for (ExprPtr& kid : list->kids) {
                    int64_t picture = 0;
                    if (ConstValue(std::move(kid), picture, "a picture")) pictures.push_back(static_cast<int>(picture));
                }
            }
            if (pictures.size() > kGalleryPictures) {
                Error(declPos, "a gallery set holds at most 33 pictures, not " + std::to_string(pictures.size()));
            }
            writer_.AddGallery(static_cast<int>(id), title, pictures);
        } else {
            std::vector<std::string> pages;
            if (list) {
                for (ExprPtr& kid : list->kids) {
                    if (kid && kid->kind == Expr::STRING) pages.push_back(EncodeExprString(*kid, true, 65534));
                    else Error(kid ? kid->pos : declPos, "a chapter's pages are strings");
                }
            }
            if (++novels_ > static_cast<int>(kNovelChapters)) Error(declPos, "at most 8 chapters");
            writer_.AddNovel(static_cast<int>(id), title, pages);
        }
    } else if (word == "musicroom") {
        const int64_t music = option("music", 0);
        const int64_t image = option("image", 0);
        const int64_t extra = option("extra", 0);
        if (!optionPos.count("music")) Error(declPos, "musicroom needs music=");
        checkRange(music, -32768, 32767, "music");
        checkRange(image, -32768, 32767, "image");
        checkRange(extra, -32768, 32767, "extra");
        writer_.AddMusicRoom(static_cast<int>(music), static_cast<int>(image), static_cast<int>(extra));
    }
    for (auto& [key, value] : options) Error(optionPos[key], word + " has no option '" + key + "'");
    for (ExprPtr& extra : positional) {
        if (extra) Error(extra->pos, "unexpected value in " + word);
    }
    ++tableCounts_[word];
    if (named && CheckNewName(name, namePos)) Define(name, {SymbolKind::TABLE, index, word, namePos});
    EndStatement();
}

void CodeGen::IfStatement() {
    const int end = NewLabel();
    for (;;) {
        Next();  // "if"
        ExprPtr cond = ParseExpr();
        const int elseLabel = NewLabel();
        if (cond) CondJump(*cond, false, elseLabel);
        Block();
        size_t ahead = 0;
        while (Peek(static_cast<int>(ahead)).kind == Tok::Newline) ++ahead;
        if (IsIdent("else", static_cast<int>(ahead))) {
            for (size_t k = 0; k < ahead; ++k) Next();
            Next();
            EmitJump(end);
            PlaceLabel(elseLabel);
            if (IsIdent("if")) continue;
            Block();
            break;
        }
        PlaceLabel(elseLabel);
        break;
    }
    PlaceLabel(end);
    EndStatement();
}

void CodeGen::WhileStatement() {
    Next();
    const int top = NewLabel();
    const int end = NewLabel();
    PlaceLabel(top);
    ExprPtr cond = ParseExpr();
    if (cond) CondJump(*cond, false, end);
    loops_.push_back({end, top});
    Block();
    loops_.pop_back();
    EmitJump(top);
    PlaceLabel(end);
    EndStatement();
}

// The case bodies come first and the dispatch after them, because the table needs every
// case value: a JMPR table when the values span at most 256, a chain of BRANCHes otherwise.
void CodeGen::SwitchStatement() {
    const SourcePos pos = Next().pos;
    ExprPtr subject = ParseExpr();
    const int dispatch = NewLabel();
    const int end = NewLabel();
    EmitJump(dispatch);
    std::vector<std::pair<int64_t, int>> cases;
    int defaultLabel = -1;
    if (!Expect("{")) {
        SkipLine();
        return;
    }
    loops_.push_back({end, -1});
    while (!IsPunct("}") && Peek().kind != Tok::End && !TooMany()) {
        if (Peek().kind == Tok::Newline || IsPunct(";")) {
            Next();
            continue;
        }
        const int body = NewLabel();
        if (IsIdent("case")) {
            Next();
            do {
                const SourcePos valuePos = Peek().pos;
                int64_t value = 0;
                if (!ConstValue(ParseTernary(), value, "a case value")) break;
                for (auto& c : cases) {
                    if (c.first == value) Error(valuePos, "case " + std::to_string(value) + " is listed twice");
                }
                cases.push_back({value, body});
            } while (Accept(","));
        } else if (IsIdent("default")) {
            if (defaultLabel >= 0) Error(Peek().pos, "a second 'default'");
            Next();
            defaultLabel = body;
        } else {
            Error(Peek().pos, "expected 'case' or 'default' " + Found());
            SkipLine();
            continue;
        }
        PlaceLabel(body);
        Block();
        EmitJump(end);
    }
    loops_.pop_back();
    Expect("}");
    PlaceLabel(dispatch);
    nextTemp_ = kFirstTemp;
    if (subject && !cases.empty()) {
        int64_t lo = cases[0].first;
        int64_t hi = lo;
        for (auto& c : cases) {
            lo = std::min(lo, c.first);
            hi = std::max(hi, c.first);
        }
        if (hi - lo < 256) {
            int index;
            if (lo == 0) {
                index = Materialize(*subject);
            } else {
                auto shifted = std::make_unique<Expr>();
                shifted->kind = Expr::BINARY;
                shifted->text = "-";
                shifted->pos = pos;
                shifted->kids.push_back(std::move(subject));
                auto offset = std::make_unique<Expr>();
                offset->kind = Expr::NUM;
                offset->value = lo;
                shifted->kids.push_back(std::move(offset));
                index = Materialize(*shifted);
            }
            const int fallback = defaultLabel >= 0 ? defaultLabel : end;
            writer_.Emit8(OP_JMPR);
            writer_.Emit16(index);
            writer_.Emit16(static_cast<int>(hi - lo + 1));
            for (int64_t v = lo; v <= hi; ++v) {
                int target = fallback;
                for (auto& c : cases) {
                    if (c.first == v) target = c.second;
                }
                EmitTarget(target);
            }
        } else {
            const int value = Materialize(*subject);
            for (auto& c : cases) {
                if (c.first < kMinConstant || c.first > 32767) {
                    Error(pos, "case value " + std::to_string(c.first) + " does not fit in an operand");
                    continue;
                }
                writer_.Emit8(OP_BRANCH);
                writer_.Emit8(COND_EQ);
                writer_.Emit16(value);
                writer_.Emit16(static_cast<int>(c.first));
                EmitTarget(c.second);
            }
        }
    }
    if (defaultLabel >= 0) EmitJump(defaultLabel);
    PlaceLabel(end);
    EndStatement();
}

void CodeGen::CallStatement(const std::string& name, const SourcePos& pos) {
    std::vector<ExprPtr> args;
    if (Accept("(")) {
        if (!IsPunct(")")) {
            do {
                args.push_back(ParseExpr());
            } while (Accept(","));
        }
        if (!Expect(")")) return;
    }
    Sub& sub = subs_[name];
    if (sub.label < 0) sub.label = NewLabel();
    sub.calls.push_back({pos, static_cast<int>(args.size())});
    if (args.size() > 255) {
        Error(pos, "at most 255 arguments");
        return;
    }
    if (args.empty()) {
        writer_.Emit8(OP_CALL);
        EmitTarget(sub.label);
    } else {
        std::vector<int> operands;
        for (ExprPtr& arg : args) operands.push_back(arg ? Materialize(*arg) : 0);
        writer_.Emit8(OP_CALLA);
        EmitTarget(sub.label);
        writer_.Emit8(static_cast<int>(operands.size()));
        for (int operand : operands) writer_.Emit16(operand);
    }
    EndStatement();
}

void CodeGen::Exit() {
    Next();
    int value = 0;
    if (!AtLineEnd()) {
        ExprPtr e = ParseExpr();
        if (e) value = Materialize(*e);
    }
    writer_.Emit8(OP_EXIT);
    writer_.Emit8(0);
    writer_.Emit16(value);
    EndStatement();
}

void CodeGen::PushPop(bool push) {
    const SourcePos pos = Next().pos;
    std::vector<int> operands;
    do {
        ExprPtr e = ParseExpr();
        if (!e) return;
        if (push) {
            operands.push_back(Materialize(*e));
        } else {
            if (!Resolve(*e)) return;
            if (e->kind != Expr::REF) {
                Error(e->pos, "pop needs variables");
                return;
            }
            operands.push_back(static_cast<int>(e->value));
        }
    } while (Accept(","));
    if (operands.size() > 255) {
        Error(pos, "at most 255 values");
        return;
    }
    writer_.Emit8(push ? OP_PUSH : OP_POP);
    writer_.Emit8(static_cast<int>(operands.size()));
    for (int operand : operands) writer_.Emit16(operand);
    EndStatement();
}

void CodeGen::Fill() {
    const SourcePos pos = Next().pos;
    ExprPtr value = ParseExpr();
    if (!value || !Expect(",")) return;
    const int source = Materialize(*value);
    std::vector<int> dests;
    do {
        ExprPtr e = ParseExpr();
        if (!e || !Resolve(*e)) return;
        if (e->kind != Expr::REF) {
            Error(e->pos, "fill needs variables after the value");
            return;
        }
        dests.push_back(static_cast<int>(e->value));
    } while (Accept(","));
    if (dests.size() > 65535) Error(pos, "too many variables");
    writer_.Emit8(OP_FILLA);
    writer_.Emit16(source);
    writer_.Emit16(static_cast<int>(dests.size()));
    for (int dest : dests) writer_.Emit16(dest);
    EndStatement();
}

// x = e, x op= e, [a, b][i] = v, name(args), and the assignment-only forms.
void CodeGen::AssignmentOrCall() {
    const SourcePos pos = Peek().pos;
    if (Peek().kind == Tok::Ident && IsPunct("(", 1)) {
        const std::string name = Next().text;
        CallStatement(name, pos);
        return;
    }
    ExprPtr target = ParseUnary();
    if (!target) return;
    // [a, b, c][i] = v: the list form parses as an index call.
    if (target->kind == Expr::CALL && target->text == "[]") {
        if (!Expect("=")) return;
        ExprPtr value = ParseExpr();
        if (!value) return;
        const int source = Materialize(*value);
        const int index = Materialize(*target->kids[1]);
        std::vector<int> dests;
        for (ExprPtr& kid : target->kids[0]->kids) {
            if (!Resolve(*kid)) return;
            if (kid->kind != Expr::REF) {
                Error(kid->pos, "only variables can be stored into");
                return;
            }
            dests.push_back(static_cast<int>(kid->value));
        }
        writer_.Emit8(OP_STA);
        writer_.Emit16(source);
        writer_.Emit16(index);
        writer_.Emit16(static_cast<int>(dests.size()));
        for (int dest : dests) writer_.Emit16(dest);
        EndStatement();
        return;
    }
    if (target->kind != Expr::NAME) {
        Error(pos, "expected a statement");
        return;
    }
    const std::string name = target->text;
    if (!Resolve(*target)) return;
    if (target->kind != Expr::REF) {
        Error(pos, "'" + name + "' is not a variable");
        return;
    }
    const int dest = static_cast<int>(target->value);
    std::string op;
    if (Peek().kind == Tok::Punct) op = Peek().text;
    if (op.empty() || op.back() != '=' || op == "==" || op == "!=" || op == "<=" || op == ">=") {
        Error(Peek().pos, "expected '=' " + Found());
        return;
    }
    Next();
    const SourcePos valuePos = Peek().pos;
    ExprPtr value = ParseExpr();
    if (!value) return;
    // The forms that are whole instructions of their own.
    if (value->kind == Expr::CALL &&
        (value->text == "random" || value->text == "find" || value->text == "tget" || value->text == "ref")) {
        const std::string fn = value->text;
        std::vector<ExprPtr>& args = value->kids;
        if (op != "=") {
            Error(valuePos, fn + "() needs a plain '='");
            return;
        }
        if (fn == "ref") {
            if (args.size() != 1 || !Resolve(*args[0]) || args[0]->kind != Expr::REF) {
                Error(valuePos, "ref takes one variable");
                return;
            }
            writer_.Emit8(OP_CALC2);
            writer_.Emit8(CALC2_REF);
            writer_.Emit16(dest);
            writer_.Emit16(static_cast<int>(args[0]->value));
        } else if (fn == "random" || fn == "tget") {
            if (args.size() != 2) {
                Error(valuePos, fn + " takes two values");
                return;
            }
            const int a = Materialize(*args[0]);
            const int b = Materialize(*args[1]);
            writer_.Emit8(fn == "random" ? OP_RANDOM : OP_TGET);
            writer_.Emit16(dest);
            writer_.Emit16(a);
            writer_.Emit16(b);
        } else {
            if (args.size() < 1 || args.size() > 256) {
                Error(valuePos, "find takes a value and up to 255 candidates");
                return;
            }
            std::vector<int> operands;
            for (ExprPtr& arg : args) operands.push_back(Materialize(*arg));
            writer_.Emit8(OP_FIND);
            writer_.Emit16(dest);
            writer_.Emit16(operands[0]);
            writer_.Emit8(static_cast<int>(operands.size() - 1));
            for (size_t i = 1; i < operands.size(); ++i) writer_.Emit16(operands[i]);
        }
        EndStatement();
        return;
    }
    if (value->kind == Expr::CALL && value->text == "[]") {
        if (op != "=") {
            Error(valuePos, "a list lookup needs a plain '='");
            return;
        }
        const int index = Materialize(*value->kids[1]);
        std::vector<int> operands;
        for (ExprPtr& kid : value->kids[0]->kids) operands.push_back(Materialize(*kid));
        writer_.Emit8(OP_LDA);
        writer_.Emit16(dest);
        writer_.Emit16(index);
        writer_.Emit16(static_cast<int>(operands.size()));
        for (int operand : operands) writer_.Emit16(operand);
        EndStatement();
        return;
    }
    if (op != "=") {
        const std::string binary = op.substr(0, op.size() - 1);
        const BinaryOp* def = FindBinary(binary);
        // x op= leaf is the short CALC2 form on the variable itself.
        if (def && def->calc2 >= 0 && Resolve(*value)) {
            if (Exact16(*value)) {
                const int operand = Materialize(*value);
                writer_.Emit8(OP_CALC2);
                writer_.Emit8(def->calc2);
                writer_.Emit16(dest);
                writer_.Emit16(operand);
                EndStatement();
                return;
            }
        }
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
    Assign(dest, *value, valuePos);
    EndStatement();
}

// ---------------------------------------------------------------------------------------
// Story commands

void CodeGen::Command(const CommandDef& def) {
    const size_t errorsBefore = diagnostics_.size();
    const SourcePos pos = Next().pos;
    struct Given {
        ExprPtr value;
        SourcePos pos;
    };
    std::map<std::string, Given> given;
    while (!AtLineEnd()) {
        if (Peek().kind != Tok::Ident || !IsPunct("=", 1)) {
            Error(Peek().pos, std::string("expected name=value for ") + def.name + " " + Found());
            return;
        }
        const Token& key = Next();
        Next();
        const ParamDef* param = nullptr;
        for (const ParamDef& p : def.params) {
            if (key.text == p.name) param = &p;
        }
        if (!param) {
            std::string names;
            for (const ParamDef& p : def.params) names += std::string(names.empty() ? "" : ", ") + p.name;
            Error(key.pos, std::string(def.name) + " has no parameter '" + key.text + "'" +
                               (names.empty() ? " (it takes none)" : " (it takes " + names + ")"));
            return;
        }
        if (given.count(key.text)) {
            Error(key.pos, "parameter '" + key.text + "' is given twice");
            return;
        }
        ExprPtr value = ParseExpr();
        if (!value) return;
        given[key.text] = {std::move(value), key.pos};
    }
    for (const ParamDef& p : def.params) {
        if (p.required && !given.count(p.name)) Error(pos, std::string(def.name) + " needs " + p.name + "=");
    }
    if (diagnostics_.size() > errorsBefore) return;

    auto constant = [&](const ParamDef& p, int64_t fallback, int64_t lo, int64_t hi) -> int64_t {
        auto it = given.find(p.name);
        if (it == given.end()) return fallback;
        int64_t value = fallback;
        const SourcePos at = it->second.pos;
        if (ConstValue(std::move(it->second.value), value, p.name) && (value < lo || value > hi)) {
            Error(at, std::string(p.name) + " " + std::to_string(value) + " is outside " + std::to_string(lo) + "-" +
                          std::to_string(hi));
        }
        return value;
    };
    auto string = [&](const ParamDef& p, bool message, size_t limit) -> std::string {
        auto it = given.find(p.name);
        if (it == given.end()) return std::string();
        if (it->second.value->kind != Expr::STRING) {
            Error(it->second.pos, std::string(p.name) + " must be a string");
            return std::string();
        }
        return EncodeExprString(*it->second.value, message, limit);
    };

    // Operands are computed before the instruction starts, in parameter order.
    struct Encoded {
        PK kind;
        int operand = 0;
        std::vector<int> list;
        int present = 0;
        std::string bytes;
    };
    std::vector<Encoded> out;
    int itemCount = 0;
    for (const ParamDef& p : def.params) {
        Encoded e;
        e.kind = p.kind;
        auto it = given.find(p.name);
        switch (p.kind) {
            case PK::V:
                if (it == given.end()) {
                    e.operand = p.defaultValue;
                } else if (it->second.value->kind == Expr::STRING || it->second.value->kind == Expr::LIST) {
                    Error(it->second.pos, std::string(p.name) + " must be a number");
                } else {
                    e.operand = Materialize(*it->second.value);
                }
                break;
            case PK::R:
                if (it != given.end()) {
                    Expr& value = *it->second.value;
                    if (value.kind != Expr::NAME || !Resolve(value) || value.kind != Expr::REF ||
                        value.value >= ArgRef(0)) {
                        Error(it->second.pos, std::string(p.name) + " must be a global variable");
                    } else {
                        e.operand = static_cast<int>(value.value);
                    }
                }
                break;
            case PK::B: e.operand = static_cast<int>(constant(p, p.defaultValue, 0, 255)); break;
            case PK::U: e.operand = static_cast<int>(constant(p, p.defaultValue, -1, 65534)) + 1; break;
            case PK::S: e.bytes = string(p, false, 254); break;
            case PK::M: e.bytes = string(p, true, 65534); break;
            case PK::P:
            case PK::LIST:
                if (it != given.end()) {
                    Expr& value = *it->second.value;
                    if (value.kind != Expr::LIST) {
                        Error(it->second.pos, std::string(p.name) + " must be a list in [ ]");
                        break;
                    }
                    const size_t limit = p.kind == PK::P ? kCommandParams : static_cast<size_t>(p.maxItems);
                    if (value.kids.size() > limit) {
                        Error(it->second.pos, std::string(p.name) + " holds at most " + std::to_string(limit) + " values");
                        break;
                    }
                    for (size_t k = 0; k < value.kids.size(); ++k) {
                        Expr& item = *value.kids[k];
                        int64_t folded = 0;
                        // A parameter left out of the present mask reads as 0.
                        if (p.kind == PK::P && Resolve(item) && Fold(item, folded) && Wrap32(folded) == 0) continue;
                        e.list.push_back(Materialize(item));
                        e.present |= 1 << k;
                    }
                }
                break;
            case PK::ITEMS:
                if (it != given.end()) {
                    Expr& value = *it->second.value;
                    if (value.kind != Expr::LIST) {
                        Error(it->second.pos, "items must be a list of strings in [ ]");
                        break;
                    }
                    if (value.kids.empty()) {
                        Error(it->second.pos, "SELECT needs at least one item");
                        break;
                    }
                    if (value.kids.size() > static_cast<size_t>(kSelectItems)) {
                        Error(it->second.pos, "SELECT holds at most 12 items, not " + std::to_string(value.kids.size()));
                        break;
                    }
                    for (ExprPtr& item : value.kids) {
                        if (item->kind != Expr::STRING) {
                            Error(item->pos, "an item must be a string");
                            continue;
                        }
                        const std::string text = EncodeExprString(*item, false, 254);
                        if (text.empty()) Error(item->pos, "an item text cannot be empty");
                        e.bytes += text;
                        e.bytes += '\0';
                        ++itemCount;
                    }
                    if (e.bytes.size() + 1 > 255) Error(it->second.pos, "the item texts take more than 254 bytes");
                }
                break;
            case PK::WORD: break;
        }
        out.push_back(std::move(e));
    }

    if (def.opcode == OP_SELECT && !given.count("mask")) out[3].operand = (1 << itemCount) - 1;
    writer_.Emit8(def.opcode);
    if (def.opcode == OP_MSGSET) {
        const int64_t wait = constant(def.params[0], 0, 0, 1);
        const bool fixed = given.count("readId") != 0;
        const SourcePos readPos = fixed ? given["readId"].pos : pos;
        const int64_t readId = constant(def.params[1], -1, -1, 0xFFFFFE);
        if (fixed && readId >= 0) {
            auto known = fixedReadIds_.find(static_cast<int>(readId));
            if (known != fixedReadIds_.end()) {
                Error(readPos, "read flag " + std::to_string(readId) + " is already used at line " +
                                   std::to_string(known->second.line));
            } else {
                fixedReadIds_[static_cast<int>(readId)] = readPos;
            }
        }
        if (!fixed) autoReads_.push_back({writer_.Here(), wait != 0});
        writer_.Emit32((wait ? 0x1000000u : 0u) | static_cast<uint32_t>(readId + 1));
        writer_.EmitLongString(out[2].bytes);
        EndStatement();
        return;
    }
    for (const Encoded& e : out) {
        switch (e.kind) {
            case PK::V:
            case PK::R:
            case PK::U: writer_.Emit16(e.operand); break;
            case PK::B: writer_.Emit8(e.operand); break;
            case PK::S:
            case PK::ITEMS: writer_.EmitString(e.bytes); break;
            case PK::M: writer_.EmitLongString(e.bytes); break;
            case PK::P:
                writer_.Emit8(e.present);
                for (int operand : e.list) writer_.Emit16(operand);
                break;
            case PK::LIST:
                writer_.Emit8(static_cast<int>(e.list.size()));
                for (int operand : e.list) writer_.Emit16(operand);
                break;
            case PK::WORD: break;
        }
    }
    EndStatement();
}

// ---------------------------------------------------------------------------------------
// Expressions

ExprPtr CodeGen::ParseExpr() { return ParseTernary(); }

ExprPtr CodeGen::ParseTernary() {
    ExprPtr cond = ParseBinary(1);
    if (!cond || !IsPunct("?")) return cond;
    auto e = std::make_unique<Expr>();
    e->kind = Expr::TERNARY;
    e->pos = Next().pos;
    ExprPtr yes = ParseTernary();
    if (!yes || !Expect(":")) return nullptr;
    ExprPtr no = ParseTernary();
    if (!no) return nullptr;
    e->kids.push_back(std::move(cond));
    e->kids.push_back(std::move(yes));
    e->kids.push_back(std::move(no));
    return e;
}

ExprPtr CodeGen::ParseBinary(int precedence) {
    ExprPtr left = ParseUnary();
    if (!left) return nullptr;
    for (;;) {
        if (Peek().kind != Tok::Punct) return left;
        const BinaryOp* op = FindBinary(Peek().text);
        if (!op || op->precedence < precedence) return left;
        auto e = std::make_unique<Expr>();
        e->kind = Expr::BINARY;
        e->text = op->text;
        e->pos = Next().pos;
        ExprPtr right = ParseBinary(op->precedence + 1);
        if (!right) return nullptr;
        e->kids.push_back(std::move(left));
        e->kids.push_back(std::move(right));
        left = std::move(e);
    }
}

ExprPtr CodeGen::ParseUnary() {
    if (IsPunct("-") || IsPunct("~") || IsPunct("!") || IsPunct("+")) {
        auto e = std::make_unique<Expr>();
        e->kind = Expr::UNARY;
        e->pos = Peek().pos;
        e->text = Next().text;
        ExprPtr kid = ParseUnary();
        if (!kid) return nullptr;
        if (e->text == "+") return kid;
        e->kids.push_back(std::move(kid));
        return e;
    }
    return ParsePrimary();
}

ExprPtr CodeGen::ParsePrimary() {
    const Token& t = Peek();
    auto e = std::make_unique<Expr>();
    e->pos = t.pos;
    if (t.kind == Tok::Number) {
        Next();
        e->kind = Expr::NUM;
        e->value = t.number;
        return e;
    }
    if (t.kind == Tok::String) {
        e->kind = Expr::STRING;
        e->text = t.text;
        e->token = &Next();
        return e;
    }
    if (Accept("(")) {
        ExprPtr inner = ParseExpr();
        if (!inner || !Expect(")")) return nullptr;
        return inner;
    }
    if (IsPunct("[")) {
        Next();
        ++listDepth_;
        e->kind = Expr::LIST;
        bool ok = true;
        if (!IsPunct("]")) {
            do {
                if (IsPunct("]")) break;  // a trailing comma
                ExprPtr item = ParseExpr();
                if (!item) {
                    ok = false;
                    break;
                }
                e->kids.push_back(std::move(item));
            } while (Accept(","));
        }
        if (ok && !IsPunct("]")) {
            Error(Peek().pos, "expected ']' " + Found());
            ok = false;
        }
        if (ok) Next();
        --listDepth_;
        if (!ok) return nullptr;
        // [list][index]
        if (IsPunct("[")) {
            Next();
            ExprPtr index = ParseExpr();
            if (!index || !Expect("]")) return nullptr;
            auto lookup = std::make_unique<Expr>();
            lookup->kind = Expr::CALL;
            lookup->text = "[]";
            lookup->pos = e->pos;
            lookup->kids.push_back(std::move(e));
            lookup->kids.push_back(std::move(index));
            return lookup;
        }
        return e;
    }
    if (t.kind == Tok::Ident) {
        Next();
        if (IsPunct("(")) {
            Next();
            e->kind = Expr::CALL;
            e->text = t.text;
            if (!IsPunct(")")) {
                do {
                    ExprPtr arg = ParseExpr();
                    if (!arg) return nullptr;
                    e->kids.push_back(std::move(arg));
                } while (Accept(","));
            }
            if (!Expect(")")) return nullptr;
            return e;
        }
        e->kind = Expr::NAME;
        e->text = t.text;
        return e;
    }
    Error(t.pos, "expected a value " + Found());
    return nullptr;
}

// Names become constants or register operands; calls are checked against the functions.
bool CodeGen::Resolve(Expr& e) {
    if (e.bad) return false;
    const size_t errorsBefore = diagnostics_.size();
    const bool ok = ResolveNow(e);
    if (!ok && diagnostics_.size() > errorsBefore) e.bad = true;
    return ok;
}

bool CodeGen::ResolveNow(Expr& e) {
    switch (e.kind) {
        case Expr::NAME: {
            if (e.text == "true" || e.text == "false") {
                e.kind = Expr::NUM;
                e.value = e.text == "true" ? 1 : 0;
                return true;
            }
            if (args_) {
                auto it = std::find(args_->begin(), args_->end(), e.text);
                if (it != args_->end()) {
                    e.kind = Expr::REF;
                    e.value = ArgRef(static_cast<int>(it - args_->begin()));
                    return true;
                }
            }
            auto it = symbols_.find(e.text);
            if (it == symbols_.end()) {
                Error(e.pos, "unknown name '" + e.text + "'");
                return false;
            }
            if (it->second.kind == SymbolKind::VAR) {
                e.kind = Expr::REF;
                e.value = GlobalRef(it->second.value);
            } else {
                e.kind = Expr::NUM;
                e.value = it->second.value;
            }
            return true;
        }
        case Expr::CALL: {
            if (e.text == "[]") {
                Error(e.pos, "a list lookup must be the whole right-hand side of an assignment");
                return false;
            }
            const Function* f = FindFunction(e.text);
            if (!f) {
                if (e.text == "random" || e.text == "find" || e.text == "tget" || e.text == "ref") {
                    Error(e.pos, e.text + "() must be the whole right-hand side of an assignment");
                } else {
                    Error(e.pos, "unknown function '" + e.text + "'");
                }
                return false;
            }
            if (static_cast<int>(e.kids.size()) != f->args) {
                Error(e.pos, e.text + "() takes " + std::to_string(f->args) + (f->args == 1 ? " value" : " values"));
                return false;
            }
            bool ok = true;
            for (ExprPtr& kid : e.kids) ok = Resolve(*kid) && ok;
            return ok;
        }
        case Expr::LIST: Error(e.pos, "a list is not a value here"); return false;
        case Expr::STRING: Error(e.pos, "a string is not a number"); return false;
        default: {
            bool ok = true;
            for (ExprPtr& kid : e.kids) ok = Resolve(*kid) && ok;
            return ok;
        }
    }
}

// Constant folding with the machine's own 32-bit rules; false when e is not constant.
bool CodeGen::Fold(Expr& e, int64_t& value) {
    auto flag = [](bool b) -> int64_t { return b ? -1 : 0; };
    switch (e.kind) {
        case Expr::NUM: value = Wrap32(e.value); return true;
        case Expr::UNARY: {
            int64_t a;
            if (!Fold(*e.kids[0], a)) return false;
            if (e.text == "-") value = Wrap32(-a);
            else if (e.text == "~") value = ~Wrap32(a);
            else value = flag(a == 0);
            return true;
        }
        case Expr::BINARY: {
            int64_t a, b;
            if (!Fold(*e.kids[0], a) || !Fold(*e.kids[1], b)) return false;
            const std::string& op = e.text;
            const int32_t x = Wrap32(a), y = Wrap32(b);
            if (op == "+") value = Wrap32(int64_t(x) + y);
            else if (op == "-") value = Wrap32(int64_t(x) - y);
            else if (op == "*") value = Wrap32(int64_t(x) * y);
            else if (op == "/") value = y == 0 ? 0 : Wrap32(int64_t(x) / y);
            else if (op == "%") value = y == 0 ? 0 : Wrap32(int64_t(x) % y);
            else if (op == "<<") value = (uint32_t(y) & 255) >= 32 ? 0 : Wrap32(int64_t(uint32_t(x) << (uint32_t(y) & 255)));
            else if (op == ">>") value = x >> std::min<uint32_t>(uint32_t(y) & 255, 31);
            else if (op == "&") value = x & y;
            else if (op == "|") value = x | y;
            else if (op == "^") value = x ^ y;
            else if (op == "==") value = flag(x == y);
            else if (op == "!=") value = flag(x != y);
            else if (op == "<") value = flag(x < y);
            else if (op == "<=") value = flag(x <= y);
            else if (op == ">") value = flag(x > y);
            else if (op == ">=") value = flag(x >= y);
            else if (op == "&&") value = flag(x != 0 && y != 0);
            else if (op == "||") value = flag(x != 0 || y != 0);
            else return false;
            return true;
        }
        case Expr::TERNARY: {
            int64_t c, y, n;
            if (!Fold(*e.kids[0], c) || !Fold(*e.kids[1], y) || !Fold(*e.kids[2], n)) return false;
            value = c != 0 ? y : n;
            return true;
        }
        case Expr::CALL: {
            // Only the exact integer functions fold; the float ones run on the machine.
            std::vector<int64_t> a(e.kids.size());
            for (size_t i = 0; i < e.kids.size(); ++i) {
                if (!Fold(*e.kids[i], a[i])) return false;
            }
            const int32_t x = Wrap32(a[0]);
            if (e.text == "abs") value = x < 0 ? Wrap32(-int64_t(x)) : x;
            else if (e.text == "bool") value = flag(x != 0);
            else if (e.text == "bit") value = (uint32_t(a[1]) & 255) < 32 ? (uint32_t(x) >> (uint32_t(a[1]) & 255)) & 1 : 0;
            else if (e.text == "fmul") value = Wrap32(Wrap32(int64_t(x) * Wrap32(a[1])) / 1000);
            else if (e.text == "fdiv") value = Wrap32(a[1]) == 0 ? 0 : Wrap32(Wrap32(int64_t(x) * 1000) / Wrap32(a[1]));
            else return false;
            return true;
        }
        default: return false;
    }
}

bool CodeGen::ConstValue(ExprPtr e, int64_t& value, const char* what) {
    if (!e) return false;
    if (!Resolve(*e)) return false;
    if (!Fold(*e, value)) {
        Error(e->pos, std::string(what) + " must be a constant");
        return false;
    }
    return true;
}

int CodeGen::AllocTemp(const SourcePos& pos) {
    if (nextTemp_ >= kGlobalRegisters) {
        Error(pos, "expression too complex (out of temporary registers)");
        return GlobalRef(kGlobalRegisters - 1);
    }
    return GlobalRef(nextTemp_++);
}

// A number operand for e: the constant or variable itself, or a temporary holding it.
int CodeGen::Materialize(Expr& e) {
    if (!Resolve(e)) return 0;
    int64_t value = 0;
    if (Fold(e, value)) {
        if (!Fits16(value, e.pos)) return 0;
        const int16_t low = static_cast<int16_t>(value);
        if (low >= kMinConstant) return low;
    } else if (e.kind == Expr::REF) {
        return static_cast<int>(e.value);
    }
    const int temp = AllocTemp(e.pos);
    Assign(temp, e, e.pos);
    return temp;
}

void CodeGen::Assign(int dest, Expr& e, const SourcePos& pos) {
    if (!Resolve(e)) return;
    int64_t folded = 0;
    if (Fold(e, folded)) {
        if (!Fits16(folded, pos)) return;
        const int16_t low = static_cast<int16_t>(folded);
        writer_.Emit8(OP_CALC2);
        if (low >= kMinConstant) {
            writer_.Emit8(CALC2_MOV);
            writer_.Emit16(dest);
            writer_.Emit16(low);
        } else if (low > -32768) {
            // Below the operand range: store the negation and negate it.
            writer_.Emit8(CALC2_MOV);
            writer_.Emit16(dest);
            writer_.Emit16(-low);
            writer_.Emit8(OP_CALC1);
            writer_.Emit8(CALC1_NEG);
            writer_.Emit16(dest);
        } else {
            writer_.Emit8(CALC2_SHL | 0x80);
            writer_.Emit16(dest);
            writer_.Emit16(1);
            writer_.Emit16(15);
        }
        return;
    }
    auto leaf = [&](Expr& kid) { return Exact16(kid); };
    if (e.kind == Expr::REF) {
        writer_.Emit8(OP_CALC2);
        writer_.Emit8(CALC2_MOV);
        writer_.Emit16(dest);
        writer_.Emit16(static_cast<int>(e.value));
        return;
    }
    if (e.kind == Expr::UNARY && (e.text == "-" || e.text == "~") && leaf(*e.kids[0])) {
        const int source = Materialize(*e.kids[0]);
        writer_.Emit8(OP_CALC1);
        writer_.Emit8((e.text == "-" ? CALC1_NEG : CALC1_NOT) | 0x80);
        writer_.Emit16(dest);
        writer_.Emit16(source);
        return;
    }
    if (e.kind == Expr::BINARY) {
        const BinaryOp* op = FindBinary(e.text);
        if (op && op->calc2 >= 0 && leaf(*e.kids[0]) && leaf(*e.kids[1])) {
            const int l = Materialize(*e.kids[0]);
            const int r = Materialize(*e.kids[1]);
            writer_.Emit8(OP_CALC2);
            if (l == dest) {
                writer_.Emit8(op->calc2);
                writer_.Emit16(dest);
                writer_.Emit16(r);
            } else {
                writer_.Emit8(op->calc2 | 0x80);
                writer_.Emit16(dest);
                writer_.Emit16(l);
                writer_.Emit16(r);
            }
            return;
        }
    }
    if (e.kind == Expr::CALL) {
        const Function* f = FindFunction(e.text);
        bool leaves = true;
        for (ExprPtr& kid : e.kids) leaves = leaves && leaf(*kid);
        if (f && f->calc1 >= 0 && (leaves || f->rpn < 0)) {
            const int source = Materialize(*e.kids[0]);
            writer_.Emit8(OP_CALC1);
            writer_.Emit8(f->calc1 | 0x80);
            writer_.Emit16(dest);
            writer_.Emit16(source);
            return;
        }
        if (f && f->calc2 >= 0 && (leaves || f->rpn < 0)) {
            const int l = Materialize(*e.kids[0]);
            const int r = Materialize(*e.kids[1]);
            writer_.Emit8(OP_CALC2);
            writer_.Emit8(f->calc2 | 0x80);
            writer_.Emit16(dest);
            writer_.Emit16(l);
            writer_.Emit16(r);
            return;
        }
    }
    // Everything else is one RPN expression; CALC-only functions inside it are computed first.
    Lower(e);
    writer_.Emit8(OP_RPNCALC);
    writer_.Emit16(dest);
    int depth = 0;
    int maxDepth = 0;
    EmitRpn(e, depth, maxDepth);
    writer_.Emit8(RPN_END);
    if (maxDepth > kRpnStack) Error(pos, "expression too deep for the machine's 32-entry stack");
}

void CodeGen::Lower(Expr& e) {
    for (ExprPtr& kid : e.kids) Lower(*kid);
    if (e.kind != Expr::CALL) return;
    const Function* f = FindFunction(e.text);
    if (!f || f->rpn >= 0 || e.text == "bit") return;
    int64_t folded;
    if (Fold(e, folded)) return;
    const int temp = AllocTemp(e.pos);
    Assign(temp, e, e.pos);
    e.kind = Expr::REF;
    e.value = temp;
    e.kids.clear();
}

void CodeGen::EmitRpn(const Expr& e, int& depth, int& maxDepth) {
    auto push = [&](int operand) {
        writer_.Emit8(RPN_PUSH);
        writer_.Emit16(operand);
        maxDepth = std::max(maxDepth, ++depth);
    };
    auto op = [&](int code, int pops) {
        writer_.Emit8(code);
        depth -= pops - 1;
    };
    int64_t folded;
    if (e.kind == Expr::REF) {
        push(static_cast<int>(e.value));
        return;
    }
    if (Fold(const_cast<Expr&>(e), folded)) {
        const int32_t value = Wrap32(folded);
        if (value >= kMinConstant && value <= 32767) {
            push(value);
        } else if (value < kMinConstant && value >= -32767) {
            push(-value);
            op(RPN_NEG, 1);
        } else {
            // Any other 32-bit value: high half shifted up, plus the low half.
            const int32_t high = value >> 16;
            const int32_t low = value & 0xFFFF;
            EmitRpn(*[&] { auto n = std::make_unique<Expr>(); n->value = high; return n; }(), depth, maxDepth);
            push(16);
            op(RPN_SHL, 2);
            // Operands stop at 32767, so a larger low half is pushed halved and shifted back.
            if (low > 32767) {
                push(low >> 1);
                push(1);
                op(RPN_SHL, 2);
                op(RPN_OR, 2);
                if (low & 1) {
                    push(1);
                    op(RPN_OR, 2);
                }
            } else if (low) {
                push(low);
                op(RPN_OR, 2);
            }
        }
        return;
    }
    switch (e.kind) {
        case Expr::UNARY:
            EmitRpn(*e.kids[0], depth, maxDepth);
            op(e.text == "-" ? RPN_NEG : e.text == "~" ? RPN_NOT : RPN_LNOT, 1);
            return;
        case Expr::BINARY:
            EmitRpn(*e.kids[0], depth, maxDepth);
            EmitRpn(*e.kids[1], depth, maxDepth);
            op(FindBinary(e.text)->rpn, 2);
            return;
        case Expr::TERNARY:
            EmitRpn(*e.kids[2], depth, maxDepth);
            EmitRpn(*e.kids[1], depth, maxDepth);
            EmitRpn(*e.kids[0], depth, maxDepth);
            op(RPN_SELECT, 3);
            return;
        case Expr::CALL: {
            const Function* f = FindFunction(e.text);
            for (const ExprPtr& kid : e.kids) EmitRpn(*kid, depth, maxDepth);
            if (e.text == "bit") {
                op(RPN_SHR, 2);
                push(1);
                op(RPN_AND, 2);
            } else {
                op(f->rpn, f->args);
            }
            return;
        }
        default: push(0); return;
    }
}

// Jumps to label when the truth of e equals jumpIf.
void CodeGen::CondJump(Expr& e, bool jumpIf, int label) {
    if (!Resolve(e)) return;
    int64_t folded;
    if (Fold(e, folded)) {
        if ((folded != 0) == jumpIf) EmitJump(label);
        return;
    }
    if (e.kind == Expr::UNARY && e.text == "!") {
        CondJump(*e.kids[0], !jumpIf, label);
        return;
    }
    if (e.kind == Expr::BINARY && (e.text == "&&" || e.text == "||")) {
        const bool isAnd = e.text == "&&";
        if (isAnd != jumpIf) {
            // && jumping when false, || jumping when true: either side decides alone.
            CondJump(*e.kids[0], jumpIf, label);
            CondJump(*e.kids[1], jumpIf, label);
        } else {
            const int skip = NewLabel();
            CondJump(*e.kids[0], !jumpIf, skip);
            CondJump(*e.kids[1], jumpIf, label);
            PlaceLabel(skip);
        }
        return;
    }
    int cond = -1;
    Expr* a = nullptr;
    Expr* b = nullptr;
    if (e.kind == Expr::BINARY) {
        static const std::map<std::string, int> conds = {{"==", COND_EQ}, {"!=", COND_NE}, {">=", COND_GE},
                                                         {">", COND_GT},  {"<=", COND_LE}, {"<", COND_LT},
                                                         {"&", COND_AND}};
        auto it = conds.find(e.text);
        if (it != conds.end()) {
            cond = it->second;
            a = e.kids[0].get();
            b = e.kids[1].get();
        }
    } else if (e.kind == Expr::CALL && e.text == "bit") {
        cond = COND_BIT;
        a = e.kids[0].get();
        b = e.kids[1].get();
    }
    int left;
    int right;
    if (cond >= 0 && Exact16(*a) && Exact16(*b)) {
        left = Materialize(*a);
        right = Materialize(*b);
    } else if (!Exact16(e) && !IsFlag(e)) {
        // The test must see all 32 bits, so "not 0" is computed with the value.
        auto value = std::make_unique<Expr>(std::move(e));
        e = Expr();
        e.kind = Expr::BINARY;
        e.text = "!=";
        e.pos = value->pos;
        e.kids.push_back(std::move(value));
        e.kids.push_back(std::make_unique<Expr>());
        cond = COND_NE;
        left = Materialize(e);
        right = 0;
    } else {
        cond = COND_NE;
        left = Materialize(e);
        right = 0;
    }
    writer_.Emit8(OP_BRANCH);
    writer_.Emit8(cond | (jumpIf ? 0 : COND_INVERT));
    writer_.Emit16(left);
    writer_.Emit16(right);
    EmitTarget(label);
}

std::string CodeGen::EncodeString(const Token& token, bool message, size_t limit) {
    std::string bytes;
    size_t bad = 0;
    if (!TextEncoder::Encode(token.text, message, bytes, bad)) {
        SourcePos pos = token.pos;
        if (bad < token.columns.size()) pos.column = token.columns[bad];
        const std::u32string text = UTF::ToUTF32(token.text);
        const std::string ch = bad < text.size() ? UTF::ToUTF8(std::u32string(1, text[bad])) : "?";
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", bad < text.size() ? static_cast<unsigned>(text[bad]) : 0u);
        if (message && bad < text.size() && TextEncoder::IsHalfWidthForm(text[bad])) {
            Error(pos, "half-width '" + ch + "' (" + code + ") would show as '" +
                           UTF::ToUTF8(std::u32string(1, HanToZen(text[bad]))) + "' in a message; write the full-width form");
        } else {
            Error(pos, "character '" + ch + "' (" + code + ") has no Shift-JIS code");
        }
        return std::string();
    }
    if (bytes.size() > limit) {
        Error(token.pos, "string of " + std::to_string(bytes.size()) + " bytes is longer than " + std::to_string(limit));
        bytes.resize(limit);
    }
    return bytes;
}

void CodeGen::Finish() {
    // The story ends where the main code ends.
    writer_.Emit8(OP_EXIT);
    writer_.Emit8(0);
    writer_.Emit16(0);
    for (auto& [name, info] : userLabels_) {
        if (!info.placed) {
            for (const SourcePos& use : info.uses) Error(use, "unknown label '" + name + "'");
            continue;
        }
        for (size_t i = 0; i < info.uses.size(); ++i) {
            if (info.usedIn[i] == info.placedIn) continue;
            Error(info.uses[i], "goto '" + name + "' " +
                                    (info.usedIn[i].empty() ? "enters subroutine '" + info.placedIn + "'"
                                                            : "leaves subroutine '" + info.usedIn[i] + "'") +
                                    "; use return or a call");
        }
    }
    for (auto& [name, sub] : subs_) {
        for (const Sub::CallSite& call : sub.calls) {
            if (!sub.defined) {
                Error(call.pos, "unknown subroutine '" + name + "'");
            } else if (call.args != sub.params) {
                Error(call.pos, "'" + name + "' takes " + std::to_string(sub.params) + " argument" +
                                    (sub.params == 1 ? "" : "s") + ", not " + std::to_string(call.args));
            }
        }
    }
    // Messages without a fixed read flag take the lowest free numbers, in source order.
    int next = 0;
    for (const AutoRead& read : autoReads_) {
        while (fixedReadIds_.count(next)) ++next;
        writer_.Patch32(read.wordAt, (read.wait ? 0x1000000u : 0u) | static_cast<uint32_t>(next + 1));
        ++next;
    }
}

}  // namespace

bool Compiler::Compile(const std::vector<SourceFile>& files, std::vector<uint8_t>& out) {
    out.clear();
    diagnostics_.clear();
    fileNames_.clear();
    CodeGen gen(diagnostics_);
    std::vector<std::vector<Token>> tokens;
    for (size_t i = 0; i < files.size(); ++i) {
        fileNames_.push_back(files[i].name);
        tokens.push_back(Lexer::Tokenize(files[i].text, static_cast<int>(i), diagnostics_));
    }
    for (std::vector<Token>& fileTokens : tokens) gen.CompileFile(std::move(fileTokens));
    gen.Finish();
    std::stable_sort(diagnostics_.begin(), diagnostics_.end(), [](const Diagnostic& a, const Diagnostic& b) {
        if (a.pos.file != b.pos.file) return a.pos.file < b.pos.file;
        if (a.pos.line != b.pos.line) return a.pos.line < b.pos.line;
        return a.pos.column < b.pos.column;
    });
    if (!diagnostics_.empty()) return false;
    out = gen.Build();
    return true;
}

std::string Compiler::FormatDiagnostics() const {
    std::string text;
    for (const Diagnostic& d : diagnostics_) {
        const std::string file = d.pos.file >= 0 && static_cast<size_t>(d.pos.file) < fileNames_.size()
                                     ? fileNames_[static_cast<size_t>(d.pos.file)]
                                     : "?";
        text += file + ":" + std::to_string(d.pos.line) + ":" + std::to_string(d.pos.column) + ": error: " + d.message +
                "\n";
    }
    return text;
}

}  // namespace rinto::tool::snr
