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
    static std::vector<Token> Tokenize(const std::string& text, int file, std::vector<Diagnostic>& diagnostics);
};

}  // namespace rinto::tool::snr
