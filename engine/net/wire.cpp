/*
 * Turns messages into bytes and back. Encode visits the variant and appends a kind byte and the
 * fields through Writer, without checking any bounds. Decode checks the packet size and the kind,
 * then lets one Read function per kind pull the fields through Reader, whose first error sticks.
 * The Read functions can therefore run on after a failure and return a half-filled message,
 * because Decode looks at the error before it hands anything out. Both directions must list the
 * same fields in the same order.
 */
#include "engine/net/wire.h"

#include <bit>
#include <cmath>
#include <cstdio>

namespace engine::net {

namespace {

// These values go onto the wire, so renumbering them breaks the exchange with peers built earlier.
// A new kind also needs a case in ReadBody and a wider range in IsKnownKind.
enum class Kind : std::uint8_t { Hello = 1, Welcome = 2, Refuse = 3, Call = 4, Delivery = 5 };
enum class ArgType : std::uint8_t { Text = 1, Int = 2, Float = 3 };

constexpr std::size_t kMaxDeviceIdBytes = 128;
constexpr std::uint8_t kFromServerFlag = 0x01;

class Writer {
  public:
    void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    // Low byte first: 0x1234 is written as 34 12.
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v & 0xFF));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
    }
    void Bytes(std::string_view s) { out_.append(s); }
    // The length prefix is cut to its width without a check, so the caller must keep the text
    // within 255 bytes here and within 65535 in Str16; a longer one would get a prefix that does
    // not match its bytes.
    void Str8(std::string_view s) {
        U8(static_cast<std::uint8_t>(s.size()));
        Bytes(s);
    }
    void Str16(std::string_view s) {
        U16(static_cast<std::uint16_t>(s.size()));
        Bytes(s);
    }
    void Str32(std::string_view s) {
        U32(static_cast<std::uint32_t>(s.size()));
        Bytes(s);
    }
    std::vector<std::uint8_t> Take() const { return {out_.begin(), out_.end()}; }

  private:
    std::string out_;
};

// Reads from untrusted bytes; the first failure sticks and every later read yields zero.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    bool AtEnd() const { return pos_ == bytes_.size(); }
    // Keeps the first reason only, since later errors are usually consequences of it.
    void Fail(std::string why) {
        if (error_.empty()) error_ = std::move(why);
    }

    std::uint8_t U8() {
        if (!Need(1)) return 0;
        return bytes_[pos_++];
    }
    // The two reads are separate statements because the order of evaluation inside one expression
    // is not fixed, and the low byte must be taken first.
    std::uint16_t U16() {
        std::uint16_t lo = U8();
        std::uint16_t hi = U8();
        return static_cast<std::uint16_t>(lo | (hi << 8));
    }
    std::uint32_t U32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(U8()) << (8 * i);
        return v;
    }
    // The limit is tested before the remaining size, so an announced length of up to 4 GiB is
    // turned down before anything is allocated. Text that is not UTF-8 is still returned, but the
    // recorded error makes Decode drop the message.
    std::string Bytes(std::size_t n, std::size_t limit, const char* what) {
        if (n > limit) {
            Fail(std::string(what) + " too long");
            return {};
        }
        if (!Need(n)) return {};
        std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
        pos_ += n;
        if (!IsUtf8(s)) Fail(std::string(what) + " is not UTF-8");
        return s;
    }

  private:
    bool Need(std::size_t n) {
        if (!ok()) return false;
        // pos_ never passes the size, so this subtraction cannot wrap; pos_ + n could do so for a
        // huge n.
        if (bytes_.size() - pos_ < n) {
            Fail("message cut short");
            return false;
        }
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    std::string error_;
};

// Writes a count, then a type byte and a value for each argument. The single integer 12 becomes 01
// 02 0C 00 00 00, and the text "AB" adds 01 02 00 00 00 41 42.
void WriteArgs(Writer& w, const std::vector<Arg>& args) {
    w.U8(static_cast<std::uint8_t>(args.size()));
    for (const Arg& a : args) {
        if (const auto* s = std::get_if<std::string>(&a)) {
            w.U8(static_cast<std::uint8_t>(ArgType::Text));
            w.Str32(*s);
        } else if (const auto* i = std::get_if<std::int32_t>(&a)) {
            w.U8(static_cast<std::uint8_t>(ArgType::Int));
            w.U32(static_cast<std::uint32_t>(*i));
        } else {
            w.U8(static_cast<std::uint8_t>(ArgType::Float));
            // Sends the float's bit pattern, so the value arrives exactly: 1.0 is 0x3F800000 and
            // goes out as 00 00 80 3F.
            w.U32(std::bit_cast<std::uint32_t>(std::get<float>(a)));
        }
    }
}

