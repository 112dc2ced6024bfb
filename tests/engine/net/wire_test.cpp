/*
 * Pins down the byte format of the network messages and what the decoder turns away. Encode makes
 * a packet from a message, and Decode gives back either a message or an error text. Valid messages
 * go through both and are encoded again to compare contents, while hand-written byte lists fix the
 * layout and the refusals. A fuzz test then checks the same round trip on damaged and random
 * input.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/net/wire.h"

using namespace engine::net;

namespace {

// Taking ints lets the lists mix numbers and characters without casts; each value is cut to one
// byte. The braces pick the iterator-range constructor, because pointers cannot be list elements
// here.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
    return {v.begin(), v.end()};
}

TEST(Wire, EveryMessageComesBackAsItWent) {
    std::vector<Message> messages = {
        Hello{kProtocolVersion, "861234567890123"},
        Welcome{},
        Refuse{"protocol version 2 is not supported"},
        Call{Target::All,
             "ShowRedHelp",
             {std::string("公告：恭喜玩家 甲 杀敌 12 获得排行榜第 1 名！"), 6.66f}},
        Call{Target::Server, "CDKuse", {std::string("alpha"), std::string("ABCD 1234")}},
        Delivery{true,
                 "CDKuseCallBack",
                 {std::string("alpha"), std::int32_t{1}, std::string("AK47"), std::string("25")}},
        Delivery{false, "UpdateNum", {std::int32_t{-7}}},
    };
    for (const Message& m : messages) {
        DecodeResult r = Decode(Encode(m));
        ASSERT_TRUE(r.message) << r.error;
        EXPECT_EQ(r.message->index(), m.index());
        // The index shows that the kind survived; equal bytes after a second encoding show that
        // the fields did.
        EXPECT_EQ(Encode(*r.message), Encode(m));
    }
}

TEST(Wire, DeliveryCarriesTheServerFlagAndCallsCarryNone) {
    auto d = Decode(Encode(Delivery{true, "ShowRedHelp", {std::string("x"), 5.0f}}));
    ASSERT_TRUE(d.message);
    EXPECT_TRUE(std::get<Delivery>(*d.message).fromServer);
    // A game's call has no field in which it could claim to be the server.
    std::vector<std::uint8_t> call = Encode(Call{Target::All, "ShowRedHelp", {}});
    // The layout in order: kind 4 for a call, target 1 for All, name length 11, the 11 letters,
    // then 0 arguments. A sender flag would show up here as an extra byte.
    EXPECT_EQ(call, Bytes({4, 1, 11, 'S', 'h', 'o', 'w', 'R', 'e', 'd', 'H', 'e', 'l', 'p', 0}));
}

TEST(Wire, HelloOfAnotherVersionDecodesSoThatItCanBeRefused) {
    // Kind 1, four magic bytes, then version 9 with its low byte first. The three bytes after it
    // make no sense on purpose: for a foreign version the rest is not judged, so that the receiver
    // can still answer with a refusal.
    std::vector<std::uint8_t> hello = Bytes({1, 'S', 'K', 'R', 'M', 9, 0, 0xFF, 0xFE, 0xFD});
    DecodeResult r = Decode(hello);
    ASSERT_TRUE(r.message) << r.error;
    EXPECT_EQ(std::get<Hello>(*r.message).version, 9);
}

TEST(Wire, RefusesWhatTheFormatDoesNotAllow) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> tooLong(kMaxPacketBytes + 1, 0);
    // A call named "A" with one text argument whose length, low byte first, claims 2147483647
    // bytes while none follow. The decoder has to refuse on the length, not try to read or reserve
    // it.
    std::vector<std::uint8_t> hugeText = Bytes({4, 0, 1, 'A', 1, 1, 0xFF, 0xFF, 0xFF, 0x7F});
    // Each entry breaks one rule. "Cut short" announces a 5-letter name and brings 2; the bad text
    // pairs 0xC3, which opens a two-byte character, with 0x28, which cannot continue it; the float
    // bytes read as 0x7FC00000, a NaN.
    std::vector<Case> cases = {
        {"empty", {}},
        {"unknown kind", Bytes({9})},
        {"wrong magic", Bytes({1, 'X', 'K', 'R', 'M', 1, 0, 0, 0})},
        {"cut short", Bytes({4, 0, 5, 'C', 'D'})},
        {"trailing bytes", Bytes({2, 'S', 'K', 'R', 'M', 1, 0, 7})},
        {"unknown target", Bytes({4, 2, 1, 'A', 0})},
        {"empty name", Bytes({4, 0, 0, 0})},
        {"name with a space", Bytes({4, 0, 2, 'A', ' ', 0})},
        {"too many arguments", Bytes({4, 0, 1, 'A', 9})},
        {"unknown argument type", Bytes({4, 0, 1, 'A', 1, 7, 0, 0, 0, 0})},
        {"text longer than allowed", hugeText},
        {"text not UTF-8", Bytes({4, 0, 1, 'A', 1, 1, 2, 0, 0, 0, 0xC3, 0x28})},
        {"NaN float", Bytes({4, 0, 1, 'A', 1, 3, 0, 0, 0xC0, 0x7F})},
        {"unknown delivery flag", Bytes({5, 2, 1, 'A', 0})},
        {"packet too large", tooLong},
    };
    for (const Case& c : cases) {
        DecodeResult r = Decode(c.bytes);
        EXPECT_FALSE(r.message) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
}

TEST(Wire, Utf8Check) {
    // By their bits the first three bad strings would mean 0x2F, 0xD800 and 0x110000, so looking
    // at the lead and continuation bytes is not enough; the value has to be checked too. 0xE6
    // announces three bytes, and two are there.
    EXPECT_TRUE(IsUtf8("日排行榜 abc"));
    EXPECT_FALSE(IsUtf8("\xC0\xAF"));          // overlong "/"
    EXPECT_FALSE(IsUtf8("\xED\xA0\x80"));      // a surrogate
    EXPECT_FALSE(IsUtf8("\xF4\x90\x80\x80"));  // past U+10FFFF
    EXPECT_FALSE(IsUtf8("\xE6\x97"));          // cut short
}

// The decoder meets random bytes and damaged real messages: it answers every one without
// crashing, and whatever it accepts encodes back to the same bytes.
TEST(Wire, FuzzedInputNeverBreaksTheDecoder) {
    // A fixed seed makes every run try the same inputs, so a failure can be repeated.
    std::mt19937 rng(20261224);
    std::vector<std::vector<std::uint8_t>> seeds;
    seeds.push_back(Encode(Hello{kProtocolVersion, "861234567890123"}));
    seeds.push_back(Encode(Call{Target::All, "ShowRedHelp", {std::string("公告"), 6.66f}}));
    seeds.push_back(Encode(Delivery{
        true, "CDKuseCallBack", {std::string("a"), std::int32_t{1}, std::string("rz"), std::string("500")}}));
    int accepted = 0;
    for (int i = 0; i < 200000; ++i) {
        std::vector<std::uint8_t> input;
        // A quarter of the inputs are pure noise of 0 to 63 bytes. The others start from a real
        // message, since noise seldom gets past the first checks.
        if (i % 4 == 0) {
            input.resize(rng() % 64);
            for (auto& b : input) b = static_cast<std::uint8_t>(rng());
        } else {
            input = seeds[rng() % seeds.size()];
            int flips = 1 + static_cast<int>(rng() % 4);
            // Makes 1 to 4 edits, each replacing, removing or inserting one byte. The emptiness
            // test guards the modulo below against a size of 0.
            for (int k = 0; k < flips && !input.empty(); ++k) {
                std::size_t at = rng() % input.size();
                switch (rng() % 3) {
                    case 0:
                        input[at] = static_cast<std::uint8_t>(rng());
                        break;
                    case 1:
                        input.erase(input.begin() + static_cast<std::ptrdiff_t>(at));
                        break;
                    default:
                        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                                     static_cast<std::uint8_t>(rng()));
                }
            }
        }
        DecodeResult r = Decode(input);
        // Exactly one of the two must be present: a message without an error, or an error without
        // a message.
        ASSERT_NE(r.message.has_value(), !r.error.empty());
        if (r.message) ++accepted;
        // A Hello of another version is accepted whatever follows the version number, so it need
        // not encode back to the same bytes.
        bool otherHello = r.message && std::holds_alternative<Hello>(*r.message) &&
                          std::get<Hello>(*r.message).version != kProtocolVersion;
        if (r.message && !otherHello) {
            EXPECT_EQ(Encode(*r.message), input);
        }
    }
    // If nothing were accepted, the round-trip check above would never have run and the test would
    // prove nothing.
    EXPECT_GT(accepted, 0);
}

}  // namespace
