/*
 * Holds LZSS2Encoder to two standards: the runtime's LZSS2::Decode must restore its output
 * exactly, and its size must equal the minimum that MinimalBits finds by exhaustive search. Inputs
 * supplies the named samples for the round trip and for the comparison of the two parses, while
 * the minimum-size test makes its own shorter data. Each check runs with 10 and 12 offset bits,
 * and the random engines have fixed seeds so that failures can be repeated.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "LZSS2Encoder.h"
#include "base/LZSS2.h"

namespace rinto::tool {
namespace {

using Bytes = std::vector<u8>;

struct Input {
    // Shown in failure traces, and also matched by OptimalParseBeatsGreedy: renaming "text" or
    // "pixels" would silently drop its strict comparison.
    std::string name;
    Bytes data;
};

std::vector<Input> Inputs() {
    std::vector<Input> inputs;
    inputs.push_back({"empty", {}});
    inputs.push_back({"one byte", {42}});
    inputs.push_back({"two equal bytes", {7, 7}});
    inputs.push_back({"three equal bytes", {7, 7, 7}});
    inputs.push_back({"long run", Bytes(100000, 0)});
    // One engine feeds the samples below in turn, so adding a draw changes the content of every
    // later random sample.
    std::mt19937 random(3);
    Bytes noise(5003);
    for (u8& b : noise) b = u8(random());
    inputs.push_back({"noise", noise});
    // Repeats just inside and just outside both windows.
    Bytes far;
    for (size_t gap : {1020u, 1024u, 1025u, 4090u, 4096u, 4097u}) {
        Bytes block(gap);
        for (u8& b : block) b = u8(random());
        far.insert(far.end(), block.begin(), block.end());
        // The first 40 bytes return exactly gap bytes after their first appearance, so gap is the
        // match distance being tried.
        far.insert(far.end(), block.begin(), block.begin() + 40);
    }
    inputs.push_back({"repeats at the window's edge", far});
    std::string words;
    // The modulus 10 in the loop below must equal the number of entries here.
    const char* vocabulary[] = {"the ",     "cicada ",   "cries ", "at ",      "dusk ",
                                "\x82\xA0", "\x93\xFA ", "\n",     "village ", "and "};
    while (words.size() < 30000) words += vocabulary[random() % 10];
    inputs.push_back({"text", Bytes(words.begin(), words.end())});
    Bytes pixels;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            // A smooth gradient with noise of 0 to 3, so that neighbouring pixels are alike but
            // seldom equal.
            const u8 v = u8(x * 2 + y + (random() % 4));
            pixels.insert(pixels.end(), {v, u8(v / 2), u8(255 - v), u8(x < 20 ? 0 : 255)});
        }
    }
    inputs.push_back({"pixels", pixels});
    return inputs;
}

Bytes Decode(const Bytes& compressed, size_t size, u32 offsetBits) {
    // The spare byte lets a decoder that writes too much show up as a wrong length. It also gives
    // empty input a real buffer to point at.
    Bytes out(size + 1);
    const u32 written =
        LZSS2::Decode(out.data(), u32(out.size()), compressed.data(), u32(compressed.size()), offsetBits);
    out.resize(written);
    return out;
}

// The size ceiling is what literals alone would cost. For the 5003 noise bytes that is 5003 plus
// 626 flag bytes, 5629 in all.
TEST(LZSS2EncoderTest, RoundTripsThroughTheRuntimeDecoder) {
    for (u32 offsetBits : {10u, 12u}) {
        for (const Input& input : Inputs()) {
            SCOPED_TRACE(testing::Message() << input.name << ", " << offsetBits << " bits");
            for (LZSS2Encoder::Parse parse : {LZSS2Encoder::Parse::Greedy, LZSS2Encoder::Parse::Optimal}) {
                LZSS2Encoder encoder(offsetBits, parse);
                const Bytes compressed = encoder.Encode(input.data.data(), input.data.size());
                EXPECT_EQ(Decode(compressed, input.data.size(), offsetBits), input.data);
                // Never worse than literals alone: nine bits a byte, whole flag bytes.
                EXPECT_LE(compressed.size(), input.data.size() + (input.data.size() + 7) / 8);
            }
        }
    }
}

// The fewest bits any parse needs, from a brute-force search of the window at every position:
// the encoder must reach it, which checks both its match finder and its parse.
u64 MinimalBits(const Bytes& data, u32 offsetBits) {
    const size_t n = data.size();
    std::vector<u32> longest(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const size_t limit = std::min<size_t>(LZSS2::MaxMatch(offsetBits), n - i);
        for (size_t d = 1; d <= std::min<size_t>(i, LZSS2::MaxDistance(offsetBits)); ++d) {
            // The compared source may run past i into the bytes being matched, as an overlapping
            // copy does. In 7 7 7 7, position 1 at distance 1 matches three bytes.
            size_t length = 0;
            while (length < limit && data[i - d + length] == data[i + length]) ++length;
            longest[i] = std::max(longest[i], u32(length));
        }
    }
    // cost[i] is the fewest bits that encode everything from i to the end, so it is filled
    // backwards from cost[n] = 0. For 7 7 7 7, cost[1] is one match, 17 bits, and cost[0] adds a
    // literal for 26, which rounds up to 4 bytes.
    std::vector<u64> cost(n + 1, 0);
    for (size_t i = n; i-- > 0;) {
        cost[i] = cost[i + 1] + 9;
        // Every shorter length is tried too, since any prefix of a match is a match at the same
        // distance. The floor of 3 matters: a two-byte match at 17 bits would undercut two
        // literals at 18 and set a target the encoder is not meant to reach.
        for (u32 length = 3; length <= longest[i]; ++length)
            cost[i] = std::min(cost[i], cost[i + length] + 17);
    }
    return cost[0];
}

TEST(LZSS2EncoderTest, ReachesTheSmallestPossibleSize) {
    std::mt19937 random(5);
    for (u32 offsetBits : {10u, 12u}) {
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(testing::Message() << offsetBits << " bits, round " << round);
            // Pieces of earlier output, small-alphabet noise and runs, so that matches of every
            // length and distance compete.
            Bytes data;
            while (data.size() < 1500) {
                const int kind = int(random() % 3);
                // The size test keeps the modulus below from being zero. A copy drawn too early
                // falls through to the run in the last branch.
                if (kind == 0 && data.size() > 10) {
                    // The distance back is 1 to 1200, so some copies lie beyond the 1024 positions
                    // that ten offset bits can tell apart.
                    const size_t from = data.size() - 1 - random() % std::min<size_t>(data.size() - 1, 1200);
                    const size_t length = 2 + random() % 30;
                    // data grows while it is read, so a length greater than the distance repeats
                    // the bytes just added, giving overlapping matches.
                    for (size_t k = 0; k < length; ++k) data.push_back(data[from + k]);
                } else if (kind == 1) {
                    for (int k = 0; k < 8; ++k) data.push_back(u8('a' + random() % 3));
                } else {
                    data.insert(data.end(), 1 + random() % 80, u8(random() % 2));
                }
            }
            const Bytes compressed = LZSS2Encoder(offsetBits).Encode(data.data(), data.size());
            // A literal is 9 bits and a match 17, flag bits included, so the size in bytes is
            // the bit count rounded up.
            EXPECT_EQ(compressed.size(), (MinimalBits(data, offsetBits) + 7) / 8);
            EXPECT_EQ(Decode(compressed, data.size(), offsetBits), data);
        }
    }
}

TEST(LZSS2EncoderTest, OptimalParseBeatsGreedy) {
    for (u32 offsetBits : {10u, 12u}) {
        for (const Input& input : Inputs()) {
            SCOPED_TRACE(testing::Message() << input.name << ", " << offsetBits << " bits");
            const size_t greedy = LZSS2Encoder(offsetBits, LZSS2Encoder::Parse::Greedy)
                                      .Encode(input.data.data(), input.data.size())
                                      .size();
            const size_t optimal = LZSS2Encoder(offsetBits, LZSS2Encoder::Parse::Optimal)
                                       .Encode(input.data.data(), input.data.size())
                                       .size();
            EXPECT_LE(optimal, greedy);
            // The parses may tie on samples with nothing to choose between, such as the empty one,
            // so a strict gain is asked only of these two.
            if (input.name == "text" || input.name == "pixels") {
                EXPECT_LT(optimal, greedy);
            }
        }
    }
    // At the last "abcdefghij" greedy takes "abc" and then "defghij": two matches. One literal
    // and "bcdefghij" is a byte shorter.
    const std::string tricky = "abcQbcdefghijRabcdefghij";
    const Bytes data(tricky.begin(), tricky.end());
    const Bytes greedy = LZSS2Encoder(12, LZSS2Encoder::Parse::Greedy).Encode(data.data(), data.size());
    const Bytes optimal = LZSS2Encoder(12, LZSS2Encoder::Parse::Optimal).Encode(data.data(), data.size());
    EXPECT_EQ(Decode(optimal, data.size(), 12), data);
    // The first 14 bytes are literals in both parses, 126 bits, because "bc" is too short to
    // match. Greedy adds two matches for 160 bits, 20 bytes; optimal adds a literal and a match
    // for 152 bits, 19 bytes.
    EXPECT_EQ(greedy.size(), 20u);
    EXPECT_EQ(optimal.size(), 19u);
}

}  // namespace
}  // namespace rinto::tool
