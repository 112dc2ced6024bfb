// The lobby scene: its screen files, the first visit, the integrity rules, and starting a match.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "frontend/house.h"
#include "frontend/house_itme.h"
#include "platform/device/device_bridge.h"
#include "save/number_text.h"
#include "settings/install/install.h"
#include "tests/frontend/screen_fixture.h"

namespace {

namespace rec = save::records;
using frontend::House;

// Loads the lobby scene against a prepared save, then uses its buttons, entries and methods and
// lets simulated time pass. Tests write the save before Load, because loading fills in defaults,
// migrates old records and starts the integrity checks. Those checks act with a delay, so tests
// step time with Frames and Seconds and look on both sides of the limit. Results are read from the
// store, the labels, the session and the quit request.
class HouseScene : public ScreenTest {
  protected:
    static House& Lobby() { return *House::_this.get(); }
    // Looks through the weapons first and the player models second, so a name found in both gives
    // the weapon. Null when neither list has it.
    static frontend::HouseItme* Entry(const std::string& name) {
        for (auto& e : Lobby().WeaponLength)
            if (e && e->name() == name) return e.get();
        for (auto& e : Lobby().PlayerLength)
            if (e && e->name() == name) return e.get();
        return nullptr;
    }
};

TEST_F(HouseScene, ScreenFilesLoadWithoutErrors) {
    for (const char* screen :
         {"HouseUI", "HouseItem", "ShopUI", "ShopItem", "ShopVVIPPicture", "GameEndUI", "AdvertPanel"}) {
        engine::LoadResult r = engine::Resources::InstantiateChecked(screen);
        EXPECT_TRUE(r.root) << screen;
        std::string errors;
        // The errors are joined into one text so that a failure lists all of them at once.
        for (const engine::LoadError& e : r.errors) errors += e.text() + "\n";
        // Checked besides the root, since a screen can load and still report errors.
        EXPECT_TRUE(r.errors.empty()) << screen << ":\n" << errors;
    }
}

TEST_F(HouseScene, BrokenScreenFileIsNamedWithObjectAndField) {
    // The untouched file must load without errors first; otherwise the single error expected below
    // could come from something else.
    engine::LoadResult r = engine::Resources::LoadPrefabFile(
        (engine::config::ContentDir() / "ui" / "HouseItem.json").string(), nullptr, nlohmann::json::object());
    EXPECT_TRUE(r.errors.empty());
    // This is a copy, so the loader's own JSON stays as it was.
    nlohmann::json broken = *engine::Resources::LoadJson("HouseItem");
    // A misspelt path, so the reference to a child object cannot be resolved.
    broken["components"][1]["WeaponHPUI"] = "./Durabilty";
    testing_support::TempDir temp;
    std::string path = (temp / "HouseItem.json").string();
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(path) << broken.dump();
    // The palette and the style files go beside the broken copy, so that the bad path stays the
    // one error.
    std::filesystem::copy(engine::config::ContentDir() / "ui" / "palette.json", temp / "palette.json");
    std::filesystem::copy(engine::config::ContentDir() / "ui" / "styles.json", temp / "styles.json");
    std::filesystem::copy(engine::config::ContentDir() / "ui" / "frontend_styles.json",
                          temp / "frontend_styles.json");
    r = engine::Resources::LoadPrefabFile(path, nullptr, nlohmann::json::object());
    // A fatal check, because the next one reads element 0.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].text().find(
                  "HouseItem: HouseItme.WeaponHPUI: no object at './Durabilty' below 'HouseItem'"),
              std::string::npos)
        << r.errors[0].text();
}

