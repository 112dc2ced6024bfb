/*
 * Builds a fresh game around an online test and takes it down again. SetUp fills process-wide
 * state such as settings, preferences, the engine, the device bridge and the login clock, and
 * TearDown withdraws what points into the fixture. In between, a test loads the start scene, moves
 * it on with one of the frame helpers and looks at objects, texts, toasts or captured log lines.
 * The server's ports go into the settings here, but the test itself must start the server.
 */
#include "tests/online/online_fixture.h"

#include <algorithm>
#include <thread>

#include "engine/config/paths.h"
#include "engine/config/settings.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components.h"
#include "engine/ui/graphic.h"
#include "engine/ui/install.h"
#include "engine/window/screen.h"
#include "online/session/get_imei.h"
#include "online/session/install.h"
#include "online/session/login.h"
#include "online/session/run_mode.h"
#include "save/playerprefs_md5.h"

namespace onlinetest {

namespace {
constexpr float kFrame = 1.0f / 60.0f;
}

bool RecordingDevice::Toasted(const std::string& text) const {
    return std::find(toasts.begin(), toasts.end(), text) != toasts.end();
}

void OnlineTest::SetUp() {
    UseServer(server);
    ASSERT_TRUE(engine::config::SetDataDir(dir.path()));
    ASSERT_TRUE(engine::Prefs::Open(dir.path()));
    // Key is static, so without this a value from an earlier test in the same process would still
    // be there when Init runs.
    save::PlayerPrefs_MD5::Key.clear();
    save::PlayerPrefs_MD5::Init();
    engine::Engine::Reset();
    engine::input::Input::state().Reset();
    engine::Screen::SetHeadlessSize(1920, 1080);
    engine::render::RegisterComponents();
    engine::ui::Install();
    online::Install();
    online::SetDevelopmentRun(false);
    // Reads `today` at each call, so a test can change the date while it runs. The lambda holds
    // the fixture's address, which is why TearDown puts LocalNow back.
    online::Login::clock = [this] { return today; };
    online::GetIMEI::ThisIMEI = "NULL";
    platform::SetDevice(&device);
    logSink_ =
        engine::AddLogSink([this](engine::LogLevel, std::string_view line) { log.emplace_back(line); });
}

void OnlineTest::TearDown() {
    // Goes first, so that lines logged during the teardown no longer reach `log`.
    engine::RemoveLogSink(logSink_);
    engine::Engine::Reset();
    engine::net::WaitForDownloadThreads();
    platform::SetDevice(nullptr);
    online::Login::clock = online::files::LocalNow;
    engine::input::Input::state().Reset();
    engine::Prefs::Close();
    engine::config::SetDataDir({});
}

void OnlineTest::UseServer(const server_test::ServerProcess& s) {
    auto shipped = engine::config::Settings::LoadFiles(engine::config::ContentDir() / "settings.toml",
                                                       std::nullopt, false);
    ASSERT_TRUE(shipped.ok());
    engine::config::Settings settings = std::move(shipped.settings);
    settings.Set("server.host", std::string("127.0.0.1"));
    settings.Set("server.peer_port", static_cast<std::int64_t>(s.peerPort()));
    settings.Set("server.http_port", static_cast<std::int64_t>(s.httpPort()));
    settings.Set("server.state_url", s.FolderUrl("服务器状态.txt"));
    settings.Set("server.version_url", s.FolderUrl("版本.txt"));
    engine::config::SetCurrent(std::move(settings));
}

void OnlineTest::LoadStart() {
    ASSERT_TRUE(engine::Engine::Get().LoadSceneNow("Start"));
}

void OnlineTest::RealFrames(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) {
        engine::Engine::Get().Frame(kFrame);
        // A little under the 16,667 microseconds of a frame, which leaves room for the frame's own
        // work.
        std::this_thread::sleep_for(std::chrono::microseconds(16600));
    }
}

void OnlineTest::FastFrames(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) engine::Engine::Get().Frame(kFrame);
}

bool OnlineTest::FramesUntil(const std::function<bool()>& until, float limit) {
    for (float t = 0; t < limit; t += kFrame) {
        // Asked before each frame and once more after the last, so a condition that already holds
        // costs no frame and a change made by the final frame still counts.
        if (until()) return true;
        engine::Engine::Get().Frame(kFrame);
        std::this_thread::sleep_for(std::chrono::microseconds(16600));
    }
    return until();
}

engine::GameObject* OnlineTest::Object(const std::string& path) {
    for (engine::Scene* scene :
         {&engine::Engine::Get().activeScene(), &engine::Engine::Get().persistentScene()})
        if (engine::GameObject* go = scene->Find(path, true)) return go;
    return nullptr;
}

std::string OnlineTest::TextAt(const std::string& path) {
    engine::GameObject* go = Object(path);
    auto* text = go ? go->GetComponent<engine::ui::Text>() : nullptr;
    // Carrying the path in the result makes a failed comparison name the missing widget.
    return text ? text->text : "<no text at " + path + ">";
}

bool OnlineTest::Shown(const std::string& path) {
    engine::GameObject* go = Object(path);
    if (!go || !go->activeInHierarchy()) return false;
    auto* text = go->GetComponent<engine::ui::Text>();
    return !text || text->enabled();
}

bool OnlineTest::Logged(const std::string& fragment) const {
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

}  // namespace onlinetest
