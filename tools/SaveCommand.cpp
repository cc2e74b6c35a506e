// rinto-tool save: inspects and edits save files through the runtime's own reader and writer.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ReaderLog.h"
#include "ToolArgs.h"
#include "ToolCommand.h"
#include "ToolFiles.h"
#include "base/BitStream.h"
#include "base/UTF.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"

namespace rinto::tool {
namespace {

constexpr const char* kUsage =
    "usage: rinto-tool save dump [--key HEX] FILE\n"
    "       rinto-tool save new [--key HEX] FILE\n"
    "       rinto-tool save edit [--key HEX] FILE PATH=VALUE...\n\n"
    "dump   verify and decipher FILE, then print one line per field: PATH = VALUE\n"
    "new    write FILE with the default record\n"
    "edit   change fields of FILE and write it again, e.g.\n"
    "       names[0]=NAME  lastSlot=N  playTime=N  config.bgmVolume=N  system[12]=-3\n"
    "       achieve.readFlags[40]=1  achieve.choiceValues[3]=2\n"
    "       slots[3].position=N  slots[3].history=0a1b  slots[3].used=0  last.seed=N\n"
    "       (setting any field of a slot but 'used' makes it used)\n\n"
    "--key HEX  the 16-byte key as 32 hex digits instead of the save-key setting\n"
    "Names are UTF-8; in dumps and edits \\xNN stands for a byte.\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "rinto-tool save: %s\n", message.c_str());
    return 1;
}

// Wrong usage exits with 2, failures with 1 through Fail, so a script can tell them apart. --help
// prints the same text to standard output and exits with 0.
int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// ---- values as text ----

std::string Hex(const u8* bytes, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// Takes both cases and returns -1 for other characters. ParseNumber uses it for decimal text too
// and rejects digits of 10 and up there.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The digits must be paired, so "0a1" fails. Empty text succeeds with no bytes, which is how
// history= clears a history. When a bad digit is found, `bytes` keeps the part already read.
bool ParseHexBytes(std::string_view text, std::vector<u8>& bytes) {
    if (text.size() % 2 != 0) return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(u8(high << 4 | low));
    }
    return true;
}

// Control bytes and the backslash as \xNN, so that every field stays on its line.
std::string Escape(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the test below
        // 0x20; as u8 they are copied unchanged.
        const u8 byte = u8(c);
        // The backslash has to be escaped as well, or a name that really holds \x41 would come
        // back from Unescape as A. It is written as \x5cx41, which Unescape restores.
        if (byte < 0x20 || byte == 0x7F || c == '\\') {
            char buffer[5];
            std::snprintf(buffer, sizeof(buffer), "\\x%02x", byte);
            escaped += buffer;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// Only a backslash, an x and two hex digits, all inside the text, form an escape. Other text, such
// as \x4 at the end, is copied as it stands. An escape can produce an arbitrary byte, so Edit
// still checks the result for UTF-8.
std::string Unescape(std::string_view text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && HexDigit(text[i + 2]) >= 0 &&
            HexDigit(text[i + 3]) >= 0) {
            plain += char(HexDigit(text[i + 2]) << 4 | HexDigit(text[i + 3]));
            i += 3;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// Decimal, or hexadecimal after 0x; the whole text, inside [min, max].
bool ParseNumber(std::string_view text, long long min, long long max, long long& value) {
    // The sign comes before the prefix, so -0x10 is -16. A leading 0 does not mean octal: 010 is
    // 10. A plus sign or a space is refused, as is a lone minus.
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty() || text.size() > 16) return false;
    long long magnitude = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0 || digit >= base) return false;
        magnitude = magnitude * base + digit;
    }
    value = negative ? -magnitude : magnitude;
    // `value` is set even when it lies outside the range, so callers must look at the result
    // first.
    return value >= min && value <= max;
}

// ---- dump ----

struct FlagSet {
    const char* name;
    std::vector<u32> AchieveData::*set;
};
// Dump and Edit both find the flag sets here through pointers to members, so one line makes a new
// set both printed and editable. choiceValues is left out because it holds a byte per entry
// instead of bits.
constexpr FlagSet kFlagSets[] = {
    {"readFlags", &AchieveData::readFlags},       {"choiceFlags", &AchieveData::choiceFlags},
    {"pictureFlags", &AchieveData::pictureFlags}, {"musicFlags", &AchieveData::musicFlags},
    {"movieFlags", &AchieveData::movieFlags},     {"tipsFlags", &AchieveData::tipsFlags},
};

// `path` is the prefix of each line, "last" or "slots[3]", and the names after the dot are those
// EditGame accepts. An unused record prints only used = 0.
void DumpGame(const std::string& path, const GameData& game) {
    std::printf("%s.used = %d\n", path.c_str(), game.used ? 1 : 0);
    if (!game.used) return;
    std::printf("%s.year = %u\n", path.c_str(), game.year);
    std::printf("%s.month = %u\n", path.c_str(), game.month);
    std::printf("%s.day = %u\n", path.c_str(), game.day);
    std::printf("%s.hour = %u\n", path.c_str(), game.hour);
    std::printf("%s.minute = %u\n", path.c_str(), game.minute);
    std::printf("%s.selector = %d\n", path.c_str(), game.selector);
    std::printf("%s.seed = %u\n", path.c_str(), game.seed);
    std::printf("%s.position = %u\n", path.c_str(), game.position);
    std::printf("%s.history = %s\n", path.c_str(), Hex(game.history.data(), game.history.size()).c_str());
}

// `image` is the file as read, with the digest in its first 16 bytes, so it must hold at least
// that many. Array elements that are 0 are left out; the size and words lines still tell how long
// each array is.
void Dump(const SaveData& data, const std::vector<u8>& image, int version) {
    std::printf("digest = %s\n", Hex(image.data(), 16).c_str());
    std::printf("version = %d\n", version);
    for (int i = 0; i < 2; ++i) std::printf("names[%d] = %s\n", i, Escape(data.names[i]).c_str());
    std::printf("lastSlot = %u\n", data.lastSlot);
    std::printf("playTime = %u\n", data.playTime);
    std::printf("spare = %u\n", data.spare);
    std::printf("system.size = %zu\n", data.system.values.size());
    for (size_t i = 0; i < data.system.values.size(); ++i) {
        if (data.system.values[i] != 0) std::printf("system[%zu] = %d\n", i, data.system.values[i]);
    }
    for (const FlagSet& flags : kFlagSets) {
        const std::vector<u32>& set = data.achieve.*flags.set;
        std::printf("achieve.%s.words = %zu\n", flags.name, set.size());
        for (size_t bit = 0; bit < set.size() * 32; ++bit) {
            // Flag n is bit n % 32 of word n / 32: flag 40 is bit 8 of word 1, mask 0x100.
            if (set[bit / 32] & (1u << (bit % 32))) std::printf("achieve.%s[%zu] = 1\n", flags.name, bit);
        }
    }
    const std::vector<u8>& values = data.achieve.choiceValues;
    std::printf("achieve.choiceValues.size = %zu\n", values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] != 0) std::printf("achieve.choiceValues[%zu] = %u\n", i, values[i]);
    }
    for (int i = 0; i < ConfigData::kFieldCount; ++i) {
        const ConfigData::Field& field = ConfigData::kFields[i];
        std::printf(field.bits == 32 ? "config.%s = 0x%08x\n" : "config.%s = %u\n", field.name,
                    data.config.GetField(i));
    }
    DumpGame("last", data.last);
    for (int i = 0; i < SaveData::kSlotCount; ++i)
        DumpGame("slots[" + std::to_string(i) + "]", data.slots[i]);
}

