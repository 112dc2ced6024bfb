/*
 * Converts between WAV bytes and mono 16-bit clips. ParseWav walks the chunks, checks the format
 * once the walk is over, then averages the channels of each frame into one sample. WriteWavFile
 * stores what EncodeWav builds, which ParseWav can read back. Sound from a pipe needs
 * FixStreamedWavSizes before ParseWav, since a size reaching past the end is refused. Failures
 * come back as text, not as exceptions of this code's own.
 */
#include "engine/audio/wav.h"

#include <cstring>
#include <fstream>
#include <system_error>

namespace engine::audio {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxFrequency = 384000;
constexpr int kMaxChannels = 16;

// WAV stores the low byte first: 0x22 0x56 gives 0x5622, which is 22050. Building the value by
// shifts works whatever the byte order of the machine.
uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Read32(const uint8_t* p) {
    // Each byte is widened to unsigned before the shift, because moving a high byte up by 24 would
    // run into the sign bit of int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}
void Set32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

struct Format {
    uint16_t tag = 0;
    int channels = 0;
    int frequency = 0;
    int bits = 0;
    int blockAlign = 0;
};

// One sample of any supported width, as a value in [-1, 1).
double DecodeSample(const uint8_t* p, int bits) {
    switch (bits) {
        case 8:
            // Eight-bit WAV samples are unsigned with silence at 128, unlike the wider, signed
            // formats.
            return (static_cast<int>(p[0]) - 128) / 128.0;
        case 16:
            return static_cast<int16_t>(Read16(p)) / 32768.0;
        case 24: {
            int32_t v = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
            // Extends the sign from bit 23: 0xFFFFFF is 16777215, and taking away 16777216 gives
            // -1.
            if (v & 0x800000) v -= 0x1000000;
            return v / 8388608.0;
        }
        // Stands for 32 bits. CheckFormat has refused all other widths before any sample is
        // decoded.
        default:
            return static_cast<int32_t>(Read32(p)) / 2147483648.0;
    }
}

WavResult Fail(std::string why) {
    return WavResult{nullptr, std::move(why)};
}

// Returns the reason for refusal or an empty string. Passing guarantees a block size of at least
// 1, which the division and remainder in ParseWav depend on.
std::string CheckFormat(const Format& f) {
    if (f.tag != kFormatPcm) return "not PCM (format " + std::to_string(f.tag) + ")";
    if (f.channels < 1 || f.channels > kMaxChannels) return "bad channel count";
    // A stored rate too large for int has turned negative by now, so the lower bound refuses it
    // too.
    if (f.frequency < 1 || f.frequency > kMaxFrequency) return "bad sample rate";
    if (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32) return "unsupported sample width";
    // Sixteen-bit stereo, for example, must have blocks of 2 * 2 = 4 bytes. Otherwise frames would
    // be read at the wrong offsets.
    if (f.blockAlign != f.channels * (f.bits / 8)) return "inconsistent block size";
    return {};
}

}  // namespace

WavResult ParseWav(std::span<const uint8_t> bytes, std::string clipName) {
    if (bytes.size() < 12) return Fail("too short for a WAV header");
    if (std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return Fail("not a RIFF/WAVE file");

    Format format;
    bool haveFormat = false;
    std::span<const uint8_t> data;
    bool haveData = false;

    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint8_t* header = bytes.data() + pos;
        const uint32_t size = Read32(header + 4);
        const size_t body = pos + 8;
        // Compared by subtraction, which cannot wrap: the loop condition guarantees that body is
        // no larger than the byte count.
        if (size > bytes.size() - body) return Fail("chunk runs past the end of the file");
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (size < 16) return Fail("format chunk too short");
            const uint8_t* f = bytes.data() + body;
            format.tag = Read16(f);
            format.channels = Read16(f + 2);
            format.frequency = static_cast<int>(Read32(f + 4));
            format.blockAlign = Read16(f + 12);
            format.bits = Read16(f + 14);
            if (format.tag == kFormatExtensible) {
                if (size < 40) return Fail("extensible format chunk too short");
                format.tag = Read16(f + 24);  // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            data = bytes.subspan(body, size);
            haveData = true;
        }
        // Chunks start at even offsets, so an odd size is followed by one filler byte: size 5
        // moves on by 6. If that byte is absent at the end, pos lands one past it and the loop
        // stops.
        pos = body + size + (size & 1u);
    }
    if (!haveFormat) return Fail("no format chunk");
    if (!haveData) return Fail("no data chunk");
    // Checked after the walk, so the format chunk may also stand behind the data. If a chunk
    // occurs twice, the last one counts.
    if (std::string why = CheckFormat(format); !why.empty()) return Fail(why);
    if (data.size() % static_cast<size_t>(format.blockAlign) != 0)
        return Fail("data ends inside a sample frame");

    // Empty data is accepted and gives a clip of zero samples, so callers that need sound must
    // check the count.
    const size_t frames = data.size() / static_cast<size_t>(format.blockAlign);
    const int width = format.bits / 8;
    std::vector<int16_t> mono(frames);
    for (size_t i = 0; i < frames; ++i) {
        const uint8_t* frame = data.data() + i * static_cast<size_t>(format.blockAlign);
        double sum = 0.0;
        for (int c = 0; c < format.channels; ++c) sum += DecodeSample(frame + c * width, format.bits);
        // Averaging keeps the mix in range: stereo samples 1000 and -500 become 250. Mono 16-bit
        // samples come back unchanged, as the scale undoes the division in DecodeSample.
        double v = sum / format.channels * 32768.0;
        if (v > 32767.0) v = 32767.0;
        if (v < -32768.0) v = -32768.0;
        mono[i] = static_cast<int16_t>(v);
    }
    return WavResult{MakeClip(std::move(clipName), std::move(mono), format.frequency), {}};
}

WavResult ReadWavFile(const std::filesystem::path& path, std::string clipName) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail("cannot open " + path.filename().string());
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Fail("cannot read " + path.filename().string());
    return ParseWav(bytes, std::move(clipName));
}

