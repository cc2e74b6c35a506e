// The grammar of the scenario language (docs/scenario.md). The parser reads the tokens of one
// file at a time and hands every statement to the CodeGen as soon as it is read, so names are
// known from their declaration on and files compile as one program in order. A statement with
// an error is reported and skipped to the end of its line, so one mistake gives one message.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "script/StoryCommand.h"
#include "snr/Diagnostics.h"
#include "snr/Expr.h"
#include "snr/Lexer.h"

namespace rinto::tool::snr {

class CodeGen;

class Parser {
public:
    Parser(CodeGen& gen, Diagnostics& diagnostics);
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Every statement of one file; `tokens` end with an End token. String tokens stay alive
    // until the next file.
    void ParseFile(std::vector<Token> tokens);

private:
    // --- tokens
    void SkipListNewlines();
    const Token& Peek(int ahead = 0);
    const Token& Next();
    bool IsPunct(const char* p, int ahead = 0);
    bool IsIdent(const char* word, int ahead = 0);
    bool AtLineEnd();
    bool Accept(const char* p);
    bool Expect(const char* p);
    std::string Found();
    bool ExpectIdent(std::string& name);
    void EndStatement();
    void SkipLine();
    void Error(const SourcePos& pos, const std::string& message);

    // --- statements
    void Statement();
    bool KeywordStatement(const std::string& word);
    void NamedStatement(const std::string& word, const SourcePos& pos);
    void LabelStatement(const std::string& word);
    bool IsUnknownCommand(const std::string& word);
    void RecoverAfterError(size_t errorsBefore);
    void Block();  // '{' statements '}'
    void ConstDecl();
    void VarDecl();
    void SubDecl();
    void TableDecl(const std::string& word);
    void Command(const StoryCommand::Info& command);
    void IfStatement();
    void WhileStatement();
    void SwitchStatement();
    void AssignmentOrCall();
    void CallStatement(const std::string& name, const SourcePos& pos);
    void Goto();
    void Exit();
    void PushPop(bool push);
    void Fill();

    // --- expressions
    ExprPtr ParseExpr();
    ExprPtr ParseTernary();
    ExprPtr ParseBinary(int precedence);
    ExprPtr ParseUnary();
    ExprPtr ParsePrimary();
    ExprPtr ParseList(ExprPtr list);
    ExprPtr ParseCall(ExprPtr call, const std::string& name);

    CodeGen& gen_;
    Diagnostics& diagnostics_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    int listDepth_ = 0;   // inside [ ], where newlines do not end anything
    int blockDepth_ = 0;  // inside { } of a statement
};

}  // namespace rinto::tool::snr
