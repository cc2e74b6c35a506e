#include "snr/Lexer.h"

#include <cstring>

namespace rinto::tool::snr {
namespace {

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Longest first, so "<<=" wins over "<<" and "<".
const char* const kPunct[] = {"<<=", ">>=", "==", "!=", "<=", ">=", "&&", "||", "<<", ">>", "+=", "-=", "*=",
                              "/=",  "%=",  "&=", "|=", "^=", "{",  "}",  "(",  ")",  "[",  "]",  ",",  ":",
                              ";",   "=",   "+",  "-",  "*",  "/",  "%",  "&",  "|",  "^",  "~",  "!",  "<",
                              ">",   "?",   "@"};

}  // namespace

std::vector<Token> Lexer::Tokenize(const std::string& text, int file, std::vector<Diagnostic>& diagnostics) {
    std::vector<Token> tokens;
    int line = 1;
    int column = 1;
    size_t i = 0;
    auto error = [&](int errorLine, int errorColumn, const std::string& message) {
        diagnostics.push_back({{file, errorLine, errorColumn}, message});
    };
    auto advance = [&](size_t bytes) {
        for (size_t k = 0; k < bytes && i < text.size(); ++k, ++i) {
            if (!IsContinuation(static_cast<unsigned char>(text[i]))) ++column;
        }
    };
    // A UTF-8 byte order mark is allowed at the start.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            if (!tokens.empty() && tokens.back().kind != Tok::Newline) {
                tokens.push_back({Tok::Newline, "", 0, {file, line, column}, {}});
            }
            ++i;
            ++line;
            column = 1;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            advance(1);
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') advance(1);
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const int startLine = line;
            const int startColumn = column;
            advance(2);
            bool closed = false;
            while (i < text.size()) {
                if (text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/') {
                    advance(2);
                    closed = true;
                    break;
                }
                if (text[i] == '\n') {
                    ++i;
                    ++line;
                    column = 1;
                } else {
                    advance(1);
                }
            }
            if (!closed) error(startLine, startColumn, "unterminated comment");
            continue;
        }
        Token token;
        token.pos = {file, line, column};
        if (IsIdentStart(c)) {
            size_t end = i;
            while (end < text.size() && (IsIdentStart(text[end]) || IsDigit(text[end]))) ++end;
            token.kind = Tok::Ident;
            token.text = text.substr(i, end - i);
            advance(end - i);
            tokens.push_back(std::move(token));
            continue;
        }
        if (IsDigit(c)) {
            size_t end = i;
            int base = 10;
            if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
                base = 16;
                end += 2;
            } else if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'b' || text[i + 1] == 'B')) {
                base = 2;
                end += 2;
            }
            const size_t digits = end;
            int64_t value = 0;
            bool bad = false;
            bool overflow = false;
            while (end < text.size() && (IsIdentStart(text[end]) || IsDigit(text[end]))) {
                const char d = text[end];
                int digit = 99;
                if (IsDigit(d)) digit = d - '0';
                else if (d >= 'a' && d <= 'f') digit = d - 'a' + 10;
                else if (d >= 'A' && d <= 'F') digit = d - 'A' + 10;
                if (digit >= base) bad = true;
                else value = value * base + digit;
                if (value > 0xFFFFFFFFll) overflow = true;
                ++end;
            }
            if (bad || end == digits) error(line, column, "malformed number '" + text.substr(i, end - i) + "'");
            else if (overflow) error(line, column, "number '" + text.substr(i, end - i) + "' is too large");
            token.kind = Tok::Number;
            token.number = value;
            token.text = text.substr(i, end - i);
            advance(end - i);
            tokens.push_back(std::move(token));
            continue;
        }
        if (c == '"') {
            token.kind = Tok::String;
            advance(1);
            bool closed = false;
            while (i < text.size() && text[i] != '\n') {
                const char s = text[i];
                if (s == '"') {
                    advance(1);
                    closed = true;
                    break;
                }
                if (s == '\\') {
                    const int escapeColumn = column;
                    if (i + 1 >= text.size() || text[i + 1] == '\n') {
                        advance(1);
                        break;
                    }
                    const char e = text[i + 1];
                    char out = 0;
                    if (e == '"' || e == '\\') out = e;
                    else if (e == 'n') out = '\n';
                    else if (e == 't') out = '\t';
                    else error(line, escapeColumn, std::string("unknown escape '\\") + e + "' in string");
                    advance(2);
                    if (out) {
                        token.text += out;
                        token.columns.push_back(escapeColumn);
                    }
                    continue;
                }
                // One whole UTF-8 character.
                size_t end = i + 1;
                while (end < text.size() && IsContinuation(static_cast<unsigned char>(text[end]))) ++end;
                token.text.append(text, i, end - i);
                token.columns.push_back(column);
                advance(end - i);
            }
            if (!closed) error(token.pos.line, token.pos.column, "unterminated string");
            tokens.push_back(std::move(token));
            continue;
        }
        bool matched = false;
        for (const char* p : kPunct) {
            const size_t n = std::strlen(p);
            if (text.compare(i, n, p) == 0) {
                token.kind = Tok::Punct;
                token.text = p;
                advance(n);
                tokens.push_back(std::move(token));
                matched = true;
                break;
            }
        }
        if (matched) continue;
        size_t end = i + 1;
        while (end < text.size() && IsContinuation(static_cast<unsigned char>(text[end]))) ++end;
        error(line, column, "unexpected character '" + text.substr(i, end - i) + "'");
        advance(end - i);
    }
    if (!tokens.empty() && tokens.back().kind != Tok::Newline) tokens.push_back({Tok::Newline, "", 0, {file, line, column}, {}});
    tokens.push_back({Tok::End, "", 0, {file, line, column}, {}});
    return tokens;
}

}  // namespace rinto::tool::snr
