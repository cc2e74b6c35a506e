/*
 * Turns UTF-8 source text into the token list that the parser reads, ending in one End token. Run
 * looks at the character at i_ and hands over to the reader for its kind; the readers move i_ and
 * column_ on through Advance, and line ends go through NewLine, so positions stay right for
 * messages. An error is added to diagnostics_ and scanning goes on, so one pass can report
 * several. Line ends become Newline tokens, except after blank lines and inside block comments.
 */
#include "snr/Lexer.h"

#include <cstring>

namespace rinto::tool::snr {
namespace {

bool IsIdentStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// True for the bytes 0x80 to 0xBF, which in UTF-8 follow the first byte of a character.
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Longest first, so "<<=" wins over "<<" and "<".
const char* const kPunct[] = {"<<=", ">>=", "==", "!=", "<=", ">=", "&&", "||", "<<", ">>", "+=",
                              "-=",  "*=",  "/=", "%=", "&=", "|=", "^=", "{",  "}",  "(",  ")",
                              "[",   "]",   ",",  ":",  ";",  "=",  "+",  "-",  "*",  "/",  "%",
                              "&",   "|",   "^",  "~",  "!",  "<",  ">",  "?",  "@"};

const char* const kKeywords[] = {
    "const",  "var",     "sub",     "return", "if",       "else",   "while",     "break",   "continue",
    "switch", "case",    "default", "goto",   "call",     "exit",   "push",      "pop",     "fill",
    "mask",   "picture", "bustup",  "music",  "se",       "movie",  "voicemask", "gallery", "musicroom",
    "word",   "chapter", "true",    "false",  "selector", "random", "find",      "tget",    "ref"};

}  // namespace

bool Lexer::IsKeyword(const std::string& word) {
    for (const char* keyword : kKeywords) {
        if (word == keyword) return true;
    }
    return false;
}

std::vector<Token> Lexer::Tokenize(const std::string& text, int file, std::vector<Diagnostic>& diagnostics) {
    Lexer lexer(text, file, diagnostics);
    lexer.Run();
    // tokens_ is a member, so without the move the whole vector would be copied.
    return std::move(lexer.tokens_);
}

void Lexer::Error(int line, int column, const std::string& message) {
    diagnostics_.push_back({{file_, line, column}, message});
}

// A column is counted for each byte that begins a character: the three bytes E3 81 82 raise
// column_ by 1, not 3. It must not cross a line end, since line_ stays as it is here.
void Lexer::Advance(size_t bytes) {
    for (size_t k = 0; k < bytes && i_ < text_.size(); ++k, ++i_) {
        if (!IsContinuation(static_cast<unsigned char>(text_[i_]))) ++column_;
    }
}

void Lexer::NewLine() {
    ++i_;
    ++line_;
    column_ = 1;
}

void Lexer::Run() {
    // A UTF-8 byte order mark is allowed at the start.
    if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) i_ = 3;
    while (i_ < text_.size()) {
        const char c = text_[i_];
        const char next = i_ + 1 < text_.size() ? text_[i_ + 1] : '\0';
        if (c == '\n') {
            if (!tokens_.empty() && tokens_.back().kind != Tok::Newline) {
                tokens_.push_back({Tok::Newline, "", 0, {file_, line_, column_}, {}});
            }
            NewLine();
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            Advance(1);
            continue;
        }
        // The line end is left in place, so a line that finishes with a comment still yields its
        // Newline.
        if (c == '/' && next == '/') {
            while (i_ < text_.size() && text_[i_] != '\n') Advance(1);
            continue;
        }
        if (c == '/' && next == '*') {
            BlockComment();
            continue;
        }
        Token token;
        token.pos = {file_, line_, column_};
        if (IsIdentStart(c)) {
            Identifier(token);
        } else if (IsDigit(c)) {
            Number(token);
        } else if (c == '"') {
            String(token);
        } else if (!Punct(token)) {
            size_t end = i_ + 1;
            while (end < text_.size() && IsContinuation(static_cast<unsigned char>(text_[end]))) ++end;
            Error(line_, column_, "unexpected character '" + text_.substr(i_, end - i_) + "'");
            Advance(end - i_);
            continue;
        }
        tokens_.push_back(std::move(token));
    }
    // A last line without a line end gets its Newline here, so the parser sees it closed like the
    // others.
    if (!tokens_.empty() && tokens_.back().kind != Tok::Newline) {
        tokens_.push_back({Tok::Newline, "", 0, {file_, line_, column_}, {}});
    }
    tokens_.push_back({Tok::End, "", 0, {file_, line_, column_}, {}});
}