// ---- edit ----

// "name[index].rest": index -1 when there is none; rest empty when there is none.
struct Path {
    std::string name;
    long long index = -1;
    std::string rest;
};

// slots[3].position gives the name slots, the index 3 and the rest position. The rest is not split
// further: achieve.readFlags[40] leaves readFlags[40], which Edit parses with a second call.
// `path` must be fresh, because absent parts are not cleared.
bool ParsePath(std::string_view text, Path& path) {
    const size_t end = text.find_first_of("[.");
    path.name = std::string(text.substr(0, end));
    if (path.name.empty()) return false;
    if (end == std::string_view::npos) return true;
    text.remove_prefix(end);
    if (text[0] == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos ||
            !ParseNumber(text.substr(1, close - 1), 0, 0xFFFFFFFFll, path.index)) {
            return false;
        }
        text.remove_prefix(close + 1);
    }
    if (text.empty()) return true;
    // After the name or the bracket only a dot with something behind it may follow, so names[0]x
    // and config. are refused.
    if (text[0] != '.' || text.size() < 2) return false;
    path.rest = std::string(text.substr(1));
    return true;
}

// Sets one field of a slot or of `last`. Each branch checks its value before assigning, so a
// refused value leaves the record as it was, including `used`.
bool EditGame(GameData& game, const std::string& field, std::string_view value, std::string& error) {
    long long n = 0;
    auto number = [&](long long min, long long max) {
        if (ParseNumber(value, min, max, n)) return true;
        error = field + " takes a number from " + std::to_string(min) + " to " + std::to_string(max);
        return false;
    };
    if (field == "used") {
        if (!number(0, 1)) return false;
        // Clearing resets the whole record, and both cases return before the end of the function,
        // where `used` would be set again. Setting it to 1 keeps the other fields as they are.
        if (n == 0) {
            game.Reset();
        } else {
            game.used = true;
        }
        return true;
    }
    if (field == "history") {
        std::vector<u8> bytes;
        if (!ParseHexBytes(value, bytes)) {
            error = "history takes hex digits, two per byte";
            return false;
        }
        if (bytes.size() > GameData::kMaxHistoryBytes) {
            error = "history is longer than a save file holds";
            return false;
        }
        game.history = std::move(bytes);
    } else if (field == "year") {
        if (!number(0, 255)) return false;
        game.year = u8(n);
    } else if (field == "month") {
        // The upper limits of the date and time fields are one less than a power of two and not
        // calendar limits: month takes 0 to 15.
        if (!number(0, 15)) return false;
        game.month = u8(n);
    } else if (field == "day") {
        if (!number(0, 31)) return false;
        game.day = u8(n);
    } else if (field == "hour") {
        if (!number(0, 31)) return false;
        game.hour = u8(n);
    } else if (field == "minute") {
        if (!number(0, 63)) return false;
        game.minute = u8(n);
    } else if (field == "selector") {
        if (!number(-32768, 32767)) return false;
        game.selector = s16(n);
    } else if (field == "seed") {
        if (!number(0, 0xFFFF)) return false;
        game.seed = u16(n);
    } else if (field == "position") {
        if (!number(0, 0xFFFFFFFFll)) return false;
        game.position = u32(n);
    } else {
        error = "no slot field '" + field + "'";
        return false;
    }
    // Reached by the fields other than `used`, so editing an unused slot brings it into use with
    // its remaining fields as they were.
    game.used = true;
    return true;
}

