// The start-up gate against a real server: the service state, the version, the device check and
// the ban list, each as the files on the server say.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphic.h"
#include "online/session/get_imei.h"
#include "online/session/login.h"
#include "online/session/server.h"
#include "save/playerprefs_md5.h"
#include "tests/online/online_fixture.h"

namespace onlinetest {
namespace {

using engine::net::PeerState;

// Each test writes the server's files, starts the server and loads the start-up scene through
// Open, then watches the texts and buttons as frames run. The gate works over several frames, so
// expectations wait with FramesUntil; what must not happen is checked after a further stretch of
// frames.
class GateTest : public OnlineTest {
  protected:
    // Starts the server with these files and the start-up scene.
    void Open(const std::string& state, const std::string& version, const std::string& bans = "") {
        // The files are in place before the server starts and the scene loads, so the gate's first
        // read already finds them. Tests that need another file or device id set it before calling
        // Open for the same reason.
        server.SetFile("服务器状态.txt", state);
        server.SetFile("版本.txt", version);
        server.SetFile("IMEI封禁.txt", bans);
        ASSERT_TRUE(server.Start());
        LoadStart();
    }
    static online::Server* Session() { return online::Server::_this.get(); }
    // Waits for the notice, then confirms that the gate stays shut: no play button and a session
    // that is still disabled.
    void ExpectClosed(const std::string& state, const std::string& shown) {
        Open(state, "version=1.1");
        ASSERT_TRUE(FramesUntil([&] { return TextAt("UI/ServerState") == shown; }, 4.0f));
        EXPECT_FALSE(Shown("UI/StatePanel/Row/ServerSY"));
        EXPECT_FALSE(Object("UI/LoginBackGround")->GetComponent<engine::ui::Image>()->enabled());
        // Some more time passes first, because a play button that came up late would be missed by
        // a check made right after the notice.
        RealFrames(2.5f);
        EXPECT_FALSE(PlayShown());
        EXPECT_FALSE(Session()->enabled());
    }
    // `update` says whether the version file carried notes; the button and the background image
    // must both follow it.
    void ExpectOutdated(const std::string& version, bool update) {
        Open("skirmish Open", version);
        // The file's text is shown as it stands, prefix and notes included, so "version=1.2"
        // appears in full after the label for the newest version.
        const std::string expected = "您的版本不是最新无法进入，当前版本：1.1   最新版本：" + version;
        ASSERT_TRUE(FramesUntil([&] { return TextAt("UI/Version") == expected; }, 4.0f));
        EXPECT_FALSE(Shown("UI/ServerState"));
        EXPECT_EQ(Shown("UI/GXButton"), update);
        EXPECT_EQ(Object("UI/LoginBackGround")->GetComponent<engine::ui::Image>()->enabled(), update);
        RealFrames(2.5f);
        EXPECT_FALSE(PlayShown());
    }
    static bool PlayShown() { return Shown("UI/PlayButton"); }
};

TEST_F(GateTest, AnOpenServiceOfThisVersionShowsThePlayButtonOnceConnected) {
    // The text after "version=" may go on past the number: "1.1 latest" still counts as this
    // version and is displayed whole.
    Open("skirmish Open", "version=1.1 latest");
    EXPECT_EQ(TextAt("UI/ServerState"), "加载中");
    ASSERT_TRUE(FramesUntil(PlayShown, 6.0f));
    EXPECT_EQ(TextAt("UI/Version"), "当前版本：1.1 latest");
    EXPECT_FALSE(Shown("UI/ServerState"));
    EXPECT_TRUE(Shown("UI/StatePanel"));
    ASSERT_TRUE(FramesUntil([] { return Session()->ConnectionState() == PeerState::Connected; }));
    EXPECT_TRUE(Session()->enabled());  // the device check passed
    EXPECT_EQ(online::GetIMEI::ThisIMEI, device.id);
    EXPECT_TRUE(FramesUntil([] { return TextAt("Server/Canvas/LeftUp") != ""; }));
    // The session object lives in the persistent scene, which is why it survives the change to the
    // lobby.
    EXPECT_EQ(Object("Server")->scene(), &engine::Engine::Get().persistentScene());
}

TEST_F(GateTest, AStateWithoutASecondWordWaitsForTheTimeoutText) {
    Open("Open", "version=1.1");
    // After 1 second the loading text is still there; the 9.5 that follow make 10.5 in all, and by
    // then the timeout text has replaced it.
    RealFrames(1.0f);
    EXPECT_EQ(TextAt("UI/ServerState"), "加载中");
    FastFrames(9.5f);
    EXPECT_EQ(TextAt("UI/ServerState"), "加载超时！\n请运行本程序拥有所有权限并检查你的网络\n");
    EXPECT_FALSE(PlayShown());
}

TEST_F(GateTest, AClosedServiceShowsItsWholeNotice) {
    ExpectClosed("skirmish  Open", "skirmish  Open");  // two spaces: word 1 is empty
}

TEST_F(GateTest, AClosedServiceWithALongNoticeIsClosedForever) {
    // A first word and 600 characters of notice: at this length the text itself is not shown and a
    // fixed sentence takes its place.
    ExpectClosed("停服 " + std::string(600, 'x'), "游戏已永久关闭");
}

TEST_F(GateTest, AnOutdatedBuildWithoutNotesIsToldTheNewestVersion) {
    ExpectOutdated("version=1.2", false);
}

TEST_F(GateTest, AnOutdatedBuildWithNotesIsOfferedTheUpdateLink) {
    // Only the address is expected to reach the device; the word in front of it is dropped.
    server.SetFile("更新链接.txt", "下载 https://example.test/skirmish-1.2");
    // The line break after the number is what makes the rest count as notes, and notes are what
    // bring up the update button. The test above has the same version without them and gets no
    // button.
    ExpectOutdated("version=1.2\nnew maps", true);
    online::Login::_this->UpdateGame();
    // The link is not opened within the call to UpdateGame, so the test lets frames run until the
    // device has recorded one.
    ASSERT_TRUE(FramesUntil([&] { return !device.opened.empty(); }, 4.0f));
    EXPECT_EQ(device.opened, (std::vector<std::string>{"https://example.test/skirmish-1.2"}));
}

TEST_F(GateTest, AnEqualVersionWithNotesStillLetsThePlayerIn) {
    Open("skirmish Open", "version=1.1\nwhat changed");
    ASSERT_TRUE(FramesUntil(PlayShown, 6.0f));
    EXPECT_FALSE(Shown("UI/GXButton"));
}

TEST_F(GateTest, ABannedDeviceSeesHowLongAndWhyAndNoPlayButton) {
    // The identifier is followed by a remark in the same field and still matches this device. The
    // second line bans another device and must not affect the result.
    Open("skirmish Open", "version=1.1",
         "封禁,861234567890123 alpha's phone,2026-12-20,外挂\n封禁,869999000011112,2027-01-01,spam\n");
    ASSERT_TRUE(FramesUntil([] { return online::Login::_this->isBan; }, 5.0f));
    RealFrames(2.5f);
    EXPECT_EQ(TextAt("UI/ServerState"), "您已被封禁 2天 9 小时\n原因：外挂");
    EXPECT_TRUE(Shown("UI/ServerState"));
    EXPECT_FALSE(PlayShown());
    EXPECT_FALSE(Shown("UI/Version"));
    EXPECT_FALSE(Session()->enabled());
    EXPECT_TRUE(Logged("您已被封禁 2天 9 小时"));
}

TEST_F(GateTest, AnExpiredBanIsSentBackWithoutItsLineAndTheNicknameGoes) {
    // The clock stands at 15:00 on the very date in the ban line, and the ban already counts as
    // over, so the end date is not a full day of the ban. This has to be set before Open, as the
    // gate judges the ban while it starts.
    today = {2026, 12, 20, 15, 0, 0};
    save::PlayerPrefs_MD5::SetString("UserName", "alpha");
    const std::string mine = "封禁,861234567890123,2026-12-20,外挂";
    Open("skirmish Open", "version=1.1",
         "封禁,869999000011112,2027-01-01,spam\n" + mine + "\n封禁,1234567,2027-02-02,x\n");
    ASSERT_TRUE(FramesUntil(PlayShown, 6.0f));
    EXPECT_FALSE(online::Login::_this->isBan);
    EXPECT_FALSE(save::PlayerPrefs_MD5::HasKey("UserName"));
    EXPECT_EQ(Session()->al, "封禁,869999000011112,2027-01-01,spam*封禁,1234567,2027-02-02,x*");
    // The shortened list travels back to the server after the play button is already visible, so
    // the file is polled until the expired line has gone; the server's log is printed if it never
    // does.
    ASSERT_TRUE(
        FramesUntil([&] { return server.File("IMEI封禁.txt").find(mine) == std::string::npos; }, 6.0f))
        << server.Log();
    // The lines before and after the removed one keep their order and their line ends.
    EXPECT_EQ(server.File("IMEI封禁.txt"),
              "封禁,869999000011112,2027-01-01,spam\n封禁,1234567,2027-02-02,x\n");
}

TEST_F(GateTest, AnotherDevicesBanLeavesThisOneFreeToPlay) {
    Open("skirmish Open", "version=1.1", "封禁,869999000011112,2027-01-01,spam\n");
    ASSERT_TRUE(FramesUntil(PlayShown, 6.0f));
    ASSERT_TRUE(FramesUntil([] { return Session()->enabled(); }, 3.0f));
    EXPECT_EQ(online::GetIMEI::IMEIS.size(), 2u);
}

TEST_F(GateTest, PlayChecksTheIdentifierThenLoadsTheLobby) {
    // Set before Open, because the session takes the identifier from the device during start-up.
    device.id = "8612345678901";  // 13 characters: not a phone's identifier
    Open("skirmish Open", "version=1.1");
    ASSERT_TRUE(FramesUntil(PlayShown, 6.0f));
    online::Login::_this->Play();
    RealFrames(0.2f);
    EXPECT_TRUE(Shown("UI/noGETITME"));
    EXPECT_EQ(engine::ActiveScene().name(), "Start");
    // Puts a 15-character identifier in place of the one already read; changing the device now
    // would come too late. The Return key then leads into the lobby, where Play had only brought
    // up the notice.
    online::GetIMEI::ThisIMEI = "861234567890123";
    engine::input::Input::state().Push(
        engine::input::InputEvent::KeyEvent(engine::input::KeyCode::Return, true));
    RealFrames(0.1f);
    EXPECT_EQ(engine::ActiveScene().name(), "House");
    EXPECT_TRUE(Session() != nullptr);  // the session outlives the start-up scene
}

TEST_F(GateTest, NoIdentifierShowsItsNoticeAndKeepsTheSessionOff) {
    // The four letters as text, not a null pointer: this is how a device without an identifier
    // answers here.
    device.id = "NULL";
    Open("skirmish Open", "version=1.1");
    ASSERT_TRUE(FramesUntil([] { return Shown("UI/NoIMEI"); }, 5.0f));
    RealFrames(0.5f);
    EXPECT_FALSE(Session()->enabled());
}

TEST_F(GateTest, AHugeStateFileIsReadAsNothingAndTheLoadingTextTimesOut) {
    // 2 << 20 is 2,097,152, so the file is over 2 MiB. It begins with the words of an open
    // service, and the test shows that such a beginning does not count when the file is too large.
    Open("skirmish Open " + std::string(2 << 20, 'x'), "version=1.1");
    ASSERT_TRUE(FramesUntil([&] { return Logged("server file service state"); }, 6.0f));
    FastFrames(10.0f);
    EXPECT_EQ(TextAt("UI/ServerState"), "加载超时！\n请运行本程序拥有所有权限并检查你的网络\n");
    EXPECT_FALSE(PlayShown());
}

TEST_F(GateTest, AVersionFileThatIsNotUtf8IsShownWithReplacementCharacters) {
    // The byte FF cannot occur in UTF-8. It is turned into U+FFFD, the bytes EF BF BD, and since
    // "1.1" plus that character is not "1.1", the build is told that it is outdated.
    Open("skirmish Open", "version=1.1\xFF");
    ASSERT_TRUE(
        FramesUntil([] { return TextAt("UI/Version").find("最新版本：") != std::string::npos; }, 4.0f));
    EXPECT_EQ(TextAt("UI/Version"),
              "您的版本不是最新无法进入，当前版本：1.1   最新版本：version=1.1\xEF\xBF\xBD");
    EXPECT_TRUE(Logged("server file version: not UTF-8"));
}

TEST_F(GateTest, ADeadServerLeavesTheLoadingTextToTimeOut) {
    // Open is left out, so no server is started and the scene has nobody to ask.
    LoadStart();
    FastFrames(1.0f);
    ASSERT_TRUE(FramesUntil([&] { return Logged("server file service state"); }, 4.0f));
    FastFrames(9.5f);
    EXPECT_EQ(TextAt("UI/ServerState"), "加载超时！\n请运行本程序拥有所有权限并检查你的网络\n");
}

}  // namespace
}  // namespace onlinetest