TEST_F(HouseScene, FirstVisitPreparesTheSaveAndShowsIt) {
    Load("House");
    // The stored amount is 6 below the one shown: 34994 reads as 35000 GP, and 14994 as 15000 RZ.
    EXPECT_EQ(Int("UserGP"), 34994);
    EXPECT_EQ(TextAt("HouseUI/TopBar/GPChip/Value"), "35000 GP");
    EXPECT_EQ(TextAt("HouseUI/TopBar/RZChip/Value"), "15000 RZ点");
    EXPECT_EQ(TextAt("HouseUI/TopBar/UserExp"), "等级：1");
    EXPECT_EQ(TextAt("HouseUI/RecordStrip/UserWinandLost"), "杀敌和死亡数：0/0         输赢：0/0");
    EXPECT_TRUE(Shown("HouseUI/NameDialog"));
    EXPECT_TRUE(Shown("HouseUI/UpdateGrant"));
    // The session's copy holds the stored RZ balance, not the one on the label.
    EXPECT_EQ(Session().r_Z, "14994");
    EXPECT_TRUE(Session().one);
    // Owned weapons show; the others hide.
    ASSERT_TRUE(Entry("M16"));
    EXPECT_TRUE(Entry("M16")->gameObject()->activeSelf());
    EXPECT_TRUE(Entry("M4A1-黑龙")->gameObject()->activeSelf());
    EXPECT_FALSE(Entry("AK47")->gameObject()->activeSelf());
    EXPECT_EQ(TextAt("HouseUI/BagPanel/MainSlot/Name"), "M16");
    // Any name that is not empty is taken for now.
    Lobby().SetName("");
    EXPECT_TRUE(Shown("HouseUI/NameDialog"));
    Lobby().SetName("新兵");
    EXPECT_FALSE(Shown("HouseUI/NameDialog"));
    EXPECT_EQ(save::PlayerPrefs_MD5::GetString("UserName"), "新兵");
    EXPECT_EQ(TextAt("HouseUI/TopBar/UserName"), "新兵");
}

TEST_F(HouseScene, EquippingAndTheBagButtons) {
    Grant("AK47", 40);
    Load("House");
    // Selecting a bag writes its number, and later equipping goes to that bag.
    Click("HouseUI/BagPanel/BagButtons/BAG 2 Button");
    EXPECT_EQ(Int("FrontBAG"), 2);
    Entry("AK47")->Click();
    EXPECT_EQ(Text("BAG_2_Main"), "AK47");
    EXPECT_EQ(TextAt("HouseUI/BagPanel/MainSlot/Name"), "AK47");
    // Bag 1 keeps its weapon, which shows that just the selected bag was written.
    EXPECT_EQ(Text("BAG_1_Main"), "M16");
    // Not owned: nothing happens.
    Entry("M60")->Click();
    EXPECT_EQ(Text("BAG_2_Main"), "AK47");
}

TEST_F(HouseScene, RepairAndDestroyFromTheEntry) {
    Grant("AK47", 40);
    engine::Prefs::SetInt("UserGP", 2000);
    Load("House");
    // The repair brings 40 up to 100 and costs 400 GP: 2000 - 400 = 1600, shown as 1606.
    Entry("AK47")->GPRepairWeapon();
    EXPECT_EQ(Int("AK47"), 100);
    EXPECT_EQ(Int("UserGP"), 1600);
    EXPECT_EQ(TextAt("HouseUI/MessagePanel/Box/Text"), "维修成功！");
    EXPECT_EQ(TextAt("HouseUI/TopBar/GPChip/Value"), "1606 GP");
    Entry("AK47")->DestroyWeapon();
    // The weapon and its companion have to go together; either one left alone would break the
    // pairing the integrity check looks at.
    EXPECT_FALSE(Has("AK47"));
    EXPECT_FALSE(rec::HasCompanion("AK47"));
    EXPECT_EQ(TextAt("HouseUI/MessagePanel/Box/Text"), "摧毁成功！");
}

TEST_F(HouseScene, BalanceChangedBehindTheLobbysBackClearsTheSaveAndQuits) {
    Load("House");
    // Some quiet frames first, to show that an unchanged balance does not trip the check.
    Frames(10);
    EXPECT_FALSE(Quitting());
    // Writes the balance directly, without the lobby taking part.
    save::weapongm::SetGold(99999);
    Frames(1);
    // The reaction has three steps: the mismatch is flagged on the next frame, the store is
    // cleared within a further 0.1 seconds, and the quit follows within two more seconds.
    EXPECT_TRUE(Lobby().isen);
    EXPECT_FALSE(StoreCleared());
    Seconds(0.1f);
    EXPECT_TRUE(StoreCleared());
    EXPECT_FALSE(Quitting());
    Seconds(2.0f);
    EXPECT_TRUE(Quitting());
}

