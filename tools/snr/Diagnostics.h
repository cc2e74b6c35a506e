// The compiler's error list, shared by the parser and the code generator. Errors are kept in
// the order they are found; the compiler sorts them by position at the end.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "snr/Lexer.h"

namespace rinto::tool::snr {

class Diagnostics {
public:
    explicit Diagnostics(std::vector<Diagnostic>& list) : list_(list) {}
    Diagnostics(const Diagnostics&) = delete;
    Diagnostics& operator=(const Diagnostics&) = delete;

    // Keeps the first kMaxErrors, then one line saying that the compiler stops.
    void Error(const SourcePos& pos, const std::string& message);
    // Errors in the list, the lexer's included.
    size_t Count() const { return list_.size(); }
    // True once Error was called.
    bool Failed() const { return failed_; }
    // True once the list is full: the parser stops reading statements.
    bool TooMany() const { return list_.size() > kMaxErrors; }

private:
    static constexpr size_t kMaxErrors = 200;

    std::vector<Diagnostic>& list_;
    bool failed_ = false;
};

}  // namespace rinto::tool::snr