void WriteMagicAndVersion(Writer& w, std::uint16_t version) {
    w.Bytes(kMagic);
    w.U16(version);
}

struct EncodeVisitor {
    Writer& w;
    void operator()(const Hello& m) const {
        w.U8(static_cast<std::uint8_t>(Kind::Hello));
        WriteMagicAndVersion(w, m.version);
        w.Str16(m.deviceId);
    }
    void operator()(const Welcome& m) const {
        w.U8(static_cast<std::uint8_t>(Kind::Welcome));
        WriteMagicAndVersion(w, m.version);
    }
    void operator()(const Refuse& m) const {
        w.U8(static_cast<std::uint8_t>(Kind::Refuse));
        w.Str16(m.reason);
    }
    // A call "Go" to all with the integer 12 is encoded as 04 01 02 47 6F 01 02 0C 00 00 00: kind,
    // target, name length, name, then the arguments.
    void operator()(const Call& m) const {
        w.U8(static_cast<std::uint8_t>(Kind::Call));
        w.U8(static_cast<std::uint8_t>(m.target));
        w.Str8(m.name);
        WriteArgs(w, m.args);
    }
    void operator()(const Delivery& m) const {
        w.U8(static_cast<std::uint8_t>(Kind::Delivery));
        w.U8(m.fromServer ? kFromServerFlag : 0);
        w.Str8(m.name);
        WriteArgs(w, m.args);
    }
};

std::vector<Arg> ReadArgs(Reader& r) {
    std::vector<Arg> args;
    std::size_t count = r.U8();
    if (count > kMaxArgs) {
        r.Fail("too many arguments");
        return args;
    }
    // Stops at the first failure. If the bytes end at a type byte, U8 yields 0, which matches no
    // type, but the error stays "message cut short" because it was recorded first.
    for (std::size_t i = 0; i < count && r.ok(); ++i) {
        auto type = static_cast<ArgType>(r.U8());
        if (type == ArgType::Text) {
            std::uint32_t n = r.U32();
            args.emplace_back(r.Bytes(n, kMaxTextArgBytes, "text argument"));
        } else if (type == ArgType::Int) {
            args.emplace_back(static_cast<std::int32_t>(r.U32()));
        } else if (type == ArgType::Float) {
            float f = std::bit_cast<float>(r.U32());
            // Infinity and NaN are kept out here, so receivers of a call need not expect them.
            if (!std::isfinite(f)) r.Fail("float argument is not finite");
            args.emplace_back(f);
        } else {
            r.Fail("unknown argument type");
        }
    }
    return args;
}

std::string ReadCallName(Reader& r) {
    std::size_t n = r.U8();
    std::string name = r.Bytes(n, kMaxCallNameBytes, "call name");
    // The name is only judged when it was read whole; an empty one passes Bytes and is caught
    // here.
    if (r.ok() && !IsCallName(name)) r.Fail("bad call name");
    return name;
}

// Checks the magic and returns the version, which every protocol version puts first.
std::uint16_t ReadMagicAndVersion(Reader& r) {
    for (char c : kMagic) {
        if (r.U8() != static_cast<std::uint8_t>(c)) {
            r.Fail("not a skirmish peer message");
            return 0;
        }
    }
    return r.U16();
}

Message ReadHello(Reader& r) {
    Hello m;
    m.version = ReadMagicAndVersion(r);
    // Another version's layout after the version is unknown; the caller refuses it by version.
    if (!r.ok() || m.version != kProtocolVersion) return m;
    m.deviceId = r.Bytes(r.U16(), kMaxDeviceIdBytes, "device identifier");
    return m;
}

Message ReadWelcome(Reader& r) {
    Welcome m;
    m.version = ReadMagicAndVersion(r);
    return m;
}

Message ReadRefuse(Reader& r) {
    return Refuse{r.Bytes(r.U16(), kMaxShortTextBytes, "reason")};
}

