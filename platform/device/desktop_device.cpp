/*
 * Toasts, the device identifier, rumble and address opening for the desktop. GetIMEI tries the
 * machine id files first, falls back to an identifier kept in the data folder, and caches what it
 * got in imei_, so the files are consulted once per object. OpenQQ and OpenWX go through
 * OpenAddress, which hands the address to LaunchDetached. The toast list is filled by ShowToast
 * and emptied by Tick, which has to be called regularly for toasts to expire.
 */
#include "platform/device/desktop_device.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <system_error>

#include "engine/config/paths.h"
#include "engine/config/settings.h"
#include "engine/core/hash.h"
#include "engine/core/log.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

// Tied to kLow in IdDigits: if one changes without the other, IsId refuses every identifier
// IdDigits makes and the kept file is replaced on each run.
constexpr int kIdDigits = 15;
constexpr const char* kIdFile = "device-id";

// Gives the trimmed first line, or an empty text when the file is missing, empty or starts with a
// blank line; callers treat these cases alike.
std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    // Takes unsigned char because std::isspace is undefined for negative char values.
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    line.erase(line.begin(), std::find_if(line.begin(), line.end(), notSpace));
    line.erase(std::find_if(line.rbegin(), line.rend(), notSpace).base(), line.end());
    return line;
}

bool IsId(const std::string& s) {
    return s.size() == kIdDigits && s[0] != '0' &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Fifteen digits, the first not 0, from a 64-bit number.
std::string IdDigits(std::uint64_t v) {
    constexpr std::uint64_t kLow = 100000000000000ull;  // 10^14
    // The remainder lies in 0 to 9 x 10^14 - 1, so the sum runs from 100000000000000 to
    // 999999999999999 and needs no zero filling.
    return std::to_string(kLow + v % (9 * kLow));
}

std::uint64_t Sha256Prefix(const std::string& text) {
    const engine::Sha256Digest digest = engine::Sha256Of(text);
    std::uint64_t v = 0;
    // Highest byte first: a digest starting 01 02 gives a number starting 0x0102. The order is
    // part of the identifier and must stay as it is.
    for (int i = 0; i < 8; ++i) v = (v << 8) | digest[i];
    return v;
}

}  // namespace

DesktopDeviceOptions DesktopDeviceOptions::FromSettings() {
    const auto& s = engine::config::Current();
    DesktopDeviceOptions o;
    o.idSalt = s.GetString("device.id_salt");
    o.qqAddress = s.GetString("sponsor.qq_address");
    o.wxAddress = s.GetString("sponsor.wx_address");
    return o;
}

DesktopDevice::DesktopDevice(DesktopDeviceOptions options) : options_(std::move(options)) {}

void DesktopDevice::ShowToast(const std::string& text) {
    engine::LogInfo("toast: " + text);
    toasts_.push_back({text, kToastSeconds, std::chrono::system_clock::now()});
    // Each call adds one toast, so dropping one is enough to keep the limit.
    if (toasts_.size() > kMaxToasts) toasts_.erase(toasts_.begin());
}

void DesktopDevice::Tick(float dt) {
    for (Toast& t : toasts_) t.remaining -= dt;
    std::erase_if(toasts_, [](const Toast& t) { return t.remaining <= 0.0f; });
}

std::optional<std::string> DesktopDevice::IdFromMachineId() const {
    for (const fs::path& file : options_.machineIdFiles) {
        std::string id = FirstLine(file);
        // The salt goes into the hash, so a changed salt changes the identifier of every machine
        // that has an id file.
        if (!id.empty()) return IdDigits(Sha256Prefix(options_.idSalt + "\n" + id));
    }
    return std::nullopt;
}

std::string DesktopDevice::IdFromDataFile() const {
    fs::path dir = options_.dataDir.empty() ? engine::config::DataDir() : options_.dataDir;
    fs::path file = dir / kIdFile;
    std::string kept = FirstLine(file);
    // Anything but a well-formed identifier, a damaged file included, is replaced by a new one
    // below.
    if (IsId(kept)) return kept;

    std::random_device source;
    std::uint64_t v = (static_cast<std::uint64_t>(source()) << 32) ^ source();
    std::string id = IdDigits(v);
    // Written aside and renamed, so a crash never leaves half an identifier.
    fs::path part = file.string() + ".part";
    std::error_code ec;
    fs::create_directories(dir, ec);
    {
        std::ofstream out(part, std::ios::trunc);
        out << id << '\n';
        // Flushing first brings a write error, such as a full disk, into the stream state before
        // it is tested. The block then closes the file ahead of the rename.
        out.flush();
        if (!out) ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) fs::rename(part, file, ec);
    if (ec) {
        engine::LogWarning("device: cannot keep the device identifier in " + file.string() + " (" +
                           ec.message() + "); it will change next run");
        // Reuses ec, so it must come after the warning has taken its message. The identifier is
        // still returned and serves for this run.
        fs::remove(part, ec);
    }
    return id;
}

std::string DesktopDevice::GetIMEI() {
    if (!imei_) {
        if (auto fromMachine = IdFromMachineId()) {
            imei_ = std::move(fromMachine);
        } else {
            imei_ = IdFromDataFile();
        }
    }
    return *imei_;
}

void DesktopDevice::SetVibrator() {
    if (rumble_) {
        rumble_();
    } else {
        engine::LogDebug("device: vibration requested, no gamepad to rumble");
    }
}

bool DesktopDevice::OpenAddress(const std::string& address) {
    // A leading '-' would be read by the opener as an option instead of an address.
    if (address.empty() || address.front() == '-') {
        engine::LogError("device: refusing to open the address \"" + address + "\"");
        return false;
    }
    // A copy, so the configured opener keeps only its own arguments: {"xdg-open"} becomes
    // {"xdg-open", address} for this call.
    std::vector<std::string> argv = options_.opener;
    argv.push_back(address);
    std::string error;
    if (!LaunchDetached(argv, error)) {
        engine::LogError("device: cannot open " + address + ": " + error);
        return false;
    }
    engine::LogInfo("device: opening " + address);
    return true;
}

void DesktopDevice::OpenQQ() {
    OpenAddress(options_.qqAddress);
}

void DesktopDevice::OpenWX() {
    OpenAddress(options_.wxAddress);
}

DesktopDevice& Desktop() {
    static DesktopDevice device(DesktopDeviceOptions::FromSettings());
    return device;
}

void SetRumbleHandler(std::function<void()> handler) {
    Desktop().SetRumbleHandler(std::move(handler));
}

}  // namespace platform
