/*
 * Checks WAV encoding, parsing, size repair and file access with small clips. SampleWav encodes
 * six 16-bit samples into 56 bytes, a 44-byte header and 12 bytes of data, and the parser tests
 * patch those bytes at fixed header offsets before handing them to ParseWav. The file test works
 * in a folder of its own on disk instead.
 */
#include "engine/audio/wav.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace engine::audio {
namespace {

std::vector<uint8_t> SampleWav() {
    std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32768, 5};
    return EncodeWav(*MakeClip("s", samples, 22050));
}

// Stores v low byte first, as RIFF does, so 0xFFFFFFF0 becomes F0 FF FF FF. A failed ASSERT leaves
// only this helper; the calling test carries on.
void Put32At(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    ASSERT_LE(at + 4, b.size());
    for (size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

TEST(WavTest, RoundTripKeepsSamplesAndRate) {
    WavResult r = ParseWav(SampleWav(), "round");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.clip->Name(), "round");
    EXPECT_EQ(r.clip->Frequency(), 22050);
    EXPECT_EQ(r.clip->Samples(), (std::vector<int16_t>{0, 1000, -1000, 32767, -32768, 5}));
}

TEST(WavTest, StereoAndEightBitAreMixedToMono) {
    // 8-bit stereo: frames (255, 1) and (128, 128) average to ~0 and 0.
    std::vector<uint8_t> b = SampleWav();
    b[22] = 2;                  // channels
    Put32At(b, 28, 22050 * 2);  // byte rate
    b[32] = 2;                  // block align
    b[34] = 8;                  // bits
    // Four data bytes make two stereo frames of one byte per channel. The old samples are cut off
    // at 44, and the RIFF size becomes 48 - 8 = 40.
    Put32At(b, 40, 4);
    b.resize(44);
    b.insert(b.end(), {255, 1, 128, 128});
    Put32At(b, 4, static_cast<uint32_t>(b.size() - 8));
    WavResult r = ParseWav(b, "st");
    ASSERT_TRUE(r) << r.error;
    ASSERT_EQ(r.clip->SampleCount(), 2u);
    // Eight-bit samples are unsigned with 128 as silence, so 255 and 1 lie 127 above and below it.
    // The margin of 200 is less than one 8-bit step, which is 256 at 16-bit scale.
    EXPECT_NEAR(r.clip->Samples()[0], 0, 200);
    EXPECT_EQ(r.clip->Samples()[1], 0);
}

TEST(WavTest, DamagedFilesFailWithAReason) {
    const std::vector<uint8_t> good = SampleWav();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 20)});
    cases.push_back({"truncated data", std::vector<uint8_t>(good.begin(), good.end() - 3)});
    {
        auto b = good;
        std::memcpy(b.data(), "RIFX", 4);
        cases.push_back({"wrong magic", b});
    }
    {
        auto b = good;
        b[20] = 3;  // IEEE float
        cases.push_back({"not PCM", b});
    }
    {
        auto b = good;
        b[22] = 0;
        cases.push_back({"no channels", b});
    }
    {
        auto b = good;
        Put32At(b, 24, 0);
        cases.push_back({"zero rate", b});
    }
    {
        auto b = good;
        b[34] = 12;
        cases.push_back({"odd width", b});
    }
    {
        auto b = good;
        // The chunk body starts at 20, and 20 + 0xFFFFFFF0 wraps to 4 in 32 bits, so a bounds
        // check on a 32-bit sum would let it pass.
        Put32At(b, 16, 0xFFFFFFF0u);
        cases.push_back({"huge chunk", b});
    }
    {
        auto b = good;
        std::memcpy(b.data() + 36, "junk", 4);
        cases.push_back({"no data chunk", b});
    }
    {
        auto b = good;
        // All 11 bytes are present, so the data is not cut short: five samples fit and one byte is
        // left over.
        Put32At(b, 40, 11);
        b.resize(44 + 11);
        cases.push_back({"half a sample", b});
    }
    for (const Case& c : cases) {
        WavResult r = ParseWav(c.bytes, "bad");
        EXPECT_FALSE(r) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
}

TEST(WavTest, StreamedPlaceholderSizesAreRepaired) {
    std::vector<uint8_t> b = SampleWav();
    Put32At(b, 4, 0x7ffff024u);
    Put32At(b, 40, 0x7ffff000u);
    EXPECT_FALSE(ParseWav(b, "pipe"));
    // Repairs the sizes in place; the 12 bytes that really follow the header then give six
    // samples.
    FixStreamedWavSizes(b);
    WavResult r = ParseWav(b, "pipe");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.clip->SampleCount(), 6u);
}

TEST(WavTest, FileWriteAndReadBack) {
    const auto dir = std::filesystem::temp_directory_path() / ("skirmish-wav-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto clip = MakeClip("f", {1, 2, 3}, 8000);
    std::string error;
    ASSERT_TRUE(WriteWavFile(dir / "f.wav", *clip, &error)) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "f.wav.part"));
    WavResult r = ReadWavFile(dir / "f.wav", "f");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.clip->Samples(), clip->Samples());
    EXPECT_FALSE(ReadWavFile(dir / "missing.wav", "m"));
    // The writer does not create missing parent folders, so this write fails.
    EXPECT_FALSE(WriteWavFile(dir / "no-such-dir" / "x.wav", *clip, &error));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine::audio
