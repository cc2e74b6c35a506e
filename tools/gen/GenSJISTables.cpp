// Writes src/base/SJISTables.cpp: the Shift-JIS decoding table and its inverse, taken from the
// system's code page 932 converter (iconv "CP932") with the runtime's own rules on top.
//
//   rinto-gen-sjis src/base/SJISTables.cpp
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr char16_t kUndefined = 0x30FB;  // what the runtime shows for a code without a character
constexpr int kDecodeCount = 96 + 64 + 60 * 188;

struct Exception {
    char16_t unit;
    uint16_t code;
};

// Characters that have several codes are encoded to the code the game's text was written with,
// not the first one of the table.
constexpr Exception kEncodeExceptions[] = {
    {0x221A, 0x8795}, {0x2220, 0x8797}, {0x2229, 0x879B}, {0x222A, 0x879C}, {0x222B, 0x8792},
    {0x2235, 0x879A}, {0x2252, 0x8790}, {0x2261, 0x8791}, {0x22A5, 0x8796}, {0xFFE2, 0xEEF9},
};

// Private-use characters of the user-defined rows after the first; the fonts have no glyphs
// for them and text is never written with them.
constexpr char16_t kUnencodedFirst = 0xE0BC;
constexpr char16_t kUnencodedLast = 0xE757;

// 0 when the converter rejects the bytes or yields anything but one UTF-16 unit.
char16_t Convert(iconv_t cd, const unsigned char* bytes, size_t length) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {char(bytes[0]), length > 1 ? char(bytes[1]) : '\0'};
    unsigned char out[8];
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = length;
    size_t outLeft = sizeof(out);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0) return 0;
    if (sizeof(out) - outLeft != 2) return 0;
    return char16_t(out[0] | out[1] << 8);
}

bool BuildDecodeTable(std::vector<uint16_t>& codes, std::vector<char16_t>& chars) {
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == iconv_t(-1)) {
        std::fprintf(stderr, "rinto-gen-sjis: the system has no CP932 converter\n");
        return false;
    }
    auto add = [&](uint16_t code, char16_t c) {
        codes.push_back(code);
        chars.push_back(c == 0 ? kUndefined : c);
    };
    for (int b = 0x20; b <= 0x7F; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        // Paths and markup rely on the ASCII backslash and tilde.
        add(uint16_t(b), b == 0x5C || b == 0x7E ? char16_t(b) : Convert(cd, &byte, 1));
    }
    for (int b = 0xA0; b <= 0xDF; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        add(uint16_t(b), b == 0xA0 ? char16_t(0xF8F0) : Convert(cd, &byte, 1));
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead == 0xA0) lead = 0xE0;
        int index = 0;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            const unsigned char pair[2] = {static_cast<unsigned char>(lead),
                                           static_cast<unsigned char>(trail)};
            char16_t c;
            if (lead >= 0xF0 && lead <= 0xF9) {
                c = char16_t(0xE000 + (lead - 0xF0) * 188 + index);
            } else {
                c = Convert(cd, pair, 2);
            }
            add(uint16_t(lead << 8 | trail), c);
            ++index;
        }
    }
    iconv_close(cd);
    return int(chars.size()) == kDecodeCount;
}

void WriteRow(FILE* out, const uint16_t* values, int count, int perLine) {
    for (int i = 0; i < count; ++i) {
        std::fprintf(out, "%s0x%04X,%s", i % perLine == 0 ? "    " : "", unsigned(values[i]),
                     i % perLine == perLine - 1 || i == count - 1 ? "\n" : " ");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rinto-gen-sjis OUT.cpp\n");
        return 2;
    }
    std::vector<uint16_t> codes;
    std::vector<char16_t> chars;
    if (!BuildDecodeTable(codes, chars)) return 1;

    std::vector<uint16_t> encode(0x10000, 0);
    for (size_t i = 0; i < chars.size(); ++i) {
        const bool undefined = chars[i] == kUndefined && codes[i] != 0x8145;
        if (!undefined && encode[chars[i]] == 0) encode[chars[i]] = codes[i];
    }
    for (const Exception& e : kEncodeExceptions) encode[e.unit] = e.code;
    for (unsigned u = kUnencodedFirst; u <= kUnencodedLast; ++u) encode[u] = 0;

    std::vector<int16_t> index(2048, -1);
    std::vector<uint16_t> blocks;
    for (int block = 0; block < 2048; ++block) {
        bool used = false;
        for (int k = 0; k < 32; ++k) used = used || encode[block * 32 + k] != 0;
        if (!used) continue;
        index[block] = int16_t(blocks.size() / 32);
        blocks.insert(blocks.end(), encode.begin() + block * 32, encode.begin() + block * 32 + 32);
    }

    FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "rinto-gen-sjis: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Generated by tools/gen/GenSJISTables.cpp from the system's code page 932 "
                 "converter. Do not edit.\n"
                 "#include \"base/SJISTables.h\"\n\n"
                 "namespace rinto::SJISTables {\n\n");
    std::fprintf(out, "const char16_t kDecode[kDecodeCount] = {\n");
    WriteRow(out, reinterpret_cast<const uint16_t*>(chars.data()), int(chars.size()), 12);
    std::fprintf(out, "};\n\nconst s16 kEncodeIndex[kEncodeIndexCount] = {\n");
    for (int i = 0; i < 2048; ++i) {
        std::fprintf(out, "%s%d,%s", i % 16 == 0 ? "    " : "", int(index[i]), i % 16 == 15 ? "\n" : " ");
    }
    std::fprintf(out, "};\n\nconst int kEncodeBlockCount = %zu;\n\n", blocks.size() / 32);
    std::fprintf(out, "const u16 kEncodeBlocks[%zu][32] = {\n", blocks.size() / 32);
    for (size_t b = 0; b < blocks.size() / 32; ++b) {
        std::fprintf(out, "  {\n");
        WriteRow(out, &blocks[b * 32], 32, 8);
        std::fprintf(out, "  },\n");
    }
    std::fprintf(out, "};\n\n}  // namespace rinto::SJISTables\n");
    const bool ok = std::fclose(out) == 0;
    std::printf("%d decoding entries, %zu encoding blocks\n", int(chars.size()), blocks.size() / 32);
    return ok ? 0 : 1;
}
