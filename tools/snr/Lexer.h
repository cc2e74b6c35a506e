// Tokens of the scenario source language (docs/scenario.md). Newlines are tokens, because a
// statement ends at the end of its line; the parser skips them inside [ ] lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rinto::tool::snr {

struct SourcePos {
    int file = 0;  // index into the compiler's file list
    int line = 1;
    int column = 1;  // in characters, from 1
};

enum class Tok {
    End,
    Newline,
    Ident,
    Number,
    String,
    Punct,  // text holds the operator or bracket
};

struct Token {
    Tok kind = Tok::End;
    std::string text;  // identifier, punctuation, or the decoded UTF-8 of a string
    int64_t number = 0;
    SourcePos pos;
    // For strings: the source column of each code point of text, for diagnostics.
    std::vector<int> columns;
};

struct Diagnostic {
    SourcePos pos;
    std::string message;
};

class Lexer {
public:
    // Splits the whole UTF-8 text; errors are appended to diagnostics and skipped.
    static std::vector<Token> Tokenize(const std::string& text, int file,
                                       std::vector<Diagnostic>& diagnostics);
    // The language's reserved words, which cannot name anything.
    static bool IsKeyword(const std::string& word);

private:
    Lexer(const std::string& text, int file, std::vector<Diagnostic>& diagnostics)
        : text_(text), file_(file), diagnostics_(diagnostics) {}

    void Run();
    void Error(int line, int column, const std::string& message);
    // Moves over `bytes` bytes of one line, counting characters as columns.
    void Advance(size_t bytes);
    void NewLine();
    void BlockComment();
    void Identifier(Token& token);
    void Number(Token& token);
    void String(Token& token);
    bool Punct(Token& token);

    const std::string& text_;
    int file_;
    std::vector<Diagnostic>& diagnostics_;
    std::vector<Token> tokens_;
    size_t i_ = 0;
    int line_ = 1;
    int column_ = 1;
};
}  // namespace rinto::tool::snr