// Applies one argument of the command line to `data`. The blocks are tried in turn, and a path
// that fits none, such as names[2] or slots without an index, ends at the last error.
bool Edit(SaveData& data, std::string_view assignment, std::string& error) {
    // The first = separates path and value, so a name may itself contain one: names[0]=a=b stores
    // a=b.
    const size_t equals = assignment.find('=');
    Path path;
    if (equals == std::string_view::npos || !ParsePath(assignment.substr(0, equals), path)) {
        error = "expected PATH=VALUE";
        return false;
    }
    const std::string_view value = assignment.substr(equals + 1);
    long long n = 0;
    auto number = [&](long long min, long long max) {
        if (ParseNumber(value, min, max, n)) return true;
        error = "takes a number from " + std::to_string(min) + " to " + std::to_string(max);
        return false;
    };
    const bool indexed = path.index >= 0;
    if (path.name == "names" && indexed && path.index < 2 && path.rest.empty()) {
        const std::string name = Unescape(value);
        if (name.size() > SaveData::kMaxNameBytes) {
            error = "a name is at most 255 bytes";
            return false;
        }
        // Decoding and encoding again must reproduce the name. This runs after Unescape, so bytes
        // given as \xNN must form valid UTF-8 too: \xff alone is refused.
        if (UTF::ToUTF8(UTF::ToUTF32(name)) != name) {
            error = "a name must be UTF-8";
            return false;
        }
        data.names[path.index] = name;
        return true;
    }
    if (!indexed && path.rest.empty()) {
        if (path.name == "lastSlot") {
            if (!number(0, SaveData::kSlotCount - 1)) return false;
            data.lastSlot = u8(n);
            return true;
        }
        if (path.name == "playTime" || path.name == "spare") {
            if (!number(0, 0xFFFFFFFFll)) return false;
            (path.name == "spare" ? data.spare : data.playTime) = u32(n);
            return true;
        }
    }
    if (path.name == "system" && indexed && path.rest.empty()) {
        if (!number(-32768, 32767)) return false;
        // ParsePath lets indexes up to 0xFFFFFFFF through, and as an int that one would become -1.
        // Cut to 0x7FFFFFFF, it reaches SetValue as a large positive index instead.
        if (!data.system.SetValue(int(std::min<long long>(path.index, 0x7FFFFFFF)), int(n))) {
            error = "system index beyond what a save file holds";
            return false;
        }
        return true;
    }
    if (path.name == "config" && !indexed) {
        const int field = ConfigData::FindField(path.rest);
        if (field < 0) {
            error = "no configuration field '" + path.rest + "'";
            return false;
        }
        const int bits = ConfigData::kFields[field].bits;
        // A field of b bits takes 0 to 2^b - 1, so one of 4 bits takes up to 15.
        if (!number(0, bits == 32 ? 0xFFFFFFFFll : (1ll << bits) - 1)) return false;
        data.config.SetField(field, u32(n));
        return true;
    }
    if (path.name == "achieve" && !indexed) {
        Path inner;
        if (!ParsePath(path.rest, inner) || inner.index < 0 || !inner.rest.empty()) {
            error = "expected achieve.SET[INDEX]";
            return false;
        }
        const u32 index = u32(std::min<long long>(inner.index, 0xFFFFFFFFll));
        if (inner.name == "choiceValues") {
            if (!number(0, AchieveData::kMaxValue)) return false;
            if (!AchieveData::SetValue(data.achieve.choiceValues, index, int(n))) {
                error = "choice record index beyond what a save file holds";
                return false;
            }
            return true;
        }
        for (const FlagSet& flags : kFlagSets) {
            if (inner.name != flags.name) continue;
            if (!number(0, 1)) return false;
            std::vector<u32>& set = data.achieve.*flags.set;
            if (n == 0) {
                // Clearing a flag beyond the stored words does nothing and succeeds, as such a
                // flag is not set anyway. Within them, index 40 clears 0x100 in word 1.
                if (index / 32 < set.size()) set[index / 32] &= ~(1u << (index % 32));
            } else if (!AchieveData::IsMarked(set, index) && !AchieveData::Mark(set, index)) {
                error = "flag beyond what a save file holds";
                return false;
            }
            return true;
        }
        error = "no flag set '" + inner.name + "'";
        return false;
    }
    if ((path.name == "last" && !indexed) ||
        (path.name == "slots" && indexed && path.index < SaveData::kSlotCount)) {
        if (path.rest.empty()) {
            error = "expected a slot field";
            return false;
        }
        return EditGame(path.name == "last" ? data.last : data.slots[path.index], path.rest, value, error);
    }
    error = "no field '" + std::string(assignment.substr(0, equals)) + "'";
    return false;
}

