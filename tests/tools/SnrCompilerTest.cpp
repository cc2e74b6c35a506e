/*
 * Checks the scenario compiler from source text to running story. Valid sources are compiled to an
 * image in memory, run on the script machine with a listener that records the commands, and judged
 * by the recorded lines or by the final value of one register. Faulty sources are judged by their
 * diagnostics, down to line and column. The closing tests drive the snr command on files in a
 * temporary directory, which adds exit status and printed output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ToolCommand.h"
#include "script/Script.h"
#include "script/Scripter.h"
#include "snr/Compiler.h"
#include "snr/TextEncoder.h"
#include "snr/TraceListener.h"

namespace rinto::tool::snr {
namespace {

std::string DataPath(const std::string& name) {
    return std::string(RINTO_SOURCE_DIR) + "/tests/script/data/" + name;
}

// Reads in binary so that bytes and line ends stay as they are. A file that cannot be opened gives
// an empty string, not an error.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compiles one source; on failure the test fails with the diagnostics.
std::unique_ptr<Script> CompileSource(const std::string& source) {
    Compiler compiler;
    std::vector<uint8_t> image;
    if (!compiler.Compile({{"test.scn", source}}, image)) {
        // ADD_FAILURE marks the test as failed but does not leave the function, and the ASSERT
        // macros cannot be used in one that returns a value. Callers therefore get a null pointer
        // and must test for it.
        ADD_FAILURE() << compiler.FormatDiagnostics() << "in:\n" << source;
        return nullptr;
    }
    return std::make_unique<Script>(image.data(), static_cast<uint32_t>(image.size()));
}

// Compiles a source that has to fail and returns the diagnostics, one line per element. A failed
// build must also leave the image empty, so that half a program is not handed on.
std::vector<std::string> Errors(const std::string& source) {
    Compiler compiler;
    std::vector<uint8_t> image;
    EXPECT_FALSE(compiler.Compile({{"test.scn", source}}, image));
    EXPECT_TRUE(image.empty());
    std::vector<std::string> lines;
    std::istringstream text(compiler.FormatDiagnostics());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Trace(const Script& script, std::vector<int> answers = {},
                               Scripter::Regs* regs = nullptr) {
    TraceListener listener(std::move(answers));
    Scripter scripter(&listener, &script, 0, 0);
    // The count bounds a script that never reaches its exit. A false result from Parse ends the
    // loop too, and the fault check below then tells a broken run from a finished one.
    for (int i = 0; i < 1000 && !listener.IsExited(); ++i) {
        if (!scripter.Parse(1000000)) break;
    }
    EXPECT_FALSE(scripter.IsFaulted());
    if (regs) *regs = scripter.GetRegs();
    return listener.GetLines();
}

// The value of `result` after running `var result` + body.
int Evaluate(const std::string& body) {
    // Fixed values let the tables below be worked out by hand: with a = 7, b = -3 and c = 1000, a
    // * b + c / 10 is -21 + 100 = 79.
    auto script = CompileSource("var result, a, b, c\na = 7\nb = -3\nc = 1000\n" + body + "\n");
    // Registers hold 16 bits, so this value lies outside their range and matches no expected
    // result.
    if (!script) return -99999;
    Scripter::Regs regs;
    Trace(*script, {}, &regs);
    // Registers are handed out from 1 in the order of declaration, so `result` has to stay the
    // first name in the var line.
    return regs.values[1];
}

struct ExprCase {
    const char* expression;
    int expected;
};

// Arithmetic runs in 32 bits and a register keeps the low 16: a * 5000 is 35000 and reads back as
// -30536, while a * 100000 / 100000 still gives 7. Dividing by zero gives 0, and a remainder takes
// the sign of the dividend, so -3 % 2 is -1. Comparisons yield -1 when they hold, although the
// constant `true` is 1.
TEST(SnrCompiler, ExpressionsFollowPrecedenceAndTheMachinesArithmetic) {
    // Fractions are counted in thousandths, so fmul(1500, 2000) means 1.5 * 2 and gives 3000.
    // Angles have 1000 steps to a full turn: sin(250) is taken at the quarter turn and gives 1000,
    // and asin(1000) leads back to 250.
    const ExprCase cases[] = {
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"a - b - 1", 9},
        {"a * b + c / 10", 79},
        {"-a + ~b", -5},
        {"a % 4 + b % 2", 2},
        {"a / 0 + a % 0", 0},
        {"1 << 4 | 3 & 2", 18},
        {"a ^ 5", 2},
        {"c >> 2 + 1", 125},
        {"a < b", 0},
        {"a > b", -1},
        {"a == 7 && b != 0", -1},
        {"a == 8 || !b", 0},
        {"a > 5 ? 100 : 200", 100},
        {"b > 5 ? 100 : b < -2 ? 300 : 400", 300},
        {"-20000", -20000},
        {"-32768", -32768},
        {"a * 5000", -30536},  // low 16 bits of 35000
        {"0xFFFF", -1},
        {"a * 100000 / 100000", 7},  // 32-bit intermediate
        {"abs(b) + abs(a)", 10},
        {"sin(c / 4) + cos(0)", 2000},
        {"asin(c) + 1", 251},
        {"bitcount(a) * 10 + ctz(8)", 33},
        {"fmul(1500, c * 2) + fdiv(a, 0)", 3000},
        {"atan2(c, 0)", 250},
        {"setbit(a, 4) - clearbit(a, 0)", 17},
        {"bit(a, 2) + bit(a, 3)", 1},
        {"bool(a) + bool(0)", -1},
        {"true + true + false", 2},
        {"-(-(a))", 7},
        {"a + (b * (c + (a - (b * 2))))", -3032},
        // Constants beyond 16 bits keep their 32-bit value next to a variable.
        {"65535 / (a + 1)", 8191},
        {"40000 / a", 5714},
        {"(20000 * 10) / c", 200},
        {"fmul(a, 40000)", 280},
        {"(a | 65535) >> 8", 255},
    };
    for (const ExprCase& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Evaluate(std::string("result = ") + c.expression), c.expected);
    }
}

// The right side of a compound assignment is worked out as a whole first: 5 - (7 * 2) is -9.
// Reading a list past its end gives 0, find returns a zero-based position or -1, and pop takes the
// value pushed last, which is why `result` receives b. ref(a) is the register number 2 less 32768.
TEST(SnrCompiler, CompoundAssignmentAndInstructionForms) {
    const ExprCase cases[] = {
        {"result = 5\nresult += a", 12},
        {"result = 5\nresult -= a * 2", -9},
        {"result = 5\nresult <<= 2", 20},
        {"result = 100\nresult /= b", -33},
        {"result = 1000\nresult /= 65535", 0},
        {"result = [10, a, c][2]", 1000},
        {"result = [10, a, c][5]", 0},
        {"[a, result, b][1] = 44", 44},
        {"result = find(1000, 1, a, c)", 2},
        {"result = find(9, 1, 2)", -1},
        {"result = random(4, 4)", 4},
        {"result = ref(a)", 2 - 32768},
        {"push a, b\npop result, c", -3},
        {"fill 9, a, result", 9},
        {"var d = a * 2, e = d + 1\nresult = e", 15},
        {"var n = 0\nwhile n < 3 {\n var step = 10\n n += 1\n result += step\n}", 30},
    };
    for (const ExprCase& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Evaluate(c.expression), c.expected);
    }
}

// A switch runs one case without falling into the next: a - 5 is 2, which picks the 20 and not the
// default's 30. With no match and no default, execution goes on behind the switch. Subroutines may
// be called before their declaration, and fact(5) multiplies on the way down: 1 * 5 * 4 * 3 * 2 =
// 120.
TEST(SnrCompiler, ControlFlow) {
    // In the `continue` case a counts down from 6 to 0 and odd values are skipped, so 6, 4, 2 and
    // 0 give a result of 4. Two of the last cases show why conditions need 32 bits: cut to 16,
    // 30000 + 30000 would turn negative and 1000 * 65536 would become 0.
    const ExprCase cases[] = {
        {"if a > 5 { result = 1 } else { result = 2 }", 1},
        {"if a > 9 { result = 1 } else if a > 6 { result = 2 } else { result = 3 }", 2},
        {"if a > 9 { result = 1 }\nelse if b == -3 && a & 4 { result = 5 }", 5},
        {"if !(a == 7) || b > 0 { result = 1 } else { result = 9 }", 9},
        {"if bit(a, 1) { result = 4 }", 4},
        {"while result < 100 { result += 7 }", 105},
        {"while 1 {\n result += 1\n if result == 3 { break }\n}", 3},
        {"while a > 0 {\n a -= 1\n if a % 2 { continue }\n result += 1\n}", 4},
        {"switch a - 5 {\ncase 0 { result = 10 }\ncase 1, 2 { result = 20 }\ndefault { result = 30 }\n}", 20},
        {"switch b {\ncase -3 { result = 1 }\ncase 4 { result = 2 }\n}", 1},
        {"switch a {\ncase 1 { result = 1 }\ncase 1000 { result = 2 }\ndefault { result = 3 }\n}", 3},
        {"switch c {\ncase 1 { result = 1 }\ncase 1000 { result = 2 }\n}", 2},
        {"switch a {\ncase 1 { result = 1 }\n}\nresult += 50", 50},
        {"goto skip\nresult = 1\nskip:\nresult += 2", 2},
        {"sub add(x, y) { result = x + y }\nadd(a, 5)", 12},
        {"sub fact(n) {\n if n <= 1 { return }\n result = result * n\n fact(n - 1)\n}\nresult = 1\nfact(5)",
         120},
        {"sub bump { result += 1 }\ncall bump\nbump()\ncall bump", 3},
        {"sub upTo(n) {\n again:\n result += 1\n if result < n { goto again }\n}\nupTo(4)", 4},
        {"later(3)\nsub later(k) { result = k * k }", 9},
        // Conditions see the same 32 bits as assignments do.
        {"c = 30000\nif c + c > 30000 { result = 1 }", 1},
        {"if c * 65536 { result = 1 }", 1},
        {"if a < 40000 { result = 1 }", 1},
        {"if (a | 65536) == 65543 { result = 1 }", 1},
    };
    for (const ExprCase& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Evaluate(c.expression), c.expected);
    }
}

// Declared names become numbers in declaration order, so bell, the second se, is id 1. Parameters
// may be written in another order than the trace shows, and those left out appear with defaults;
// the SELECT mask becomes 3, one bit for each of its two items.
TEST(SnrCompiler, CommandsTakeNamedParametersAndTableNames) {
    auto script = CompileSource(
        "se door \"door\"\nse bell \"bell\"\nvar r\nvar q @ 50\n"
        "SEPLAY id=bell pan=-5 channel=2\n"
        "SELECT reg=q items=[\"x\", \"y\"] setId=3\n"
        "LAYERCTRL target=1 property=20 params=[0, q + 1, 0, 7]\n"
        "MSGSET text=\"a\"\nMSGSET text=\"b\" readId=1\nMSGSET text=\"c\" wait=true\nMSGSET text=\"d\" "
        "readId=-1\n");
    ASSERT_TRUE(script);
    // The answer 1 is stored in q before LAYERCTRL runs, so its parameter q + 1 reads 2. The
    // unnumbered message after readId=1 gets 2, an explicit -1 stays, and the closing EXIT appears
    // although the source does not write one.
    EXPECT_EQ(Trace(*script, {1}),
              (std::vector<std::string>{
                  "SEPLAY channel=2 id=1 fade=0 once=0 volume=1000 pan=-5 param=0",
                  "SELECT setId=3 recordIndex=-1 reg=50 mask=3 prompt=\"\" count=2 items=[\"x\",\"y\"]",
                  "LAYERCTRL target=1 property=20 params=[0,2,0,7,0,0,0,0]",
                  "MSGSET wait=false readId=0 text=\"a\"",
                  "MSGSET wait=false readId=1 text=\"b\"",
                  "MSGSET wait=true readId=2 text=\"c\"",
                  "MSGSET wait=false readId=-1 text=\"d\"",
                  "EXIT flag=false value=0",
              }));
}

TEST(SnrCompiler, MessageTextsStoreTheHalfWidthForms) {
    // Each full-width character and the half-width code the message parser maps to it.
    const struct {
        // The codes are not plain half-width text: ！ and ？ take 0xDE and 0xDF, the voicing marks
        // of Shift-JIS, and … takes 0xA5, its middle dot. A character the message parser reads
        // unmapped has to keep its two bytes, as the 。 after @ does.
        const char* text;
        std::string bytes;
    } cases[] = {
        {"あいうえお", "\xB1\xB2\xB3\xB4\xB5"},
        {"。「」、…を", "\xA1\xA2\xA3\xA4\xA5\xA6"},
        {"ぁぃぅぇぉゃゅょっー", "\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF\xB0"},
        {"わん！？", "\xDC\xDD\xDE\xDF"},
        {"\xE3\x80\x80", "\xA0"},        // the ideographic space
        {"が", "\x82\xAA"},              // voiced kana stay full-width
        {"ア", "\x83\x41"},              // so does katakana
        {"@bあ.い", "@b\x82\xA0.\xB2"},  // ruby text is read unmapped
        {"@vあ.", "@v\x82\xA0."},
        {"@。%あ", "@\x81\x42%\x82\xA0"},  // the character after @ or % is read unmapped
        {"@c900.あ", "@c900.\xB1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string bytes;
        size_t bad = 0;
        ASSERT_TRUE(TextEncoder::Encode(c.text, true, bytes, bad));
        EXPECT_EQ(bytes, c.bytes);
    }
    std::string plain;
    size_t bad = 0;
    ASSERT_TRUE(TextEncoder::Encode("あ。", false, plain, bad));
    EXPECT_EQ(plain, "\x82\xA0\x81\x42");
    // The 45 plain hiragana run in order through U+FF71..U+FF9D.
    const std::u32string kana =
        U"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわん";
    // The position gives the expected code, so a character missing from the string would fail all
    // those after it; ん at index 44 gives 0xFF71 + 44 = 0xFF9D.
    for (size_t i = 0; i < kana.size(); ++i) EXPECT_EQ(TextEncoder::ZenToHan(kana[i]), 0xFF71 + i);
}

// One source holds thirteen mistakes, and the list must match in full and in order. The compiler
// therefore has to go on after each error without adding follow-up messages.
TEST(SnrCompiler, ReportsEveryErrorWithItsPosition) {
    const std::string source = ReadText(DataPath("errors.scn"));
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(Errors(source),
              (std::vector<std::string>{
                  "test.scn:4:9: error: unknown name 'undefined'",
                  "test.scn:5:25: error: expected a value at the end of the line",
                  "test.scn:6:16: error: WAIT has no parameter 'colour' (it takes kind, frames)",
                  "test.scn:7:21: error: character '¥' (U+00A5) has no Shift-JIS code",
                  "test.scn:8:6: error: unknown label 'nowhere'",
                  "test.scn:9:15: error: expected ')' at the end of the line",
                  "test.scn:13:1: error: 'twice' takes 1 argument, not 2",
                  "test.scn:14:18: error: SELECT holds at most 12 items, not 13",
                  "test.scn:15:1: error: SGET needs reg=",
                  "test.scn:16:11: error: a constant's value must be a constant",
                  "test.scn:17:5: error: 'count' is already declared at line 3",
                  "test.scn:18:1: error: 'break' outside a loop",
                  "test.scn:19:6: error: kind 300 is outside 0-255",
              }));
}

// Columns count characters, not bytes: in the あい¥ case the text begins at column 14 and the yen
// sign stands at 16, though あ and い take three bytes each in UTF-8. Two of the limit cases go just
// one past what is allowed: 34 pictures against 33, and 33 properties against 32.
TEST(SnrCompiler, MoreErrors) {
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"x = 1", "test.scn:1:1: error: unknown name 'x'"},
        {"var a\na = \"text\"", "test.scn:2:5: error: a string is not a number"},
        {"MSGSET text=\"a\" readId=3\nMSGSET text=\"b\" readId=3",
         "test.scn:2:17: error: read flag 3 is already used at line 1"},
        {"return", "test.scn:1:1: error: 'return' outside a subroutine"},
        {"l:\nl:", "test.scn:2:1: error: label 'l' is already defined at line 1"},
        {"var a\na = sqrt(2)", "test.scn:2:5: error: unknown function 'sqrt'"},
        {"var a\na = random(1, 2) + 1",
         "test.scn:2:5: error: random() must be the whole right-hand side of an assignment"},
        {"\"hello\"", "test.scn:1:1: error: a string cannot start a statement"},
        {"var a\na = 1 +", "test.scn:2:8: error: expected a value at the end of the line"},
        {"var a\nSGET reg=5", "test.scn:2:6: error: reg must be a global variable"},
        {"sub f(x) { SGET reg=x }", "test.scn:1:17: error: reg must be a global variable"},
        {"gallery 1 \"g\" "
         "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34]",
         "test.scn:1:1: error: a gallery set holds at most 33 pictures, not 34"},
        {"mask m \"m\"\nmask m \"n\"", "test.scn:2:6: error: 'm' is already declared at line 1"},
        {"var a\na = \"unterminated", "test.scn:2:5: error: unterminated string"},
        {"var a @ 3000", "test.scn:1:5: error: register 3000 is outside 1-2015"},
        {"WAIT frames=1 frames=2", "test.scn:1:15: error: parameter 'frames' is given twice"},
        {"LAYERWAIT "
         "properties=[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,"
         "33]",
         "test.scn:1:11: error: properties holds at most 32 values"},
        {"}", "test.scn:1:1: error: '}' without a matching '{'"},
        {"MSGSET text=\"あい¥\"", "test.scn:1:16: error: character '¥' (U+00A5) has no Shift-JIS code"},
        {"WAIT frames=70000", "test.scn:1:13: error: value 70000 does not fit in 16 bits"},
        {"if 1 {\n sub f { }\n}",
         "test.scn:2:2: error: a subroutine cannot be declared inside another statement"},
        {"var a\nSELECT reg=a items=[]", "test.scn:2:14: error: SELECT needs at least one item"},
        {"WIPEWAT", "test.scn:1:1: error: unknown command 'WIPEWAT'"},
        {"var a\nswitch a {\ncase 0 {\ncase 1 { }\n}",
         "test.scn:4:1: error: 'case' is only allowed directly inside a switch"},
        {"sub f {\n goto out\n}\nout:",
         "test.scn:2:7: error: goto 'out' leaves subroutine 'f'; use return or a call"},
        {"goto in\nsub f {\nin:\n}",
         "test.scn:1:6: error: goto 'in' enters subroutine 'f'; use return or a call"},
        {"msgset text=\"a\"",
         "test.scn:1:1: error: unknown command 'msgset' (story commands are written in capitals: MSGSET)"},
        {"MSGSET text=\"ｱｲ\"",
         "test.scn:1:14: error: half-width 'ｱ' (U+FF71) would show as 'あ' in a message; write the "
         "full-width form"},
        {"LOGSET text=\"ok･\"",
         "test.scn:1:16: error: half-width '･' (U+FF65) would show as '…' in a message"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::vector<std::string> errors = Errors(c.source);
        ASSERT_FALSE(errors.empty());
        bool found = false;
        // The expected message may stand anywhere among the diagnostics, so further errors caused
        // by the same mistake do not fail the case.
        for (const std::string& e : errors)
            found = found || e.find(c.error) != std::string::npos || e == c.error;
        EXPECT_TRUE(found) << "got " << errors[0];
    }
}

TEST(SnrCompiler, SourcesCompileAsOneProgramInOrder) {
    Compiler compiler;
    std::vector<uint8_t> image;
    // The second source uses `bell` and `n` from the first, so both share one set of names and run
    // one after the other.
    ASSERT_TRUE(compiler.Compile({{"a.scn", "se bell \"bell\"\nvar n\nn = 2\n"},
                                  {"b.scn", "while n > 0 {\n SEONCE id=bell\n n -= 1\n}\n"}},
                                 image))
        << compiler.FormatDiagnostics();
    Script script(image.data(), static_cast<uint32_t>(image.size()));
    // n starts at 2, which gives two SEONCE lines, and the EXIT makes three.
    EXPECT_EQ(Trace(script).size(), 3u);
    // The same compiler is used again. The diagnostic must name the source at fault and count its
    // lines from 1, not from the start of the joined program.
    EXPECT_FALSE(compiler.Compile({{"a.scn", "var n\n"}, {"b.scn", "n = m\n"}}, image));
    EXPECT_EQ(compiler.FormatDiagnostics(), "b.scn:1:5: error: unknown name 'm'\n");
}

// A small story as an author would write it: the choice picks a scene, and a variable set in
// that scene picks the ending. Read flags follow the source order, whichever path runs.
TEST(SnrCompiler, ChoiceSteersTheStoryAndItsEnding) {
    auto script = CompileSource(ReadText(DataPath("walk.scn")));
    ASSERT_TRUE(script);
    // Texts are compared in the stored half-width forms that the trace prints: また shows as ﾏﾀ,
    // while voiced kana such as で stay full-width. `commands` counts the closing EXIT too.
    const struct {
        int answer;
        size_t commands;
        const char* scene;
        const char* ending;
    } cases[] = {
        {0, 20, "MSGSET wait=true readId=2 text=\"二人で駅ﾏで歩ｲﾀ｡\"",
         "MSGSET wait=true readId=4 text=\"ﾏﾀ明日｡\""},
        {1, 20, "MSGSET wait=true readId=3 text=\"【健】｢ﾖｳ､遅ｶｯﾀﾅﾞ｣\"",
         "MSGSET wait=true readId=5 text=\"少ｼｻびｼｲ夜だｯﾀ･\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::vector<std::string> lines = Trace(*script, {c.answer});
        ASSERT_EQ(lines.size(), c.commands);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.scene), lines.end());
        // The ending stands third from last: one more command follows it before the EXIT.
        EXPECT_EQ(lines[lines.size() - 3], c.ending);
        EXPECT_EQ(lines.back(), "EXIT flag=false value=0");
    }
}

// The test scenario through the command line: build, dump and run to the recorded trace.
TEST(SnrCommand, BuildDumpAndRunTheTestScenario) {
    const Command* snr = FindCommand("snr");
    ASSERT_NE(snr, nullptr);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "rinto-snr-test";
    std::filesystem::create_directories(dir);
    const std::string output = (dir / "main.snr").string();
    std::string source = DataPath("story.scn");
    {
        // The command is called directly through its function, so the count passed to run must
        // match the array: 5 here, 3 for the dump and 9 for the run.
        const char* argv[] = {"snr", "build", source.c_str(), "-o", output.c_str()};
        ASSERT_EQ(snr->run(5, const_cast<char**>(argv)), 0);
    }
    {
        testing::internal::CaptureStdout();
        const char* argv[] = {"snr", "dump", output.c_str()};
        EXPECT_EQ(snr->run(3, const_cast<char**>(argv)), 0);
        const std::string dump = testing::internal::GetCapturedStdout();
        EXPECT_NE(dump.find("entry:"), std::string::npos);
        EXPECT_NE(dump.find("CALLA target=L"), std::string::npos);
        EXPECT_NE(dump.find("JMPR index="), std::string::npos);
        EXPECT_NE(dump.find("words 1\n  0 \"tea\" \"お茶\" \"温かい飲み物。\""), std::string::npos);
        EXPECT_NE(dump.find("gallery 2\n  0 id=0 \"thumb_school\" [0,1]"), std::string::npos);
    }
    {
        testing::internal::CaptureStdout();
        // The recorded trace belongs to these answers, this seed and this selector; changing one
        // of them may call for a new recording.
        const char* argv[] = {"snr",    "run", output.c_str(), "--answers", "1,1",
                              "--seed", "7",   "--selector",   "2"};
        EXPECT_EQ(snr->run(9, const_cast<char**>(argv)), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), ReadText(DataPath("story.trace")));
    }
    // A file with errors writes nothing and fails.
    {
        std::string errors = DataPath("errors.scn");
        const std::string bad = (dir / "bad.snr").string();
        testing::internal::CaptureStderr();
        const char* argv[] = {"snr", "build", errors.c_str(), "-o", bad.c_str()};
        EXPECT_EQ(snr->run(5, const_cast<char**>(argv)), 1);
        const std::string text = testing::internal::GetCapturedStderr();
        EXPECT_NE(text.find("errors.scn:4:9: error: unknown name 'undefined'"), std::string::npos);
        // Thirteen is also the length of the list expected from errors.scn above, so a mistake
        // added to that file changes both tests.
        EXPECT_NE(text.find("13 errors"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(bad));
    }
    std::filesystem::remove_all(dir);
}

// The loop never exits by itself, so the limit of 3 ends the run after three WAIT lines. Stopping
// there still returns status 0, and the note about it goes to standard output with the trace.
TEST(SnrCommand, RunStopsAtTheCommandLimit) {
    const Command* snr = FindCommand("snr");
    ASSERT_NE(snr, nullptr);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "rinto-snr-limit";
    std::filesystem::create_directories(dir);
    const std::string source = (dir / "loop.scn").string();
    const std::string output = (dir / "loop.snr").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the build reads it.
    std::ofstream(source) << "while 1 {\n  WAIT frames=1\n}\n";
    const char* build[] = {"snr", "build", source.c_str(), "-o", output.c_str()};
    ASSERT_EQ(snr->run(5, const_cast<char**>(build)), 0);
    testing::internal::CaptureStdout();
    const char* run[] = {"snr", "run", output.c_str(), "--max-commands", "3"};
    EXPECT_EQ(snr->run(5, const_cast<char**>(run)), 0);
    EXPECT_EQ(
        testing::internal::GetCapturedStdout(),
        "WAIT kind=0 frames=1\nWAIT kind=0 frames=1\nWAIT kind=0 frames=1\n-- stopped after 3 commands\n"
        "-- history 0 bits\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rinto::tool::snr
