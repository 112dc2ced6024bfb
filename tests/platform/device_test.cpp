/*
 * These tests cover the desktop device: its toasts, its identifier, vibration, the opening of
 * addresses and the slot that holds the device in use. Each fixture test has its own temporary
 * directory, and Options points both the machine-id file and the data directory into it. Whether a
 * test writes that file decides where the identifier comes from. A second DesktopDevice built on
 * the same directory plays the next run of the program.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "platform/device/desktop_device.h"
#include "tests/engine/config/temp_dir.h"

namespace fs = std::filesystem;
using platform::DesktopDevice;
using platform::DesktopDeviceOptions;
using testing_support::TempDir;

namespace {

// A file that cannot be opened reads as an empty string, so a missing file fails the comparison
// instead of throwing.
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits for a file that another process writes.
bool WaitForFile(const fs::path& p) {
    // Waits about five seconds at most. Existence is not enough, because a shell creates the
    // output file before the command writes into it.
    for (int i = 0; i < 500; ++i) {
        if (fs::exists(p) && !Read(p).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class Desktop : public ::testing::Test {
  protected:
    DesktopDeviceOptions Options() const {
        DesktopDeviceOptions o;
        // The file does not exist until a test writes it, so by default the device finds no
        // machine id.
        o.machineIdFiles = {dir / "machine-id"};
        o.dataDir = dir / "data";
        o.idSalt = "salt";
        o.qqAddress = "https://qq.example/";
        o.wxAddress = "https://wx.example/";
        return o;
    }
    TempDir dir;
};

TEST_F(Desktop, ToastsAreLoggedQueuedAndExpire) {
    DesktopDevice device(Options());
    engine::LogCapture log;
    device.ShowToast("正在尝试重新连接服务端！");
    device.ShowToast("line one\nline two");
    EXPECT_TRUE(log.Contains("正在尝试重新连接服务端！"));
    ASSERT_EQ(device.ActiveToasts().size(), 2u);
    EXPECT_EQ(device.ActiveToasts()[1].text, "line one\nline two");
    EXPECT_FLOAT_EQ(device.ActiveToasts()[0].remaining, DesktopDevice::kToastSeconds);

    device.Tick(1.5f);
    device.ShowToast("third");
    ASSERT_EQ(device.ActiveToasts().size(), 3u);
    // 1.5 seconds passed and 0.5 remain, so a toast lives two seconds. Each keeps its own time:
    // the next 0.6 seconds end the first two and leave "third" with 1.4.
    EXPECT_FLOAT_EQ(device.ActiveToasts()[0].remaining, 0.5f);
    device.Tick(0.6f);
    ASSERT_EQ(device.ActiveToasts().size(), 1u);
    EXPECT_EQ(device.ActiveToasts()[0].text, "third");
}

// Only Tick expires toasts, so without it the list needs its own limit. At the limit the newest
// toast is still taken in.
TEST_F(Desktop, UntickedToastsDoNotPileUp) {
    DesktopDevice device(Options());
    for (int i = 0; i < 50; ++i) device.ShowToast(std::to_string(i));
    ASSERT_EQ(device.ActiveToasts().size(), DesktopDevice::kMaxToasts);
    EXPECT_EQ(device.ActiveToasts().back().text, "49");
}

// The identifier is derived from the machine id and the salt: the same pair gives the same digits
// in every run, and changing either one changes them.
TEST_F(Desktop, IdentifierFromMachineIdIsStableSaltedAndFifteenDigits) {
    const std::string machineId = "0123456789abcdef0123456789abcdef";
    dir.Write("machine-id", machineId + "\n");
    DesktopDevice first(Options());
    std::string id = first.GetIMEI();
    ASSERT_EQ(id.size(), 15u);
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos);
    // Without a leading zero the identifier keeps its fifteen digits even when it is read as a
    // number.
    EXPECT_NE(id[0], '0');
    EXPECT_EQ(first.GetIMEI(), id);
    EXPECT_EQ(DesktopDevice(Options()).GetIMEI(), id);  // the next run
    // Nothing is stored, since the value can be derived again at any time.
    EXPECT_FALSE(fs::exists(dir / "data" / "device-id"));

    auto salted = Options();
    salted.idSalt = "another salt";
    EXPECT_NE(DesktopDevice(salted).GetIMEI(), id);
    dir.Write("machine-id", "fedcba9876543210fedcba9876543210\n");
    EXPECT_NE(DesktopDevice(Options()).GetIMEI(), id);
}

// A random identifier cannot be derived again, so it is written to the data directory, and a later
// device reads it from there.
TEST_F(Desktop, WithoutMachineIdAKeptRandomIdentifierIsUsed) {
    DesktopDevice first(Options());
    std::string id = first.GetIMEI();
    ASSERT_EQ(id.size(), 15u);
    EXPECT_EQ(Read(dir / "data" / "device-id"), id + "\n");
    EXPECT_EQ(DesktopDevice(Options()).GetIMEI(), id);

    dir.Write("data/device-id", "12345\n");  // damaged: replaced by a fresh one
    std::string fresh = DesktopDevice(Options()).GetIMEI();
    EXPECT_EQ(fresh.size(), 15u);
    // The replacement must have been saved too, or this device would draw yet another one.
    EXPECT_EQ(DesktopDevice(Options()).GetIMEI(), fresh);
}

TEST_F(Desktop, VibrationGoesToTheRumbleHandler) {
    DesktopDevice device(Options());
    device.SetVibrator();  // no handler yet: nothing happens
    int rumbles = 0;
    device.SetRumbleHandler([&] { ++rumbles; });
    device.SetVibrator();
    device.SetVibrator();
    EXPECT_EQ(rumbles, 2);
}

// The address reaches the opener as one argument, untouched by any shell.
TEST_F(Desktop, OpenersGetTheAddressAsOneArgument) {
    const fs::path out = dir / "opened";
    auto options = Options();
    // The word after an sh -c script becomes $0, here the output file, and the address the device
    // appends becomes $1. The script writes the address and the argument count, so "|1" proves
    // that it arrived in one piece.
    options.opener = {"sh", "-c", "printf '%s|%s' \"$1\" \"$#\" > \"$0\"", out.string()};
    // Space, semicolon, ampersand and $(...) all mean something to a shell. If one parsed the
    // address, it would be split or the touch would create the file checked below.
    options.qqAddress = "https://qq.example/a b;touch " + (dir / "injected").string() + "&x=$(id)";
    DesktopDevice device(options);
    device.OpenQQ();
    ASSERT_TRUE(WaitForFile(out));
    EXPECT_EQ(Read(out), options.qqAddress + "|1");
    EXPECT_FALSE(fs::exists(dir / "injected"));
}

TEST_F(Desktop, FailingOpenerIsLoggedAndReturns) {
    auto options = Options();
    options.opener = {(dir / "no-such-opener").string()};
    DesktopDevice device(options);
    engine::LogCapture log;
    auto start = std::chrono::steady_clock::now();
    device.OpenWX();
    // A program that cannot be started must not hold up the caller; the limit is wide so that a
    // slow machine still passes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(log.Contains("cannot open https://wx.example/"));
    // An opener could take a text that begins with dashes as an option instead of an address, so
    // it is refused before anything is started.
    EXPECT_FALSE(device.OpenAddress("--help"));
    EXPECT_FALSE(device.OpenAddress(""));
}

// Records toasts and vibrations and answers with a fixed identifier, so the test can see which
// device the calls reached.
class FakeBridge : public platform::DeviceBridge {
  public:
    void ShowToast(const std::string& text) override { toasts.push_back(text); }
    std::string GetIMEI() override { return "861234567890123"; }
    void SetVibrator() override { ++vibrations; }
    void OpenQQ() override {}
    void OpenWX() override {}
    std::vector<std::string> toasts;
    int vibrations = 0;
};

TEST(DeviceSlot, ReplacementAndBack) {
    FakeBridge fake;
    platform::SetDevice(&fake);
    platform::Device().ShowToast("修复成功");
    platform::Device().SetVibrator();
    EXPECT_EQ(platform::Device().GetIMEI(), "861234567890123");
    // Null brings the desktop device back. It has to happen before the test returns, because the
    // slot refers to the local fake, which is destroyed then.
    platform::SetDevice(nullptr);
    EXPECT_EQ(fake.toasts, std::vector<std::string>{"修复成功"});
    EXPECT_EQ(fake.vibrations, 1);
    // Compares addresses: the slot must hold the shared desktop device itself, not another one
    // that behaves alike.
    EXPECT_EQ(&platform::Device(), &platform::Desktop());
}

}  // namespace
