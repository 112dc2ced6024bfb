// The auxiliary screens: live-stream switch and web view, sponsor panel, generic panels, the
// picture from the application's files, the timed scene change and the pointer handlers.
#include "platform/webview/browser.h"
#include "platform/webview/web_view.h"
#include "settings/screens/panels.h"
#include "settings/screens/pointer_handlers.h"
#include "settings/screens/sponsor.h"
#include "settings/screens/web_manager.h"
#include "tests/settings/settings_fixture.h"

namespace settingstest {
namespace {

class ScreensTest : public SettingsTest {
  protected:
    GameObject* Object(const char* name, Transform* parent = nullptr) {
        GameObject* go = engine::ActiveScene().CreateGameObject(name, parent);
        // The tests place and measure these objects as interface elements, so a rectangle is made
        // sure of at creation.
        engine::ui::RequireRect(go);
        return go;
    }
};

TEST_F(ScreensTest, LiveStreamFileShowsTheStreamAndClosesTheSponsorPanel) {
    GameObject* canvas = Object("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    GameObject* panel = Object("ZBPanel", canvas->transform());
    // Hidden at first, so that the check after Apply proves the file's switch opened it.
    panel->SetActive(false);
    GameObject* view = Object("View", panel->transform());
    auto* web = view->AddComponent<platform::WebView>();
    GameObject* shown = Object("Show", canvas->transform());
    // A position that differs from the view's own, to show that the view is moved onto this
    // rectangle.
    shown->GetComponent<engine::ui::RectTransform>()->set_anchoredPosition({40, 50});
    GameObject* sponsorPanel = Object("Sponsor", canvas->transform());
    auto* sponsor = sponsorPanel->AddComponent<settings::Sponsor>();
    sponsorPanel->SetActive(false);
    auto* live = Object("Live")->AddComponent<settings::WebManager>();
    live->uniWeb = web;
    live->ZBPanel = panel;
    live->showrect = shown->GetComponent<engine::ui::RectTransform>();

    // The text carries three settings on separate lines: stream on, its address, sponsor off. The
    // second Apply below leaves out the last line break and has an empty address, and both must be
    // accepted.
    live->Apply("直播 状态=开\n地址=http://live.example/room/7\n赞助=关\n");
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(web->shownAddress(), "http://live.example/room/7");
    EXPECT_EQ(view->GetComponent<engine::ui::RectTransform>()->anchoredPosition(), engine::Vector2(40, 50));
    engine::LogCapture log;
    sponsor->OpenSponsorUI();
    // The sponsor panel asks what the stream file said last: with the switch off, opening it
    // leaves the panel closed and logs why.
    EXPECT_FALSE(sponsorPanel->activeSelf());
    EXPECT_TRUE(log.Contains("赞助功能已关闭"));

    std::vector<std::string> opened;
    // Records the addresses instead of starting a browser. It refers to the local list, so it is
    // removed again before the checks.
    platform::SetBrowserOpener([&](const std::string& a) {
        opened.push_back(a);
        return true;
    });
    Transform* open = view->transform()->Find("Open");
    ASSERT_NE(open, nullptr) << "the desktop view carries an open button";
    open->gameObject()->GetComponent<engine::ui::Button>()->Press();
    live->OnFull();
    platform::SetBrowserOpener(nullptr);
    ASSERT_EQ(opened.size(), 2u);
    // The two ways out differ: the view's button opens the stream's address, while OnFull opens
    // the page set in the configuration.
    EXPECT_EQ(opened[0], "http://live.example/room/7");
    EXPECT_EQ(opened[1], engine::config::Current().GetString("live.page_address"));

    live->OnClose();
    EXPECT_FALSE(panel->activeSelf());
    live->Apply("直播 状态=关\n地址=\n赞助=开");
    sponsor->OpenSponsorUI();
    EXPECT_TRUE(sponsorPanel->activeSelf());
    EXPECT_EQ(settings::WebManager::ServerFileAddress("直播推荐.txt"),
              "http://127.0.0.1:8080/RZ服务器文件/直播推荐.txt");
}

TEST_F(ScreensTest, SponsorSwitchesItsTwoPictures) {
    GameObject* panel = Object("Sponsor");
    auto* sponsor = panel->AddComponent<settings::Sponsor>();
    sponsor->WXP = Object("WXP", panel->transform());
    sponsor->QQP = Object("QQP", panel->transform());
    // Opening one picture must hide the other, so both directions are tried in turn.
    sponsor->OPEN_QQP();
    EXPECT_TRUE(sponsor->QQP->activeSelf());
    EXPECT_FALSE(sponsor->WXP->activeSelf());
    sponsor->OPEN_WXP();
    EXPECT_TRUE(sponsor->WXP->activeSelf());
    EXPECT_FALSE(sponsor->QQP->activeSelf());
    // The component registers itself as the shared instance through which other code can reach it.
    EXPECT_EQ(settings::Sponsor::_this.get(), sponsor);
}

TEST_F(ScreensTest, PanelsWithoutATargetAndPicturesWithoutAFileChangeNothing) {
    auto* panel = Object("Buttons")->AddComponent<settings::ShowHidPanel>();
    // MainPanel is still null here, and both calls must simply do nothing.
    panel->Show();
    panel->Hid();
    panel->MainPanel = Object("Main");
    panel->Hid();
    EXPECT_FALSE(panel->MainPanel->activeSelf());

    GameObject* holder = Object("Picture");
    auto* image = holder->AddComponent<engine::ui::Image>();
    auto* missing = holder->AddComponent<settings::UserGameImage>();
    missing->Path = "no/such/picture.png";
    Frame();
    EXPECT_EQ(image->sprite, nullptr);
    // `Path` is what the scene sets and `path` is the full path made from it, which is filled in
    // even when the file is missing.
    EXPECT_TRUE(missing->path.ends_with("/no/such/picture.png"));

    engine::Image picture(4, 2, engine::Color::white());
    ASSERT_TRUE(picture.SavePNG((dir / "shot.png").string()));
    GameObject* second = Object("Picture2");
    auto* shown = second->AddComponent<engine::ui::Image>();
    // Starts disabled, so that the last check shows the component enabling the image once its
    // picture is loaded.
    shown->set_enabled(false);
    auto* found = second->AddComponent<settings::UserGameImage>();
    // Path is taken relative to the content folder, so the temporary file has to be expressed from
    // there.
    found->Path = std::filesystem::relative(dir / "shot.png", engine::config::ContentDir()).string();
    Frame();
    ASSERT_NE(shown->sprite, nullptr);
    EXPECT_EQ(shown->sprite->pixelWidth(), 4.0f);
    EXPECT_TRUE(shown->enabled());
}

TEST_F(ScreensTest, TimedSceneChangeAndPointerInside) {
    auto* change = Object("Change")->AddComponent<settings::ToScene>();
    change->time = 0.5f;
    change->sceneName = "Sort";
    const std::string before = engine::ActiveScene().name();
    // At 60 frames a second the 0.5 s are 30 frames: 20 must not be enough, and 40 must be.
    Frame(20);
    EXPECT_EQ(engine::ActiveScene().name(), before);
    Frame(20);
    EXPECT_EQ(engine::ActiveScene().name(), "Sort");

    auto* input = Object("Bag")->AddComponent<settings::ButtonInput>();
    // An event with default contents will do, since what is checked is just the entering and
    // leaving.
    engine::PointerEventData e;
    input->OnPointerEnter(e);
    EXPECT_TRUE(input->isEnter);
    input->OnPointerExit(e);
    EXPECT_FALSE(input->isEnter);
}

}  // namespace
}  // namespace settingstest