Message ReadCall(Reader& r) {
    Call m;
    std::uint8_t target = r.U8();
    // After a failure the cast below may hold a value outside the enum's names, but that message
    // never leaves Decode.
    if (target > static_cast<std::uint8_t>(Target::All)) r.Fail("unknown call target");
    m.target = static_cast<Target>(target);
    m.name = ReadCallName(r);
    m.args = ReadArgs(r);
    return m;
}

Message ReadDelivery(Reader& r) {
    Delivery m;
    std::uint8_t flags = r.U8();
    // Any bit other than the known flag is an error, so 0x00 and 0x01 are the only flag bytes
    // accepted.
    if ((flags & ~kFromServerFlag) != 0) r.Fail("unknown delivery flags");
    m.fromServer = (flags & kFromServerFlag) != 0;
    m.name = ReadCallName(r);
    m.args = ReadArgs(r);
    return m;
}

Message ReadBody(Reader& r, Kind kind) {
    switch (kind) {
        case Kind::Hello:
            return ReadHello(r);
        case Kind::Welcome:
            return ReadWelcome(r);
        case Kind::Refuse:
            return ReadRefuse(r);
        case Kind::Call:
            return ReadCall(r);
        case Kind::Delivery:
            return ReadDelivery(r);
    }
    r.Fail("unknown message kind");
    return Refuse{};
}

// Guards the cast to Kind in Decode; the range must match the enum's first and last values.
bool IsKnownKind(std::uint8_t k) {
    return k >= 1 && k <= 5;
}

}  // namespace

std::vector<std::uint8_t> Encode(const Message& message) {
    Writer w;
    std::visit(EncodeVisitor{w}, message);
    return w.Take();
}

DecodeResult Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {std::nullopt, "empty message"};
    if (bytes.size() > kMaxPacketBytes) return {std::nullopt, "message too large"};
    Reader r(bytes);
    std::uint8_t kind = r.U8();
    if (!IsKnownKind(kind)) return {std::nullopt, "unknown message kind"};
    Message m = ReadBody(r, static_cast<Kind>(kind));
    // A Hello of another version has had only its version read, so bytes remain. It is let through
    // all the same, so that the caller can see the version and refuse the peer for it.
    bool otherVersionHello =
        std::holds_alternative<Hello>(m) && std::get<Hello>(m).version != kProtocolVersion;
    if (r.ok() && !r.AtEnd() && !otherVersionHello) r.Fail("bytes after the end of the message");
    if (!r.ok()) return {std::nullopt, r.error()};
    return {std::move(m), {}};
}

bool IsCallName(std::string_view name) {
    if (name.empty() || name.size() > kMaxCallNameBytes) return false;
    for (char c : name) {
        bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && c != '_') return false;
    }
    return true;
}

// Reads the sequence length from the lead byte, collects the code point six bits at a time and
// then checks its range. E2 82 AC has length 3 and starts with 2, which grows to 0x82 and then to
// 0x20AC.
bool IsUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Tested before the continuation bytes are read, so a sequence cut off at the end of the
        // text causes no read past it.
        if (n - i < len) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // The smallest code point that needs each length, indexed by that length. C0 80 decodes to
        // 0, below the 0x80 required for two bytes, and is refused as overlong.
        static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

std::string DescribeArgs(const std::vector<Arg>& args) {
    constexpr std::size_t kShown = 80;
    std::string out;
    for (const Arg& a : args) {
        if (!out.empty()) out += ", ";
        if (const auto* s = std::get_if<std::string>(&a)) {
            std::string shown = *s;
            if (shown.size() > kShown) {
                // Moves back to the start of a character, so the cut never splits one. If a
                // three-byte character fills bytes 79 to 81, byte 80 is a continuation byte and
                // the cut falls to 79.
                std::size_t cut = kShown;
                while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
                shown = shown.substr(0, cut) + "...";
            }
            // Line breaks become spaces, so that a description stays on one log line.
            for (char& c : shown)
                if (c == '\n' || c == '\r') c = ' ';
            out += "\"" + shown + "\"";
        } else if (const auto* i = std::get_if<std::int32_t>(&a)) {
            out += std::to_string(*i);
        } else {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", static_cast<double>(std::get<float>(a)));
            out += buf;
        }
    }
    return out;
}

}  // namespace engine::net