void Lexer::BlockComment() {
    const int startLine = line_;
    const int startColumn = column_;
    // Both opening characters go first, so the '*' among them cannot also serve to close the
    // comment.
    Advance(2);
    while (i_ < text_.size()) {
        if (text_[i_] == '*' && i_ + 1 < text_.size() && text_[i_ + 1] == '/') {
            Advance(2);
            return;
        }
        // Line ends are counted but give no token, so a statement may continue after a comment
        // that spans lines.
        if (text_[i_] == '\n')
            NewLine();
        else
            Advance(1);
    }
    Error(startLine, startColumn, "unterminated comment");
}

void Lexer::Identifier(Token& token) {
    size_t end = i_;
    while (end < text_.size() && (IsIdentStart(text_[end]) || IsDigit(text_[end]))) ++end;
    token.kind = Tok::Ident;
    token.text = text_.substr(i_, end - i_);
    Advance(end - i_);
}

// Decimal, 0x hexadecimal or 0b binary, up to 32 bits.
void Lexer::Number(Token& token) {
    size_t end = i_;
    int base = 10;
    if (text_[i_] == '0' && i_ + 1 < text_.size() && (text_[i_ + 1] == 'x' || text_[i_ + 1] == 'X')) {
        base = 16;
        end += 2;
    } else if (text_[i_] == '0' && i_ + 1 < text_.size() && (text_[i_ + 1] == 'b' || text_[i_ + 1] == 'B')) {
        base = 2;
        end += 2;
    }
    const size_t digits = end;
    int64_t value = 0;
    bool bad = false;
    bool overflow = false;
    // Letters and '_' are taken along, so 12ab is one malformed number rather than 12 followed by
    // a name.
    while (end < text_.size() && (IsIdentStart(text_[end]) || IsDigit(text_[end]))) {
        const char d = text_[end];
        // 99 is above every base, so a letter past f or a '_' counts as bad; 'a' gives 10, which
        // is bad in decimal too. 0x1F goes 1, then 1 * 16 + 15 = 31.
        int digit = 99;
        if (IsDigit(d))
            digit = d - '0';
        else if (d >= 'a' && d <= 'f')
            digit = d - 'a' + 10;
        else if (d >= 'A' && d <= 'F')
            digit = d - 'A' + 10;
        if (digit >= base)
            bad = true;
        else
            value = value * base + digit;
        if (value > 0xFFFFFFFFll) overflow = true;
        ++end;
    }
    // end == digits catches a prefix with nothing after it, such as 0x. The token is still
    // produced after an error, so the parser does not complain about a missing value as well.
    if (bad || end == digits)
        Error(line_, column_, "malformed number '" + text_.substr(i_, end - i_) + "'");
    else if (overflow)
        Error(line_, column_, "number '" + text_.substr(i_, end - i_) + "' is too large");
    token.kind = Tok::Number;
    token.number = value;
    token.text = text_.substr(i_, end - i_);
    Advance(end - i_);
}

// "..." on one line; token.columns gets the source column of each character.
void Lexer::String(Token& token) {
    token.kind = Tok::String;
    Advance(1);
    bool closed = false;
    while (i_ < text_.size() && text_[i_] != '\n') {
        const char s = text_[i_];
        if (s == '"') {
            Advance(1);
            closed = true;
            break;
        }
        if (s == '\\') {
            const int escapeColumn = column_;
            // A backslash cannot escape the line end: closed stays false and the string is
            // reported as unterminated.
            if (i_ + 1 >= text_.size() || text_[i_ + 1] == '\n') {
                Advance(1);
                break;
            }
            const char e = text_[i_ + 1];
            char out = 0;
            if (e == '"' || e == '\\')
                out = e;
            else if (e == 'n')
                out = '\n';
            else if (e == 't')
                out = '\t';
            else
                Error(line_, escapeColumn, std::string("unknown escape '\\") + e + "' in string");
            Advance(2);
            // An unknown escape leaves out at 0 and adds neither text nor column, which keeps
            // columns at one entry per character of text.
            if (out) {
                token.text += out;
                token.columns.push_back(escapeColumn);
            }
            continue;
        }
        // One whole UTF-8 character.
        size_t end = i_ + 1;
        while (end < text_.size() && IsContinuation(static_cast<unsigned char>(text_[end]))) ++end;
        token.text.append(text_, i_, end - i_);
        token.columns.push_back(column_);
        Advance(end - i_);
    }
    // Reported at the opening quote. The line end has not been consumed, so the statement still
    // ends there.
    if (!closed) Error(token.pos.line, token.pos.column, "unterminated string");
}

bool Lexer::Punct(Token& token) {
    for (const char* p : kPunct) {
        const size_t n = std::strlen(p);
        if (text_.compare(i_, n, p) == 0) {
            token.kind = Tok::Punct;
            token.text = p;
            Advance(n);
            return true;
        }
    }
    return false;
}

}  // namespace rinto::tool::snr