TEST_F(HouseScene, LegitimateBalanceChangesPassTheCheck) {
    Load("House");
    Lobby().AddZZ();  // not this device: nothing
    // The advert is requested first, so that PlayGame has a reward to pay out.
    platform::Ads().Request(Lobby().md);
    Lobby().PlayGame();  // the advert reward sets the shadow copy
    Seconds(3.0f);
    EXPECT_FALSE(Lobby().isen);
    EXPECT_FALSE(StoreCleared());
    // Proves that the balance did change; without this the test would pass even if no reward
    // arrived.
    EXPECT_GT(save::weapongm::GetGold(), 14994);
}

TEST_F(HouseScene, MissingCompanionClearsTheSaveTenSecondsLater) {
    engine::Prefs::SetInt("AK47", 10);  // owned, but not granted by the game
    Load("House");
    // At 9.5 seconds the save is still whole; 1.6 more make 11.1, past the limit of ten.
    Seconds(9.5f);
    EXPECT_FALSE(StoreCleared());
    Seconds(1.6f);
    EXPECT_TRUE(StoreCleared());
    EXPECT_TRUE(Quitting());
}

TEST_F(HouseScene, LegacySaveToleratesAMissingCompanion) {
    // A plain UserExp record present before loading makes this a legacy save; it is the one
    // difference from the test above.
    engine::Prefs::SetInt("UserExp", 5);
    engine::Prefs::SetInt("AK47", 10);
    Load("House");
    EXPECT_TRUE(Session().isyaunban);
    // Longer than the ten seconds after which a missing companion would clear the save.
    Seconds(12.0f);
    EXPECT_FALSE(StoreCleared());
    EXPECT_FALSE(Quitting());
}

TEST_F(HouseScene, SaveOfAnOlderBuildOpensAndIsMigrated) {
    // Plain profile records only, items without companions, a bag naming a weapon long gone.
    engine::Prefs::SetString("UserName", "老兵");
    engine::Prefs::SetInt("UserExp", 20);
    engine::Prefs::SetInt("UserWin", 50);
    engine::Prefs::SetInt("UserGP", 800);
    engine::Prefs::SetInt("AK47", 30);
    engine::Prefs::SetString("BAG_1_Main", "M4A1-A");
    engine::Prefs::SetString("FrontPlayer", "刀锋");
    Load("House");
    // The wait covers the delayed check, since AK47 has no companion here either.
    Seconds(12.0f);
    EXPECT_FALSE(StoreCleared());
    EXPECT_FALSE(Quitting());
    // Name and level were stored as plain records and must now be readable through
    // PlayerPrefs_MD5.
    EXPECT_EQ(save::PlayerPrefs_MD5::GetString("UserName"), "老兵");
    EXPECT_EQ(save::PlayerPrefs_MD5::GetInt("UserExp"), 20);
    EXPECT_FALSE(Shown("HouseUI/NameDialog"));
    // The bag named a weapon the game no longer knows, so the slot falls back to the default.
    EXPECT_EQ(Text("BAG_1_Main"), "M16");
    // The save has no record for the selected model, so the selection goes back to the default
    // one.
    EXPECT_EQ(Text("FrontPlayer"), "新斯沃特");
    EXPECT_EQ(Int("AK47"), 30);
    EXPECT_EQ(TextAt("HouseUI/TopBar/UserExp"), "等级：20");
    EXPECT_EQ(TextAt("HouseUI/TopBar/GPChip/Value"), "806 GP");
}

