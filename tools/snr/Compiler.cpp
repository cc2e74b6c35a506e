/*
 * Turns the source files into one image by tokenizing each file, parsing them in the given order
 * into one shared CodeGen, and building only if nothing was reported. The lexer writes straight to
 * diagnostics_, while the parser and the generator reach the same list through Diagnostics.
 * FormatDiagnostics maps file indexes back to the names kept by the last Compile.
 */
#include "snr/Compiler.h"

#include <algorithm>

#include "snr/CodeGen.h"
#include "snr/Diagnostics.h"
#include "snr/Parser.h"

namespace rinto::tool::snr {

bool Compiler::Compile(const std::vector<SourceFile>& files, std::vector<uint8_t>& out) {
    out.clear();
    diagnostics_.clear();
    fileNames_.clear();
    Diagnostics diagnostics(diagnostics_);
    CodeGen gen(diagnostics);
    Parser parser(gen, diagnostics);
    std::vector<std::vector<Token>> tokens;
    for (size_t i = 0; i < files.size(); ++i) {
        fileNames_.push_back(files[i].name);
        tokens.push_back(Lexer::Tokenize(files[i].text, static_cast<int>(i), diagnostics_));
    }
    for (std::vector<Token>& fileTokens : tokens) parser.ParseFile(std::move(fileTokens));
    gen.Finish();
    // Stable, so errors at one position keep the order in which they were found.
    std::stable_sort(diagnostics_.begin(), diagnostics_.end(), [](const Diagnostic& a, const Diagnostic& b) {
        if (a.pos.file != b.pos.file) return a.pos.file < b.pos.file;
        if (a.pos.line != b.pos.line) return a.pos.line < b.pos.line;
        return a.pos.column < b.pos.column;
    });
    // The list is tested rather than Failed(), which does not see the lexer's errors.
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
        text += file + ":" + std::to_string(d.pos.line) + ":" + std::to_string(d.pos.column) +
                ": error: " + d.message + "\n";
    }
    return text;
}

}  // namespace rinto::tool::snr
