// The scenario compiler: source files in the language of docs/scenario.md to one scenario
// image. Errors are collected (with file, line and column) rather than stopping at the first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "snr/Lexer.h"

namespace rinto::tool::snr {

struct SourceFile {
    std::string name;  // as shown in diagnostics
    std::string text;  // UTF-8
};

class Compiler {
public:
    // True and the image in `out` when there was no error; `out` is left empty otherwise.
    bool Compile(const std::vector<SourceFile>& files, std::vector<uint8_t>& out);

    const std::vector<Diagnostic>& GetDiagnostics() const { return diagnostics_; }
    // "file:line:column: error: message", one per line.
    std::string FormatDiagnostics() const;

private:
    std::vector<std::string> fileNames_;
    std::vector<Diagnostic> diagnostics_;
};

}  // namespace rinto::tool::snr
