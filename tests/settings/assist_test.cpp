// The debug and assist panel: the mark it leaves on the match, its switches and number fields,
// and the two other ways to reveal it (the pass field and the unlock dialog).
#include <chrono>

#include "engine/ui/input_field.h"
#include "settings/assist/etc_buttwnew.h"
#include "settings/assist/help_in_game.h"
#include "settings/assist/rewarded_video.h"
#include "tests/settings/settings_fixture.h"

namespace settingstest {
namespace {

using settings::HandStat;

// Closing both the panel and the help must not clear GameisFZ: the mark records that the panel was
// opened in this match, not that it is open now.
TEST_F(SettingsTest, OpeningThePanelMarksTheMatchEvenWhenClosedAtOnce) {
    LobbyDefaults();
    StartMatch();
    // The button starts hidden, as the pass-field test shows, so it is revealed by hand here.
    At("OP")->SetActive(true);
    engine::LogCapture log;
    Click("OP");
    EXPECT_TRUE(At("OP/Image")->activeSelf());
    EXPECT_TRUE(log.Contains("FZ"));
    EXPECT_TRUE(At("HelpInGame")->activeSelf());
    EXPECT_EQ(Widget<engine::ui::Text>("HelpInGame/HelpText")->text, settings::Option::kAssistHelp);
    Click("OP");
    Click("HelpInGame/CloseButton");
    EXPECT_FALSE(At("OP/Image")->activeSelf());
    EXPECT_FALSE(At("HelpInGame")->activeSelf());
    EXPECT_TRUE(online::Server::_this->GameisFZ) << "the mark stays";
}

TEST_F(SettingsTest, WallPassSwitchesTheWallBitOfBothMasks) {
    LobbyDefaults();
    StartMatch();
    OpenAssistPanel();
    auto* toggle = Widget<engine::ui::Toggle>("OP/Image/Toggle (1)");
    toggle->set_isOn(true);
    // The wall is bit 0x400. Clearing it takes the shot mask from 0x401 to 0x001, and switching
    // back must restore 0x401 and 0x1401 without touching the other bits.
    EXPECT_EQ(state.shotMask & 0x400, 0);
    EXPECT_EQ(state.aimMask & 0x400, 0);
    EXPECT_EQ(state.shotMask, 0x001) << "only the wall bit";
    toggle->set_isOn(false);
    EXPECT_EQ(state.shotMask, 0x401);
    EXPECT_EQ(state.aimMask, 0x1401);
}

TEST_F(SettingsTest, BotSwitchesReachEveryBotAndColourTheMarkers) {
    LobbyDefaults();
    StartMatch();
    engine::Scene& scene = engine::ActiveScene();
    GameObject* enemy = scene.CreateGameObject("Enemy");
    // The tags are what tell an enemy from a team mate; they decide the marker colour checked
    // below.
    enemy->set_tag("AIEnemy");
    GameObject* mate = scene.CreateGameObject("Mate");
    mate->set_tag("AITeam");
    for (GameObject* bot : {enemy, mate}) {
        GameObject* box = scene.CreateGameObject("EspBox", bot->transform());
        box->AddComponent<engine::render::SpriteRenderer>();
        // The markers start hidden, so finding one active at the end proves that the switch showed
        // it.
        box->SetActive(false);
    }
    Widget<engine::ui::Toggle>("OP/Image/Toggle (5)")->set_isOn(true);
    EXPECT_TRUE(state.stopped[enemy]);
    EXPECT_TRUE(state.stopped[mate]);
    Widget<engine::ui::Toggle>("OP/Image/Toggle (5)")->set_isOn(false);
    EXPECT_FALSE(state.stopped[enemy]);
    EXPECT_FALSE(state.stopped[mate]);
    Widget<engine::ui::Toggle>("OP/Image/Toggle")->set_isOn(true);
    EXPECT_TRUE(state.esp[enemy]);
    // The same switch also turns on a second camera object under the pivot.
    EXPECT_TRUE(state.pivot->Find("Camera/CameraTS")->gameObject()->activeSelf());
    auto colour = [](GameObject* bot) {
        return bot->transform()
            ->Find("EspBox")
            ->gameObject()
            ->GetComponent<engine::render::SpriteRenderer>()
            ->color;
    };
    // Red alone separates the two colours: yellow has it in full, green has none.
    EXPECT_GT(colour(enemy).r, 0.9f) << "yellow";
    EXPECT_LT(colour(mate).r, 0.1f) << "green";
    EXPECT_TRUE(enemy->transform()->Find("EspBox")->gameObject()->activeSelf());
}

TEST_F(SettingsTest, NumberFieldsWriteTheWeaponInHandAndIgnoreText) {
    LobbyDefaults();
    StartMatch();
    OpenAssistPanel();
    // Types into a field and then presses that field's own child button, as a player would to
    // confirm the value.
    auto type = [&](std::string_view field, const char* text) {
        Widget<engine::ui::InputField>(std::string("OP/Image/") + std::string(field))->set_text(text);
        Click(std::string("OP/Image/") + std::string(field) + "/Button");
    };
    // One field may feed two stats: this 250 must arrive in both MainDamage and KinfeDamage, and
    // the 60 below in both ammo stats.
    type("InputField (9)", "250");
    type("InputField", "60");
    type("InputField (8)", "2.5");
    type("InputField (2)", "schnell");
    type("InputField (1)", "1.5");
    EXPECT_EQ(state.stats[HandStat::MainDamage], 250);
    EXPECT_EQ(state.stats[HandStat::KinfeDamage], 250);
    EXPECT_EQ(state.stats[HandStat::MaimAmmo], 60);
    EXPECT_EQ(state.stats[HandStat::Hid_MaimAmmo], 60);
    EXPECT_EQ(state.stats[HandStat::Melee_Combo1_Speed], 2.5);
    EXPECT_EQ(state.stats[HandStat::Melee_Combo2_Speed], 2.5);
    // Asked with contains and not by index, because indexing a standard map would add the missing
    // key.
    EXPECT_FALSE(state.stats.contains(HandStat::ShotTime)) << "text changes nothing";
    EXPECT_FALSE(state.stats.contains(HandStat::MinorAmmo)) << "an integer field takes no fraction";
    // Width and height come from one text split at the x; the text without a height further down
    // must leave the width at 1280.
    type("InputField (10)", "1280x720");
    EXPECT_EQ(engine::Screen::width(), 1280);
    EXPECT_EQ(engine::Screen::height(), 720);
    type("InputField (10)", "1280x");
    EXPECT_EQ(engine::Screen::width(), 1280);
    // Endless grenades only with a grenade in hand.
    Click("OP/Image/Button_无限手雷");
    // The ammo still holds the 60 typed above, since the weapon in hand is not a grenade yet.
    EXPECT_NE(state.stats[HandStat::MaimAmmo], 9999);
    state.weaponType = settings::kGrenadeWeaponType;
    Click("OP/Image/Button_无限手雷");
    EXPECT_EQ(state.stats[HandStat::MaimAmmo], 9999);
    EXPECT_EQ(state.stats[HandStat::PrefireSpeed], 999);
}

TEST_F(SettingsTest, PassFieldShowsTheDebugButtonOnlyForThePass) {
    LobbyDefaults();
    StartMatch();
    auto* field = Widget<engine::ui::InputField>("EcsUI/辅助口令");
    field->set_text("rzop2016");
    Click("EcsUI/辅助确认");
    EXPECT_FALSE(At("OP")->activeSelf());
    // Read from the configuration, so the test keeps working when the pass is changed there, as
    // long as it differs from the wrong one tried first.
    field->set_text(engine::config::Current().GetString("debug.pass"));
    Click("EcsUI/辅助确认");
    EXPECT_TRUE(At("OP")->activeSelf());
}

// Checks the arguments of Show and counts the calls, but reports nothing back. The unlock in the
// test below therefore has to come from the time that passed on the wall clock.
class FakeVideo final : public settings::RewardedVideo {
  public:
    bool ready = true;
    int shown = 0;
    bool IsReady(const std::string&) override { return ready; }
    void Show(const std::string& unit, const std::string& reward, const std::string& user) override {
        EXPECT_EQ(unit, "200001");
        EXPECT_EQ(reward, "rewardid");
        EXPECT_EQ(user, "userId");
        ++shown;
    }
};

TEST_F(SettingsTest, UnlockDialogUnlocksOnlyAfterAWatchedVideo) {
    using std::chrono::seconds;
    // The minutes and seconds parts are judged separately. 65 s is 1 min 5 s and fails, while 125
    // s is 2 min 5 s and passes; the seconds part is 5 in both, so the minutes decide. 12 s passes
    // on its seconds part.
    EXPECT_FALSE(settings::ETCButtwnew::Watched(seconds(5)));
    EXPECT_TRUE(settings::ETCButtwnew::Watched(seconds(12)));
    EXPECT_FALSE(settings::ETCButtwnew::Watched(seconds(65))) << "seconds part 5, minutes part 1";
    EXPECT_TRUE(settings::ETCButtwnew::Watched(seconds(125)));

    LobbyDefaults();
    StartMatch();
    engine::LogCapture log;
    Click("ETCButtwnew/开启");
    EXPECT_TRUE(log.Contains("错误，请多次点击[开启]尝试")) << "no advert network on the desktop";

    FakeVideo video;
    settings::SetRewardedVideo(&video);
    auto start = std::chrono::system_clock::now();
    auto now = start;
    // The clock reads `now` by reference, so assigning to it below moves the time without waiting.
    settings::SetWallClock([&now] { return now; });
    Click("ETCButtwnew/开启");
    EXPECT_EQ(video.shown, 1);
    now = start + seconds(12);
    // At 60 frames a second this is a little over one second of game time, while the wall clock
    // has moved by 12.
    Frame(70);
    // Both hooks refer to locals of this test, so they are taken out before those go out of scope.
    settings::SetRewardedVideo(nullptr);
    settings::SetWallClock(nullptr);
    EXPECT_TRUE(At("OP")->activeSelf());
    EXPECT_FALSE(At("ETCButtwnew")->activeSelf());
    EXPECT_TRUE(log.Contains("开启成功"));
}

TEST_F(SettingsTest, UnlockDialogCountsDownAndClosesItself) {
    LobbyDefaults();
    StartMatch();
    // Sixty frames are one second, after which the button shows 9. Ten more seconds close the
    // dialog, and without a video the debug button stays hidden.
    Frame(60);
    EXPECT_EQ(Widget<engine::ui::Text>("ETCButtwnew/不用/Text")->text, "不用(9)");
    Frame(60 * 10);
    EXPECT_FALSE(At("ETCButtwnew")->activeSelf());
    EXPECT_FALSE(At("OP")->activeSelf());
}

}  // namespace
}  // namespace settingstest
