// rinto-tool sjis: converts text files between Shift-JIS and UTF-8 through the runtime's own
// conversions, so that what the tool accepts is what the game will show.
#include <cstdio>
#include <string>
#include <vector>

#include "ToolArgs.h"
#include "ToolCommand.h"
#include "ToolFiles.h"
#include "base/SJIS.h"
#include "base/Types.h"
#include "base/UTF.h"

namespace rinto::tool {
namespace {

constexpr int kMaxReports = 50;

void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: rinto-tool sjis --to-utf8|--to-sjis IN OUT\n\n"
                 "Converts a text file between Shift-JIS (code page 932) and UTF-8. Characters\n"
                 "without a counterpart are listed with their line and column and written as\n"
                 "the reference mark; the exit status is then 1.\n");
}

// Counts lines and columns (in characters, from 1) and prints the first problems.
class Reporter {
public:
    explicit Reporter(const char* path) : _path(path) {}
    void Character(char32_t c) {
        if (c == '\n') {
            ++_line;
            _column = 1;
        } else {
            ++_column;
        }
    }
    void Problem(const char* format, unsigned value) {
        if (++_count <= kMaxReports) {
            std::fprintf(stderr, "%s:%d:%d: ", _path, _line, _column);
            std::fprintf(stderr, format, value);
            std::fputc('\n', stderr);
        }
    }
    // A single problem's own line says it all; several get a count.
    int Finish() const {
        if (_count == 0) return 0;
        if (_count > 1) {
            std::fprintf(stderr, "rinto-tool sjis: '%s': %d characters could not be converted\n", _path,
                         _count);
        }
        return 1;
    }

private:
    const char* _path;
    int _line = 1;
    int _column = 1;
    int _count = 0;
};

// Walks the bytes as SJIS::ToUTF16 does and reports what it drops or cannot show.
void CheckShiftJIS(const std::string& text, Reporter& reporter) {
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned code = u8(text[i++]);
        if (SJIS::IsLead(char(code))) {
            if (i == n) {
                reporter.Problem("lead byte 0x%02X at the end of the file", code);
                break;
            }
            if (!SJIS::IsTrail(text[i])) {
                reporter.Problem("lead byte 0x%02X without a trail byte (both dropped)", code);
                // The dropped byte may be a line feed; the positions after it must still agree
                // with the editor's.
                reporter.Character(0);
                reporter.Character(u8(text[i++]));
                continue;
            }
            code = code << 8 | u8(text[i++]);
        }
        const char16_t c = SJIS::ToUTF16((unsigned short)code);
        // Codes that code page 932 leaves undefined decode to U+30FB, which only 0x8145 really is.
        if ((c == 0 && code != 0) || (c == 0x30FB && code != 0x8145)) {
            reporter.Problem(code >= 0x100 ? "Shift-JIS code 0x%04X has no character"
                                           : "Shift-JIS byte 0x%02X has no character",
                             code);
        }
        reporter.Character(c);
    }
}

// Walks the UTF-8 text as UTF::ToUTF16 and SJIS::FromUTF16 do and reports what they drop or
// cannot encode.
void CheckUTF8(const std::string& text, Reporter& reporter) {
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end) {
        if (*p == 0) {
            reporter.Character(0);
            ++p;
            continue;
        }
        const char* start = p;
        const char32_t c = UTF::Read(&p);
        // Read skips invalid bytes; anything consumed beyond the character's own encoding was
        // dropped.
        const size_t own = c == 0 ? 0 : UTF::ToUTF8(std::u32string(1, c)).size();
        if (size_t(p - start) > own) reporter.Problem("invalid UTF-8 byte 0x%02X", u8(*start));
        if (c == 0) continue;
        if (c > 0xFFFF || SJIS::FromUTF16(char16_t(c)) == 0)
            reporter.Problem("U+%04X has no Shift-JIS code", unsigned(c));
        reporter.Character(c);
    }
}

int RunSjis(int argc, char** argv) {
    int mode = 0;  // 1 to UTF-8, 2 to Shift-JIS
    std::vector<const char*> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (IsHelpOption(arg)) {
            PrintUsage(stdout);
            return 0;
        } else if (arg == "--to-utf8") {
            mode = 1;
        } else if (arg == "--to-sjis") {
            mode = 2;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "rinto-tool sjis: unknown option %s\n", arg.c_str());
            PrintUsage(stderr);
            return 2;
        } else {
            paths.push_back(argv[i]);
        }
    }
    if (mode == 0 || paths.size() != 2) {
        PrintUsage(stderr);
        return 2;
    }
    std::string in;
    if (!ReportFileResult("rinto-tool sjis", ReadWholeFile(paths[0], &in), paths[0])) return 1;
    // Neither encoding's text holds a NUL byte; a file that does is no text file at all.
    if (in.empty() || in.find('\0') != std::string::npos) {
        std::fprintf(
            stderr, "rinto-tool sjis: '%s' %s\n", paths[0],
            in.empty() ? "is empty: there is nothing to convert" : "holds NUL bytes: it is no text file");
        return 1;
    }
    Reporter reporter(paths[0]);
    std::string out;
    if (mode == 1) {
        CheckShiftJIS(in, reporter);
        out = UTF::ToUTF8(SJIS::ToUTF16(in));
    } else {
        // Editors mark UTF-8 files with a byte order mark; it is no character of the text.
        if (in.compare(0, 3, "\xEF\xBB\xBF") == 0) in.erase(0, 3);
        CheckUTF8(in, reporter);
        out = SJIS::FromUTF16(UTF::ToUTF16(in));
    }
    if (!ReportFileResult("rinto-tool sjis", WriteWholeFile(paths[1], out.data(), out.size()), paths[1]))
        return 1;
    return reporter.Finish();
}

}  // namespace

RINTO_TOOL_COMMAND(sjis, "convert text between Shift-JIS and UTF-8 (--to-utf8, --to-sjis)", RunSjis);

}  // namespace rinto::tool
