// The names a scenario declares: constants, variables and table entries, the arguments of the
// subroutine being compiled, and the registers taken by variables.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "script/ScriptFormat.h"
#include "snr/Lexer.h"

namespace rinto::tool::snr {

// Registers from here to the last hold intermediate values of one statement.
constexpr int kFirstTemp = 2016;

// The raw operands of global register r and of argument k of the current frame.
inline int GlobalRef(int r) {
    return r - rinto::snr::kRegisterBias;
}
inline int ArgRef(int k) {
    return rinto::snr::kArgRegisterBase + k - rinto::snr::kRegisterBias;
}

enum class SymbolKind { CONST, VAR, TABLE };

struct Symbol {
    SymbolKind kind;
    int value;          // CONST: the value; VAR: the register; TABLE: the entry index
    std::string table;  // TABLE: which table
    SourcePos pos;
};

class Symbols {
public:
    // "selector" is register 0.
    Symbols();

    // Null when the name is not declared.
    const Symbol* Find(const std::string& name) const;
    void Define(const std::string& name, const Symbol& symbol) { symbols_[name] = symbol; }

    // The current subroutine's argument names; null at top level. The list must outlive
    // the subroutine's body.
    void SetArgs(const std::vector<std::string>* args) { args_ = args; }
    // The index of an argument of the current subroutine, -1 when the name is none.
    int FindArg(const std::string& name) const;

    bool IsRegisterUsed(int reg) const { return used_.count(reg) != 0; }
    void UseRegister(int reg) { used_.insert(reg); }
    // The lowest register from 1 up that no variable holds (kFirstTemp or more when none).
    int NextFreeRegister();

private:
    std::map<std::string, Symbol> symbols_;
    const std::vector<std::string>* args_ = nullptr;
    std::set<int> used_;
    int nextRegister_ = 1;
};

}  // namespace rinto::tool::snr
