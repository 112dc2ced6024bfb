// The game itself, windowed, against a real server: the start screen as a player sees it with the
// play button, and with a ban notice. Each run writes a screenshot and the report's screen texts.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/config/settings.h"
#include "engine/core/image.h"
#include "platform/device/desktop_device.h"
#include "tests/server/server_process.h"

namespace {

class StartScreen : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }

    // Runs the game for five seconds in the start-up scene; the report's texts of every scene by path.
    std::map<std::string, std::string> Run(const std::string& name) {
        std::string config =
            "[server]\nhost = \"127.0.0.1\"\npeer_port = " + std::to_string(server.peerPort()) +
            "\nhttp_port = " + std::to_string(server.httpPort()) + "\nstate_url = \"" +
            server.FolderUrl("服务器状态.txt") + "\"\nversion_url = \"" + server.FolderUrl("版本.txt") +
            "\"\n";
        auto configFile = game.Write("game.toml", config);
        screenshot = game.path() / (name + ".png");
        auto report = game.path() / (name + ".json");
        pid_t pid = 0;
        EXPECT_EQ(server_test::Spawn(
                      {SKIRMISH_EXE, "--width", "1920", "--height", "1080", "--seconds", "5", "--config",
                       configFile.string(), "--data-dir", (game.path() / "data").string(), "--screenshot",
                       screenshot.string(), "--report", report.string()},
                      game.path() / (name + ".log"), pid),
                  0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << server_test::ReadWhole(game.path() / (name + ".log"));
        std::map<std::string, std::string> texts;
        nlohmann::json r = nlohmann::json::parse(server_test::ReadWhole(report), nullptr, false);
        if (r.is_discarded() || r.value("scene", "") != "Start") return texts;
        for (const auto& [scene, entries] : r["screenTexts"].items())
            for (const auto& entry : entries) texts[entry["path"]] = entry["text"];
        return texts;
    }
    // The colour of the screenshot at a point of the 1920 x 1080 reference (y down).
    engine::Color At(int x, int y) const {
        engine::Image image;
        if (!image.LoadPNG(screenshot.string())) return engine::Color::clear();
        return image.GetPixel(x * image.width / 1920, y * image.height / 1080);
    }

    server_test::ServerProcess server;
    testing_support::TempDir game;
    std::filesystem::path screenshot;
};

TEST_F(StartScreen, ShowsThePlayButtonOnceTheChecksPass) {
    auto texts = Run("start");
    EXPECT_EQ(texts["UI/PlayButton/Text"], "开始游戏");
    EXPECT_EQ(texts["UI/Version"], "当前版本：1.1");
    EXPECT_EQ(texts["Server/Canvas/LeftUp"], "skirmish 1.1");
    EXPECT_EQ(texts.count("UI/ServerState"), 0u);
    engine::Color button = At(960, 740);  // the middle of the play button, below its caption
    EXPECT_GT(button.b, 0.7f);
    EXPECT_LT(button.r, 0.3f);
}

TEST_F(StartScreen, ShowsABanNoticeInsteadForABannedDevice) {
    platform::DesktopDeviceOptions options;
    options.dataDir = game.path() / "data";
    options.idSalt = engine::config::Current().GetString("device.id_salt");
    const std::string device = platform::DesktopDevice(options).GetIMEI();
    std::string out;
    ASSERT_EQ(server.Command({"ban", "add", device, "2099-01-01", "使用外挂"}, &out), 0) << out;
    auto texts = Run("ban");
    EXPECT_EQ(texts["UI/ServerState"].rfind("您已被封禁 ", 0), 0u) << texts["UI/ServerState"];
    EXPECT_NE(texts["UI/ServerState"].find(" 小时\n原因：使用外挂"), std::string::npos);
    EXPECT_EQ(texts.count("UI/PlayButton/Text"), 0u);
    EXPECT_EQ(texts.count("UI/Version"), 0u);
}

}  // namespace