TEST_F(HouseScene, ArenaRefusesEveryModeButTheKnifeFight) {
    Load("House");
    auto* caption = Lobby().MapDropdown.get();
    ASSERT_TRUE(caption);
    // Sets the caption directly, as the mode check reads the chosen map from this text.
    caption->text = "竞技场";
    Lobby().GameMode(0);
    Lobby().WaitPlayGame(0);
    // LevelAs stays false when the start is refused; it turns true once loading begins.
    EXPECT_FALSE(Lobby().LevelAs);
    Lobby().GameMode(4);
    Lobby().WaitPlayGame(0);
    EXPECT_FALSE(Lobby().LevelAs);
    Lobby().GameMode(2);
    Lobby().WaitPlayGame(0);
    EXPECT_TRUE(Lobby().LevelAs);
    EXPECT_TRUE(Shown("HouseUI/Loading"));
    EXPECT_TRUE(Shown("HouseUI/Loading/LoadingGR"));
}

TEST_F(HouseScene, StartingAMatchChargesWearOnceWhenTheBarIsFull) {
    // One use left, but placed in two bags: the two slots each charge one, and 1 - 2 = -1.
    Grant("AK47-茉莉", 1);
    Grant("AK47", 50);
    engine::Prefs::SetString("BAG_1_Main", "AK47-茉莉");
    engine::Prefs::SetString("BAG_2_Main", "AK47-茉莉");
    engine::Prefs::SetString("BAG_3_Main", "AK47");
    Load("House");
    Click("HouseUI/PlayButton");
    Click("HouseUI/SetUpPanel/Box/TeamRow/Choice1");
    EXPECT_EQ(Text("MyTeam"), "BL");
    Lobby().WaitPlayGame(0);
    EXPECT_TRUE(Shown("HouseUI/Loading/LoadingBL"));
    Seconds(0.5f);
    // Half a second in, the bar is not full and nothing has been charged yet.
    EXPECT_EQ(Int("AK47"), 50);
    Seconds(12.0f);
    // Loading is over by now, and twelve seconds of frames charged the wear a single time: AK47
    // went from 50 to 49.
    EXPECT_FALSE(Lobby().LevelAs);
    EXPECT_EQ(Int("AK47-茉莉"), -1);
    EXPECT_EQ(Int("AK47"), 49);
}

TEST_F(HouseScene, UsedUpWeaponFallsBackToTheDefaultAtTheNextVisit) {
    Grant("AK47-茉莉", 1);
    engine::Prefs::SetString("BAG_1_Main", "AK47-茉莉");
    Load("House");
    // Charges the wear directly, without starting a match. One bag slot takes 1 - 1 = 0, and the
    // record stays in the store.
    Lobby().HPreduce();
    EXPECT_EQ(Int("AK47-茉莉"), 0);
    // The second visit removes the used-up weapon with its companion and refills the slot.
    Load("House");
    Seconds(0.5f);
    EXPECT_FALSE(Has("AK47-茉莉"));
    EXPECT_FALSE(rec::HasCompanion("AK47-茉莉"));
    EXPECT_EQ(Text("BAG_1_Main"), "M16");
    // A weapon that wore out must not be taken for a forged one.
    EXPECT_FALSE(Quitting());
}

