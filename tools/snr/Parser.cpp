/*
 * Reads the tokens of a source file by recursive descent and calls CodeGen as it goes; only
 * expressions become trees, never the whole program. ParseFile and Block loop over Statement,
 * which picks a handler by the first word. A handler consumes its keyword and finishes with
 * EndStatement, or returns early after an error and leaves Statement to resume at the next line.
 * Tokens are read through Peek and Next, which share pos_ and the listDepth_ that hides newlines
 * inside lists. The expression functions return null after reporting an error.
 */
#include "snr/Parser.h"

#include <memory>
#include <utility>

#include "snr/CodeGen.h"
#include "snr/CommandTable.h"
#include "snr/Operators.h"

namespace rinto::tool::snr {

Parser::Parser(CodeGen& gen, Diagnostics& diagnostics) : gen_(gen), diagnostics_(diagnostics) {}

// The list must end in an End token, as Tokenize makes it: Peek and Next fall back on the last
// token and would have none in an empty list. Replacing tokens_ also ends the life of the Token
// pointers that ParsePrimary and TableDecl hand out.
void Parser::ParseFile(std::vector<Token> tokens) {
    tokens_ = std::move(tokens);
    pos_ = 0;
    while (Peek().kind != Tok::End && !diagnostics_.TooMany()) {
        if (Peek().kind == Tok::Newline || IsPunct(";")) {
            Next();
            continue;
        }
        // SkipLine and EndStatement both stop in front of a '}' that closes an outer block. At the
        // top level there is no such block, so the brace is consumed here; otherwise the loop
        // would not get past it.
        if (IsPunct("}")) {
            Error(Peek().pos, "'}' without a matching '{'");
            Next();
            continue;
        }
        Statement();
    }
}

// ---------------------------------------------------------------------------------------
// Tokens

// Inside [ ] a list may run over several lines, so newlines are skipped there.
void Parser::SkipListNewlines() {
    while (listDepth_ > 0 && pos_ < tokens_.size() - 1 && tokens_[pos_].kind == Tok::Newline) ++pos_;
}

const Token& Parser::Peek(int ahead) {
    // Only newlines at pos_ are dropped; with ahead above 0 the count runs over raw tokens, and a
    // Newline further on is still seen. Past the end the answer is End.
    SkipListNewlines();
    const size_t at = pos_ + static_cast<size_t>(ahead);
    return at < tokens_.size() ? tokens_[at] : tokens_.back();
}

const Token& Parser::Next() {
    const Token& t = Peek();
    // The End token is never passed, so repeated calls keep returning it. The reference points
    // into tokens_ and remains good after pos_ moves.
    if (pos_ < tokens_.size() - 1) ++pos_;
    return t;
}

bool Parser::IsPunct(const char* p, int ahead) {
    return Peek(ahead).kind == Tok::Punct && Peek(ahead).text == p;
}

bool Parser::IsIdent(const char* word, int ahead) {
    return Peek(ahead).kind == Tok::Ident && Peek(ahead).text == word;
}

// A '}' counts as an end too, so the last statement of a block may share its line.
bool Parser::AtLineEnd() {
    return Peek().kind == Tok::Newline || Peek().kind == Tok::End || IsPunct(";") || IsPunct("}");
}

bool Parser::Accept(const char* p) {
    if (!IsPunct(p)) return false;
    Next();
    return true;
}

bool Parser::Expect(const char* p) {
    if (Accept(p)) return true;
    Error(Peek().pos, std::string("expected '") + p + "' " + Found());
    return false;
}

std::string Parser::Found() {
    const Token& t = Peek();
    switch (t.kind) {
        case Tok::End:
            return "at the end of the file";
        case Tok::Newline:
            return "at the end of the line";
        case Tok::String:
            return "before a string";
        default:
            return "before '" + t.text + "'";
    }
}

bool Parser::ExpectIdent(std::string& name) {
    if (Peek().kind != Tok::Ident) {
        Error(Peek().pos, "expected a name " + Found());
        return false;
    }
    name = Next().text;
    return true;
}

void Parser::Error(const SourcePos& pos, const std::string& message) {
    diagnostics_.Error(pos, message);
}

// Skips the rest of a line and, when a brace opens on it, everything up to the matching '}', even
// across lines. After a broken if condition the body is thus dropped whole instead of being
// compiled as loose statements. The Newline that stops it is left for the caller, and so is a '}'
// met at depth 0, because that one closes the enclosing block.
void Parser::SkipLine() {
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

void Parser::EndStatement() {
    if (Peek().kind == Tok::Newline || IsPunct(";")) {
        Next();
        return;
    }
    // End and '}' belong to the loop around the statement, so they are accepted but not consumed;
    // { x = 1 } needs no ';'.
    if (Peek().kind == Tok::End || IsPunct("}")) return;
    Error(Peek().pos, "unexpected " +
                          std::string(Peek().kind == Tok::String ? "string" : "'" + Peek().text + "'") +
                          " after the statement");
    SkipLine();
}

// ---------------------------------------------------------------------------------------
// Statements

void Parser::Block() {
    if (!Expect("{")) {
        SkipLine();
        return;
    }
    ++blockDepth_;
    while (!IsPunct("}") && Peek().kind != Tok::End && !diagnostics_.TooMany()) {
        if (Peek().kind == Tok::Newline || IsPunct(";")) {
            Next();
            continue;
        }
        Statement();
    }
    --blockDepth_;
    Expect("}");
}

void Parser::Statement() {
    gen_.BeginStatement();
    const Token& t = Peek();
    const size_t errorsBefore = diagnostics_.Count();
    if (t.kind == Tok::Ident) {
        const std::string word = t.text;
        if (!KeywordStatement(word)) NamedStatement(word, t.pos);
    } else if (t.kind == Tok::Punct && t.text == "[") {
        AssignmentOrCall();
    } else {
        Error(t.pos,
              t.kind == Tok::String ? "a string cannot start a statement" : "unexpected '" + t.text + "'");
        SkipLine();
    }
    RecoverAfterError(errorsBefore);
}

// A command, a label, or an assignment or call that starts with a name.
void Parser::NamedStatement(const std::string& word, const SourcePos& pos) {
    // The order matters: a command name is taken as a command even when ':' follows, and only a
    // name that is neither command nor label is tested as a mistaken command.
    if (const StoryCommand::Info* command = CommandTable::Find(word)) {
        Command(*command);
    } else if (IsPunct(":", 1)) {
        LabelStatement(word);
    } else if (IsUnknownCommand(word)) {
        const std::string capitals = CommandTable::InCapitals(word);
        const std::string hint =
            capitals.empty() ? "" : " (story commands are written in capitals: " + capitals + ")";
        Error(pos, "unknown command '" + word + "'" + hint);
        SkipLine();
    } else {
        AssignmentOrCall();
    }
}

// A statement that reported an error resumes at the next line.
void Parser::RecoverAfterError(size_t errorsBefore) {
    // Nothing is skipped when the statement has already ended: after a Newline the next line is a
    // fresh statement, and after a '}' the block is closed, perhaps with the error inside it and
    // dealt with there. Skipping then would throw away good code.
    if (diagnostics_.Count() > errorsBefore && pos_ > 0 && tokens_[pos_ - 1].kind != Tok::Newline &&
        !(tokens_[pos_ - 1].kind == Tok::Punct && tokens_[pos_ - 1].text == "}") &&
        Peek().kind != Tok::Newline && Peek().kind != Tok::End && !IsPunct("}")) {
        SkipLine();
    }
}

// The statements that begin with a keyword; false when the word is none of them.
bool Parser::KeywordStatement(const std::string& word) {
    if (word == "const") {
        ConstDecl();
    } else if (word == "var") {
        VarDecl();
    } else if (word == "sub") {
        SubDecl();
    } else if (CodeGen::IsTableWord(word)) {
        TableDecl(word);
    } else if (word == "if") {
        IfStatement();
    } else if (word == "while") {
        WhileStatement();
    } else if (word == "switch") {
        SwitchStatement();
    } else if (word == "goto") {
        Goto();
    } else if (word == "call") {
        Next();
        std::string name;
        const SourcePos pos = Peek().pos;
        if (ExpectIdent(name)) CallStatement(name, pos);
    } else if (word == "return") {
        gen_.Return(Next().pos);
        EndStatement();
    } else if (word == "break" || word == "continue") {
        gen_.BreakOrContinue(word, Next().pos);
        EndStatement();
    } else if (word == "exit") {
        Exit();
    } else if (word == "push" || word == "pop") {
        PushPop(word == "push");
    } else if (word == "fill") {
        Fill();
    } else if (word == "case" || word == "default") {
        Error(Peek().pos, "'" + word + "' is only allowed directly inside a switch");
        Next();
        SkipLine();
    } else if (word == "else") {
        Error(Peek().pos, "'else' without 'if'");
        Next();
        SkipLine();
    } else {
        // Keywords that cannot begin a statement, such as random, get here and go on to
        // NamedStatement.
        return false;
    }
    return true;
}

void Parser::LabelStatement(const std::string& word) {
    const SourcePos pos = Next().pos;
    // This takes the ':'. No EndStatement follows, so a statement may stand on the label's own
    // line, as in again: x = 1.
    Next();
    if (Lexer::IsKeyword(word)) Error(pos, "'" + word + "' is a keyword and cannot name a label");
    gen_.PlaceUserLabel(word, pos);
}

// A name nobody declared, followed by parameters or by nothing, was meant as a command.
bool Parser::IsUnknownCommand(const std::string& word) {
    if (gen_.IsDeclared(word) || Lexer::IsKeyword(word)) return false;
    return Peek(1).kind == Tok::Ident || Peek(1).kind == Tok::Newline || Peek(1).kind == Tok::End ||
           IsPunct(";", 1) || IsPunct("}", 1);
}

void Parser::ConstDecl() {
    Next();
    std::string name;
    const SourcePos pos = Peek().pos;
    if (!ExpectIdent(name) || !Expect("=")) return;
    if (!gen_.DefineConst(name, pos, ParseExpr())) return;
    EndStatement();
}

void Parser::VarDecl() {
    Next();
    do {
        std::string name;
        const SourcePos pos = Peek().pos;
        if (!ExpectIdent(name)) return;
        int64_t fixed = 0;
        const bool hasFixed = Accept("@");
        // The register number is read with ParseUnary, so a sum needs parentheses: @(4 + 2).
        if (hasFixed && !gen_.Expressions().ConstValue(ParseUnary(), fixed, "a register number")) return;
        const int reg = gen_.DeclareVar(name, pos, hasFixed ? &fixed : nullptr);
        // In a do loop continue goes to the Accept(",") test, so names listed after a refused one
        // are still declared.
        if (reg < 0) continue;
        if (Accept("=")) {
            const SourcePos valuePos = Peek().pos;
            ExprPtr value = ParseExpr();
            if (!value) return;
            gen_.InitVar(reg, *value, valuePos);
        }
    } while (Accept(","));
    EndStatement();
}

void Parser::SubDecl() {
    const SourcePos subPos = Next().pos;
    // Parsing goes on after this error, so that the body is consumed as a subroutine and not read
    // as loose statements.
    if (blockDepth_ > 0) Error(subPos, "a subroutine cannot be declared inside another statement");
    std::string name;
    const SourcePos pos = Peek().pos;
    if (!ExpectIdent(name)) return;
    gen_.CheckSubName(name, pos);
    std::vector<std::string> params;
    if (Accept("(")) {
        if (!IsPunct(")")) {
            do {
                std::string param;
                const SourcePos paramPos = Peek().pos;
                if (!ExpectIdent(param)) return;
                for (const std::string& listed : params) {
                    if (listed == param) {
                        Error(paramPos, "argument '" + param + "' is listed twice");
                        break;
                    }
                }
                params.push_back(param);
            } while (Accept(","));
        }
        if (!Expect(")")) return;
    }
    gen_.BeginSub(name, pos, params);
    Block();
    gen_.EndSub();
    EndStatement();
}

// Table entries: NAME "file" ... with named options; see docs/scenario.md.
void Parser::TableDecl(const std::string& word) {
    TableDeclaration entry;
    entry.word = word;
    entry.pos = Next().pos;
    CodeGen::IsTableWord(word, &entry.named);
    entry.namePos = Peek().pos;
    if (entry.named && !ExpectIdent(entry.name)) return;
    // A name directly before '=' is an option; == is a token of its own, so a == b stays a
    // positional value. Strings are kept as pointers into tokens_. An option given twice is
    // reported and keeps the last value.
    while (!AtLineEnd()) {
        if (Peek().kind == Tok::String) {
            entry.strings.push_back(&Next());
        } else if (Peek().kind == Tok::Ident && IsPunct("=", 1)) {
            const Token& key = Next();
            Next();
            if (entry.options.count(key.text)) Error(key.pos, "option '" + key.text + "' is given twice");
            entry.optionPos[key.text] = key.pos;
            entry.options[key.text] = ParseExpr();
        } else {
            entry.positional.push_back(ParseExpr());
            if (diagnostics_.Failed() && !entry.positional.back()) return;
        }
    }
    gen_.AddTableEntry(entry);
    EndStatement();
}

void Parser::IfStatement() {
    // The arms of an else-if chain share end, while each condition has its own elseLabel. For if a
    // {A} else if b {B}, a false goes to the first elseLabel, where b is tested; A is followed by
    // a jump to end; b false goes to the second elseLabel, placed right before end.
    Labels& labels = gen_.GetLabels();
    const int end = labels.New();
    for (;;) {
        Next();  // "if"
        ExprPtr cond = ParseExpr();
        const int elseLabel = labels.New();
        if (cond) gen_.Expressions().CondJump(*cond, false, elseLabel);
        Block();
        // The else may stand on a later line, so newlines are only looked over, and consumed once
        // it is found. Without an else they stay, because EndStatement needs one to end the
        // statement.
        int ahead = 0;
        while (Peek(ahead).kind == Tok::Newline) ++ahead;
        if (IsIdent("else", ahead)) {
            for (int k = 0; k < ahead; ++k) Next();
            Next();
            labels.EmitJump(end);
            labels.Place(elseLabel);
            if (IsIdent("if")) continue;
            Block();
            break;
        }
        labels.Place(elseLabel);
        break;
    }
    labels.Place(end);
    EndStatement();
}

void Parser::WhileStatement() {
    Next();
    Labels& labels = gen_.GetLabels();
    const int top = labels.New();
    const int end = labels.New();
    // top is placed before the condition is compiled, so each jump back tests it again. BeginLoop
    // gets both labels, for break and continue in the body.
    labels.Place(top);
    ExprPtr cond = ParseExpr();
    if (cond) gen_.Expressions().CondJump(*cond, false, end);
    gen_.BeginLoop(end, top);
    Block();
    gen_.EndLoop();
    labels.EmitJump(top);
    labels.Place(end);
    EndStatement();
}

// The case bodies come first and the dispatch after them, because the dispatch needs every
// case value.
void Parser::SwitchStatement() {
    // For switch x { case 1, 2 {A} default {B} } the code runs: JMP dispatch, A, JMP end, B, JMP
    // end, then the dispatch. cases holds 1 and 2 with the same body label. A body does not run on
    // into the next one, because each is followed by its own jump to end.
    Labels& labels = gen_.GetLabels();
    const SourcePos pos = Next().pos;
    ExprPtr subject = ParseExpr();
    const int dispatch = labels.New();
    const int end = labels.New();
    labels.EmitJump(dispatch);
    std::vector<std::pair<int64_t, int>> cases;
    int defaultLabel = -1;
    if (!Expect("{")) {
        SkipLine();
        return;
    }
    gen_.BeginLoop(end, -1);
    while (!IsPunct("}") && Peek().kind != Tok::End && !diagnostics_.TooMany()) {
        if (Peek().kind == Tok::Newline || IsPunct(";")) {
            Next();
            continue;
        }
        const int body = labels.New();
        if (IsIdent("case")) {
            Next();
            do {
                const SourcePos valuePos = Peek().pos;
                int64_t value = 0;
                if (!gen_.Expressions().ConstValue(ParseTernary(), value, "a case value")) break;
                for (auto& c : cases) {
                    if (c.first == value)
                        Error(valuePos, "case " + std::to_string(value) + " is listed twice");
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
        labels.Place(body);
        Block();
        labels.EmitJump(end);
    }
    gen_.EndLoop();
    Expect("}");
    labels.Place(dispatch);
    // The subject has been kept as a tree since the start and is handed over only now, with
    // dispatch placed, where the first jump arrives.
    gen_.SwitchDispatch(std::move(subject), cases, defaultLabel, end, pos);
    EndStatement();
}

void Parser::CallStatement(const std::string& name, const SourcePos& pos) {
    std::vector<ExprPtr> args;
    if (Accept("(")) {
        if (!IsPunct(")")) {
            do {
                args.push_back(ParseExpr());
            } while (Accept(","));
        }
        if (!Expect(")")) return;
    }
    if (gen_.Call(name, pos, args)) EndStatement();
}

void Parser::Goto() {
    Next();
    std::string name;
    const SourcePos pos = Peek().pos;
    if (!ExpectIdent(name)) return;
    gen_.Goto(name, pos);
    EndStatement();
}

void Parser::Exit() {
    Next();
    ExprPtr value;
    if (!AtLineEnd()) value = ParseExpr();
    gen_.Exit(value.get());
    EndStatement();
}

// Each value is computed as soon as it is read, as the machine reads them.
void Parser::PushPop(bool push) {
    const SourcePos pos = Next().pos;
    std::vector<int> operands;
    do {
        ExprPtr e = ParseExpr();
        if (!e) return;
        int operand = 0;
        // Any value can be pushed, since Materialize puts a computed one in a temporary; pop has
        // to write, so Destination turns down what is not a variable.
        if (push)
            operand = gen_.Expressions().Materialize(*e);
        else if (!gen_.Expressions().Destination(*e, "pop needs variables", operand))
            return;
        operands.push_back(operand);
    } while (Accept(","));
    if (gen_.PushPop(push, pos, operands)) EndStatement();
}

void Parser::Fill() {
    const SourcePos pos = Next().pos;
    ExprPtr value = ParseExpr();
    if (!value || !Expect(",")) return;
    // Computed once, before the destinations are read, so all of them get the same operand.
    const int source = gen_.Expressions().Materialize(*value);
    std::vector<int> dests;
    do {
        ExprPtr e = ParseExpr();
        int dest = 0;
        if (!e || !gen_.Expressions().Destination(*e, "fill needs variables after the value", dest)) return;
        dests.push_back(dest);
    } while (Accept(","));
    gen_.Fill(pos, source, dests);
    EndStatement();
}

// x = e, x op= e, [a, b][i] = v, name(args), and the assignment-only forms.
void Parser::AssignmentOrCall() {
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
        if (gen_.StoreIndexed(*target, *value)) EndStatement();
        return;
    }
    if (target->kind != Expr::NAME) {
        Error(pos, "expected a statement");
        return;
    }
    // Resolve rewrites the node in place, so the name is saved first for the message.
    const std::string name = target->text;
    if (!gen_.Expressions().Resolve(*target)) return;
    if (target->kind != Expr::REF) {
        Error(pos, "'" + name + "' is not a variable");
        return;
    }
    const int dest = static_cast<int>(target->value);
    std::string op;
    if (Peek().kind == Tok::Punct) op = Peek().text;
    // An assignment operator is whatever ends in '=' and is not a comparison: =, += and <<= pass,
    // == and <= do not.
    if (op.empty() || op.back() != '=' || op == "==" || op == "!=" || op == "<=" || op == ">=") {
        Error(Peek().pos, "expected '=' " + Found());
        return;
    }
    Next();
    const SourcePos valuePos = Peek().pos;
    ExprPtr value = ParseExpr();
    if (!value) return;
    if (gen_.Assignment(dest, op, std::move(value), pos, valuePos)) EndStatement();
}

// NAME name=value ...: every name a parameter of the command, each at most once.
void Parser::Command(const StoryCommand::Info& command) {
    const size_t errorsBefore = diagnostics_.Count();
    const SourcePos pos = Next().pos;
    CommandArguments given;
    while (!AtLineEnd()) {
        if (Peek().kind != Tok::Ident || !IsPunct("=", 1)) {
            Error(Peek().pos, std::string("expected name=value for ") + command.name + " " + Found());
            return;
        }
        const Token& key = Next();
        Next();
        if (!CommandTable::FindParameter(command, key.text)) {
            const std::string names = CommandTable::ParameterNames(command);
            Error(key.pos, std::string(command.name) + " has no parameter '" + key.text + "'" +
                               (names.empty() ? " (it takes none)" : " (it takes " + names + ")"));
            return;
        }
        if (given.count(key.text)) {
            Error(key.pos, "parameter '" + key.text + "' is given twice");
            return;
        }
        // The value ends where the next name begins, since ParseBinary goes on only at an
        // operator: in x=1 + 2 y=3, x gets 1 + 2.
        ExprPtr value = ParseExpr();
        if (!value) return;
        given[key.text] = {std::move(value), key.pos};
    }
    // Each missing parameter is reported before the count is checked, and only a command without
    // errors is emitted.
    for (const StoryCommand::Field& field : command.fields) {
        if (field.required && !given.count(field.name)) {
            Error(pos, std::string(command.name) + " needs " + field.name + "=");
        }
    }
    if (diagnostics_.Count() > errorsBefore) return;
    gen_.EmitCommand(command, given, pos);
    EndStatement();
}

// ---------------------------------------------------------------------------------------
// Expressions

ExprPtr Parser::ParseExpr() {
    return ParseTernary();
}

ExprPtr Parser::ParseTernary() {
    ExprPtr cond = ParseBinary(1);
    if (!cond || !IsPunct("?")) return cond;
    auto e = std::make_unique<Expr>();
    e->kind = Expr::TERNARY;
    e->pos = Next().pos;
    ExprPtr yes = ParseTernary();
    if (!yes || !Expect(":")) return nullptr;
    // Recursion on the right makes a ? b : c ? d : e read as a ? b : (c ? d : e). The kids are
    // stored as condition, yes, no.
    ExprPtr no = ParseTernary();
    if (!no) return nullptr;
    e->kids.push_back(std::move(cond));
    e->kids.push_back(std::move(yes));
    e->kids.push_back(std::move(no));
    return e;
}

// Precedence climbing: only operators of at least the given precedence are taken, and a weaker one
// is left to the caller. In 1 + 2 * 3 the right side of '+' is read with 10, so it takes 2 * 3 and
// the result is 7.
ExprPtr Parser::ParseBinary(int precedence) {
    ExprPtr left = ParseUnary();
    if (!left) return nullptr;
    for (;;) {
        if (Peek().kind != Tok::Punct) return left;
        const BinaryOp* op = Operators::FindBinary(Peek().text);
        if (!op || op->precedence < precedence) return left;
        auto e = std::make_unique<Expr>();
        e->kind = Expr::BINARY;
        e->text = op->text;
        e->pos = Next().pos;
        // Asking for one above the operator's own precedence groups equal operators from the left:
        // in 8 - 3 - 2 the right side is read with 10 and stops at the second '-', which has 9,
        // giving (8 - 3) - 2 = 3.
        ExprPtr right = ParseBinary(op->precedence + 1);
        if (!right) return nullptr;
        e->kids.push_back(std::move(left));
        e->kids.push_back(std::move(right));
        left = std::move(e);
    }
}

ExprPtr Parser::ParseUnary() {
    // The operand is again a unary expression, so signs can be stacked and -a * b is (-a) * b.
    // Unary plus leaves no node of its own.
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

ExprPtr Parser::ParsePrimary() {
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
        // The tree keeps a pointer to the token, whose columns give the place of each character
        // for messages; it is valid until ParseFile takes the next token list.
        e->token = &Next();
        return e;
    }
    if (Accept("(")) {
        ExprPtr inner = ParseExpr();
        if (!inner || !Expect(")")) return nullptr;
        return inner;
    }
    if (IsPunct("[")) return ParseList(std::move(e));
    if (t.kind == Tok::Ident) {
        Next();
        if (IsPunct("(")) return ParseCall(std::move(e), t.text);
        e->kind = Expr::NAME;
        e->text = t.text;
        return e;
    }
    Error(t.pos, "expected a value " + Found());
    return nullptr;
}

// [a, b, ...], and [list][index] as the call "[]".
ExprPtr Parser::ParseList(ExprPtr e) {
    Next();
    // From here Peek drops newlines. The depth is a count because lists nest, and it is lowered on
    // the failing path as well, or every later line end in the file would vanish.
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
    // The ']' is consumed while newlines are still dropped, and the depth falls before the next
    // Peek. Unless an outer list is open, a line end after the list therefore ends the statement,
    // and a '[' on the next line is no index.
    if (ok) Next();
    --listDepth_;
    if (!ok) return nullptr;
    if (!IsPunct("[")) return e;
    Next();
    ExprPtr index = ParseExpr();
    if (!index || !Expect("]")) return nullptr;
    // The index form becomes a CALL with two kids, the list and the index. AssignmentOrCall
    // recognises it by the text "[]", which no name in the source can equal.
    auto lookup = std::make_unique<Expr>();
    lookup->kind = Expr::CALL;
    lookup->text = "[]";
    lookup->pos = e->pos;
    lookup->kids.push_back(std::move(e));
    lookup->kids.push_back(std::move(index));
    return lookup;
}

// name(args...), after the name.
ExprPtr Parser::ParseCall(ExprPtr e, const std::string& name) {
    Next();
    e->kind = Expr::CALL;
    e->text = name;
    // f() leaves kids empty; f(a,) is an error, since a call, unlike a list, takes no trailing
    // comma.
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

}  // namespace rinto::tool::snr