// The header takes 44 bytes, and the RIFF size leaves out its own first 8. A clip of 100 samples
// has 200 data bytes, a RIFF size of 236 and a file of 244 bytes.
std::vector<uint8_t> EncodeWav(const AudioClip& clip) {
    const uint32_t dataBytes = static_cast<uint32_t>(clip.SampleCount() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, kFormatPcm);
    Put16(out, 1);
    Put32(out, static_cast<uint32_t>(clip.Frequency()));
    Put32(out, static_cast<uint32_t>(clip.Frequency() * 2));
    Put16(out, 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (int16_t s : clip.Samples()) Put16(out, static_cast<uint16_t>(s));
    return out;
}

bool WriteWavFile(const std::filesystem::path& path, const AudioClip& clip, std::string* error) {
    const std::vector<uint8_t> bytes = EncodeWav(clip);
    std::filesystem::path temp = path;
    // The temporary file lies in the same folder, so the rename stays on one file system. Its
    // ending also keeps it from being taken for a finished ".wav".
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            if (error) *error = "cannot create " + temp.filename().string();
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out now, so that a full disk shows up in the check below. The
        // closing brace then closes the file before the rename.
        out.flush();
        if (!out) {
            if (error) *error = "cannot write " + temp.filename().string();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        if (error) *error = "cannot rename into " + path.filename().string() + ": " + ec.message();
        // The message is built first because this call overwrites ec.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

void FixStreamedWavSizes(std::vector<uint8_t>& bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint32_t size = Read32(bytes.data() + pos + 4);
        const size_t body = pos + 8;
        if (std::memcmp(bytes.data() + pos, "data", 4) == 0) {
            // Only a size that reaches too far is replaced. With 1044 bytes and a 44-byte header
            // the data size becomes 1000, and the RIFF size below becomes 1036.
            if (size > bytes.size() - body) {
                size_t real = bytes.size() - body;
                Set32(bytes, pos + 4, static_cast<uint32_t>(real));
            }
            break;
        }
        // Any other chunk that overruns gives no way to find the data, so the bytes are left as
        // they were.
        if (size > bytes.size() - body) return;
        pos = body + size + (size & 1u);
    }
    Set32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
}

}  // namespace engine::audio