TEST_F(HouseScene, ButtonsWorkByMouseTouchAndKeyboardAt1280x720) {
    using engine::input::Input;
    using engine::input::InputEvent;
    // The 1920 x 1080 layout shrinks to two thirds: the 30 margin becomes 20, half the width 210 *
    // 2/3 = 140, and half the height 65 * 2/3 is about 43. The button's middle is therefore at
    // (1120, 63), counted from the bottom left.
    engine::ui::SetScreenSize(1280, 720);
    // With a name stored the name dialog stays closed and cannot cover the buttons.
    save::PlayerPrefs_MD5::SetString("UserName", "新兵");
    engine::Prefs::SetInt("V1.99.53", 1);
    Load("House");
    // The start button: bottom right, 420 x 130 at 30 from the edges on the 1920 x 1080 layout.
    const engine::Vector2 play{1280 - 20 - 140, 20 + 43};
    Input::state().Push(InputEvent::MouseMoveTo(play));
    // Press and release fall in separate frames, so the button sees first one and then the other.
    Input::state().Push(InputEvent::MouseButtonEvent(0, true));
    Frames(1);
    Input::state().Push(InputEvent::MouseButtonEvent(0, false));
    Frames(1);
    EXPECT_TRUE(Shown("HouseUI/SetUpPanel"));
    Input::state().Push(InputEvent::KeyEvent(engine::input::KeyCode::Escape, true));
    Frames(1);
    Input::state().Push(InputEvent::KeyEvent(engine::input::KeyCode::Escape, false));
    Frames(1);
    EXPECT_FALSE(Shown("HouseUI/SetUpPanel"));
    // The same point by touch, after Escape has closed the panel.
    Input::state().Push(InputEvent::Touch(engine::input::EventType::TouchDown, 0, play));
    Frames(1);
    Input::state().Push(InputEvent::TouchRelease(0));
    Frames(1);
    EXPECT_TRUE(Shown("HouseUI/SetUpPanel"));
    Input::state().Push(InputEvent::KeyEvent(engine::input::KeyCode::Escape, true));
    Frames(2);
    // Escape is released in the frame in which the 2 key goes down, so the bag key acts without
    // Escape held.
    Input::state().Push(InputEvent::KeyEvent(engine::input::KeyCode::Escape, false));
    Input::state().Push(InputEvent::KeyEvent(engine::input::KeyCode::Alpha2, true));
    Frames(2);
    EXPECT_EQ(Int("FrontBAG"), 2);
}

TEST_F(HouseScene, TheSponsorButtonOpensThePanelOnlyWhileTheServerAllowsIt) {
    settings::RegisterComponents();
    save::PlayerPrefs_MD5::SetString("UserName", "新兵");
    engine::Prefs::SetInt("V1.99.53", 1);
    Load("House");
    Click("HouseUI/TopBar/SponsorButton");
    Frames(1);
    EXPECT_FALSE(Shown("SponsorPanel")) << "switched off by the live-stream file";
    // Changed with the lobby already open, so the button has to read the flag at each click.
    Session().is是否能打开赞助 = true;
    Click("HouseUI/TopBar/SponsorButton");
    Frames(1);
    ASSERT_TRUE(Shown("SponsorPanel/Box/WXP"));
    // The two pictures exclude each other: choosing one hides the other.
    Click("SponsorPanel/Box/QQButton");
    EXPECT_TRUE(Shown("SponsorPanel/Box/QQP"));
    EXPECT_FALSE(Shown("SponsorPanel/Box/WXP"));
    Click("SponsorPanel/Box/CloseButton");
    EXPECT_FALSE(Shown("SponsorPanel"));
}

TEST_F(HouseScene, SetUpButtonsWriteTheRecordsAndMarkTheChoice) {
    Load("House");
    Click("HouseUI/PlayButton");
    Click("HouseUI/SetUpPanel/Box/ModeRow/Choice0");
    Click("HouseUI/SetUpPanel/Box/TargetRow/Choice3");
    Click("HouseUI/SetUpPanel/Box/GRNumberRow/Choice2");
    Click("HouseUI/SetUpPanel/Box/BLNumberRow/Choice2");
    Click("HouseUI/SetUpPanel/Box/BLDifficultyRow/Choice2");
    // The target and the difficulty are stored as the text of the choice, the two team sizes as
    // numbers.
    EXPECT_EQ(Text("GameTarget"), "5 分钟");
    EXPECT_EQ(Int("GRNumber"), 2);
    EXPECT_EQ(Int("BLNumber"), 2);
    EXPECT_EQ(Text("BLDifficulty"), "困难");
    auto* chosen = Find("HouseUI/SetUpPanel/Box/TargetRow/Choice3")->GetComponent<engine::ui::Button>();
    auto* other = Find("HouseUI/SetUpPanel/Box/TargetRow/Choice1")->GetComponent<engine::ui::Button>();
    // The chosen button is marked by no longer being clickable; the others in its row stay open.
    EXPECT_FALSE(chosen->interactable());
    EXPECT_TRUE(other->interactable());
}

}  // namespace
