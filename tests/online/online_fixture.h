#pragma once
// The start-up scene against a real skirmish-server on free local ports: the shipped settings
// pointed at it, a preference store in a temporary folder, a device bridge that records toasts and
// opened addresses, and frames that pass in real time so that the network keeps up.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "online/files/server_files.h"
#include "platform/device/device_bridge.h"
#include "tests/engine/config/temp_dir.h"
#include "tests/server/server_process.h"

namespace onlinetest {

class RecordingDevice : public platform::DeviceBridge {
  public:
    std::string id = "861234567890123";
    std::vector<std::string> toasts;
    std::vector<std::string> opened;

    void ShowToast(const std::string& text) override { toasts.push_back(text); }
    std::string GetIMEI() override { return id; }
    void SetVibrator() override {}
    void OpenQQ() override {}
    void OpenWX() override {}
    bool OpenAddress(const std::string& address) override {
        opened.push_back(address);
        return true;
    }
    bool Toasted(const std::string& text) const;
};

class OnlineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The shipped settings with the server's host and ports (also when it is not started).
    void UseServer(const server_test::ServerProcess& server);
    // Loads the start-up scene "Start".
    void LoadStart();
    // Frames of 1/60 s, each taking about as long in real time.
    static void RealFrames(float seconds);
    // Frames of 1/60 s as fast as they run.
    static void FastFrames(float seconds);
    // Real-time frames until `until` holds; false when it did not within `limit` seconds of game time.
    static bool FramesUntil(const std::function<bool()>& until, float limit = 8.0f);

    static engine::GameObject* Object(const std::string& path);
    static std::string TextAt(const std::string& path);
    // Whether the object is shown and its text widget (if any) switched on.
    static bool Shown(const std::string& path);
    bool Logged(const std::string& fragment) const;

    testing_support::TempDir dir;
    server_test::ServerProcess server;
    RecordingDevice device;
    std::vector<std::string> log;
    online::files::DateTime today{2026, 12, 17, 15, 0, 0};

  private:
    int logSink_ = -1;
};

}  // namespace onlinetest
