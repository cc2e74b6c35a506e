/*
 * Looks operators and functions up by their source text in two constant tables, which hold the
 * precedence the parser needs and the machine ops behind each entry. The returned pointers refer
 * to static entries and stay valid for the whole run.
 */
#include "snr/Operators.h"

#include "script/ScriptFormat.h"

namespace rinto::tool::snr {
namespace {

using namespace rinto::snr;

// Comparisons (6 and 7) bind tighter than the bit operators (3 to 5), so a & b == c is a & (b ==
// c).
const BinaryOp kBinaryOps[] = {
    {"||", 1, RPN_LOR, -1},        {"&&", 2, RPN_LAND, -1},       {"|", 3, RPN_OR, CALC2_OR},
    {"^", 4, RPN_XOR, CALC2_XOR},  {"&", 5, RPN_AND, CALC2_AND},  {"==", 6, RPN_EQ, -1},
    {"!=", 6, RPN_NE, -1},         {"<", 7, RPN_LT, -1},          {"<=", 7, RPN_LE, -1},
    {">", 7, RPN_GT, -1},          {">=", 7, RPN_GE, -1},         {"<<", 8, RPN_SHL, CALC2_SHL},
    {">>", 8, RPN_SHR, CALC2_SHR}, {"+", 9, RPN_ADD, CALC2_ADD},  {"-", 9, RPN_SUB, CALC2_SUB},
    {"*", 10, RPN_MUL, CALC2_MUL}, {"/", 10, RPN_DIV, CALC2_DIV}, {"%", 10, RPN_MOD, CALC2_MOD},
};

// bit has -1 in all three op columns, so its entry gives only the argument count.
const Function kFunctions[] = {
    {"abs", 1, RPN_ABS, CALC1_ABS, -1},      {"sin", 1, RPN_SIN, CALC1_SIN, -1},
    {"cos", 1, RPN_COS, CALC1_COS, -1},      {"tan", 1, RPN_TAN, CALC1_TAN, -1},
    {"asin", 1, -1, CALC1_ASIN, -1},         {"acos", 1, -1, CALC1_ACOS, -1},
    {"atan", 1, -1, CALC1_ATAN, -1},         {"bitcount", 1, -1, CALC1_BITCOUNT, -1},
    {"ctz", 1, -1, CALC1_CTZ, -1},           {"bool", 1, RPN_BOOL, -1, -1},
    {"fmul", 2, RPN_FMUL, -1, CALC2_FMUL},   {"fdiv", 2, RPN_FDIV, -1, CALC2_FDIV},
    {"atan2", 2, -1, -1, CALC2_ATAN2},       {"setbit", 2, -1, -1, CALC2_SETBIT},
    {"clearbit", 2, -1, -1, CALC2_CLEARBIT}, {"bit", 2, -1, -1, -1},
};

}  // namespace

const BinaryOp* Operators::FindBinary(const std::string& text) {
    for (const BinaryOp& op : kBinaryOps) {
        if (text == op.text) return &op;
    }
    // '=' and '+=' are not in the table, which is how an assignment operator ends an expression in
    // the parser.
    return nullptr;
}

const Function* Operators::FindFunction(const std::string& name) {
    for (const Function& f : kFunctions) {
        if (name == f.name) return &f;
    }
    return nullptr;
}

bool Operators::IsInstruction(const std::string& name) {
    return name == "random" || name == "find" || name == "tget" || name == "ref";
}

bool Operators::IsFlagOperator(const std::string& text) {
    // These are the eight kBinaryOps entries without a CALC2 op.
    return text == "==" || text == "!=" || text == "<" || text == "<=" || text == ">" || text == ">=" ||
           text == "&&" || text == "||";
}

}  // namespace rinto::tool::snr
