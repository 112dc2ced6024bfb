#pragma once
// The peer session's wire format: one message per ENet packet, little-endian, laid out in
// docs/protocol.md. Encoding and decoding only; no socket here. The decoder trusts nothing:
// every length is bounded, every text must be UTF-8, and anything left over is an error.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::net {

// Raised whenever the layout below changes; a peer with another version is refused.
inline constexpr std::uint16_t kProtocolVersion = 1;
inline constexpr std::string_view kMagic = "SKRM";

// Bounds that hold for every message, on both sides.
inline constexpr std::size_t kMaxPacketBytes = 64 * 1024;
inline constexpr std::size_t kMaxCallNameBytes = 32;
inline constexpr std::size_t kMaxArgs = 8;
inline constexpr std::size_t kMaxTextArgBytes = 60 * 1024;
inline constexpr std::size_t kMaxShortTextBytes = 512;

// An argument of a remote call: a text, a 32-bit integer or a 32-bit float.
using Arg = std::variant<std::string, std::int32_t, float>;

enum class Target : std::uint8_t { Server = 0, All = 1 };

// Game -> server: the first message of a session.
struct Hello {
    std::uint16_t version = kProtocolVersion;
    std::string deviceId;
};
// Server -> game: the session is open.
struct Welcome {
    std::uint16_t version = kProtocolVersion;
};
// Server -> game: the session is refused or ended; the server closes the connection after it.
struct Refuse {
    std::string reason;
};
// Game -> server: a named call for the server or for every game.
struct Call {
    Target target = Target::Server;
    std::string name;
    std::vector<Arg> args;
};
// Server -> game: a call delivered to this game. Only the server writes `fromServer`.
struct Delivery {
    bool fromServer = false;
    std::string name;
    std::vector<Arg> args;
};

using Message = std::variant<Hello, Welcome, Refuse, Call, Delivery>;

std::vector<std::uint8_t> Encode(const Message& message);

struct DecodeResult {
    std::optional<Message> message;
    std::string error;  // why the bytes were refused; empty on success
};
DecodeResult Decode(std::span<const std::uint8_t> bytes);

// A call name: 1 to 32 ASCII letters, digits or underscores.
bool IsCallName(std::string_view name);

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view text);

// "AB", 12, 6.66 -> "\"AB\", 12, 6.66" (for log lines; long texts are cut).
std::string DescribeArgs(const std::vector<Arg>& args);

}  // namespace engine::net