// ---- command ----

int Run(int argc, char** argv) {
    // --key may stand anywhere among the other arguments, and the last one given counts.
    std::vector<std::string> positional;
    const char* keyText = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (IsHelpOption(arg)) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--key") {
            if (i + 1 >= argc) return Usage();
            keyText = argv[++i];
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() < 2) return Usage();
    const std::string& action = positional[0];
    const std::string& file = positional[1];
    const bool argumentsFit = (action == "new" && positional.size() == 2) ||
                              (action == "dump" && positional.size() == 2) ||
                              (action == "edit" && positional.size() >= 3);
    if (!argumentsFit) return Usage();

    SaveFile::Key key;
    // --key takes precedence, and the setting is not consulted then. A bad option counts as wrong
    // usage and exits with 2, a bad setting with 1.
    if (keyText != nullptr) {
        if (!SaveFile::ParseKey(keyText, key)) {
            std::fprintf(stderr, "rinto-tool save: --key takes 32 hex digits\n");
            return 2;
        }
    } else if (!SaveFile::GetConfiguredKey(key)) {
        return Fail("the save-key setting is not 32 hex digits");
    }

    if (action == "new") {
        if (SaveFile::WritePath(file, SaveData(), key) != SaveFile::RESULT_OK)
            return Fail("cannot write " + file);
        return 0;
    }

    if (!CheckInputPath("rinto-tool save", file)) return 1;
    std::vector<u8> image;
    std::vector<u8> plain;
    auto data = std::make_unique<SaveData>();
    SaveFile::Result result;
    {
        // The save file's own log lines say what its result code says again.
        ReaderLog log;
        // Each step runs only if the one before gave RESULT_OK: read the bytes, decipher them into
        // `plain`, parse that as a record. `result` keeps the first failure for the messages after
        // the block.
        result = SaveFile::ReadImage(file, image);
        if (result == SaveFile::RESULT_OK)
            result = SaveFile::Decipher(image.data(), image.size(), key, plain);
        if (result == SaveFile::RESULT_OK) {
            BitStream stream(&plain, 0);
            if (!data->Deserialize(stream)) result = SaveFile::RESULT_VERSION;
        }
    }
    // The first byte of the deciphered data is the version, which tells the user why Deserialize
    // refused the record.
    if (result == SaveFile::RESULT_VERSION) {
        return Fail(file + ": " + SaveFile::ResultText(result) + ", version " + std::to_string(plain[0]));
    }
    if (result == SaveFile::RESULT_NO_FILE) return Fail(file + ": no such file");
    if (result == SaveFile::RESULT_CORRUPT) {
        return Fail(file + ": not a save file, or a damaged one: " + SaveFile::ResultText(result));
    }
    if (result != SaveFile::RESULT_OK) return Fail(file + ": " + SaveFile::ResultText(result));

    if (action == "dump") {
        Dump(*data, image, plain[0]);
        return 0;
    }
    // Edits apply from left to right, in memory. slots[3].used=0 followed by slots[3].position=5
    // leaves a cleared slot with that position; the other order leaves it unused. The first bad
    // edit returns from here, before FILE is written.
    for (size_t i = 2; i < positional.size(); ++i) {
        std::string error;
        if (!Edit(*data, positional[i], error)) return Fail(positional[i] + ": " + error);
    }
    if (SaveFile::WritePath(file, *data, key) != SaveFile::RESULT_OK) return Fail("cannot write " + file);
    return 0;
}

}  // namespace

RINTO_TOOL_COMMAND(save, "dump, create and edit the save file SAVEDATA", Run);

}  // namespace rinto::tool
