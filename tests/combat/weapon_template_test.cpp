// The weapon templates: every weapon's first- and third-person model, its record from the data,
// the arms, the anchors, the clips with their events, and the events reaching the record.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "combat/catalogue/weapon_data.h"
#include "combat/frame/weapon_item.h"
#include "engine/anim/animation.h"
#include "engine/anim/library.h"
#include "engine/audio/components.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "tests/combat/combat_fixture.h"

using combat::WeaponItme;
using combat::WeaponKind;
using engine::GameObject;
using engine::Vector3;
using engine::anim::Animation;

namespace {

// Shared helpers for the tests below: Make builds a weapon by template name, and HasEvent looks
// inside a clip without playing it.
class WeaponTemplateTest : public combat_test::CombatTest {
  protected:
    // A name that gives no object is reported with EXPECT, so the test carries on with a null
    // pointer. Tests that must not go on from there add their own ASSERT after the call.
    GameObject* Make(const std::string& name) {
        GameObject* go = engine::Instantiate(name);
        EXPECT_NE(go, nullptr) << name;
        return go;
    }
    // Gives false for a missing state and for a state without a clip as well as for a missing
    // event, so a failure does not tell which of the three it was. Only the function name is
    // compared, not the time or the argument. The animation itself must not be null.
    static bool HasEvent(const Animation* a, const std::string& state, const std::string& event) {
        const engine::anim::AnimationState* s = a->GetState(state);
        if (!s || !s->clip()) return false;
        for (const auto& e : s->clip()->events())
            if (e.functionName == event) return true;
        return false;
    }
};

const std::vector<std::string> kGunClips = {"Idle", "Run", "Select", "Reload", "Prefire", "Fire"};

// The clip set follows the firing routine, not the weapon's kind or name. The lists are exact,
// because the first test compares their size with the clip count: a clip added to a template has
// to be added here too.
std::vector<std::string> ClipsOf(const combat::CatalogueEntry& e) {
    switch (e.routine) {
        // The shotgun's reload is split over three clips, where the default routine has a single
        // Reload.
        case combat::FiringRoutine::XM1014:
            return {"Idle", "Run", "Select", "Reload", "Reload_1", "Reload_2", "Prefire", "Fire"};
        case combat::FiringRoutine::KNIFE:
            return {"Idle", "Run", "Select", "Bigshot", "Combo_1", "Combo_2"};
        case combat::FiringRoutine::Grenade:
            return {"Idle", "Run", "Select", "Prefire", "Fire"};
        default:
            return kGunClips;
    }
}

}  // namespace

// Walks the whole catalogue and holds each first-person model against the weapon's data record. An
// ASSERT that fails ends the test at that weapon, so later entries go unchecked in that run;
// SCOPED_TRACE puts the weapon's name in the message.
TEST_F(WeaponTemplateTest, EveryWeaponHasBothModelsWithItsRecordArmsAnchorAndClips) {
    for (const combat::CatalogueEntry& e : combat::WeaponCatalogue()) {
        const std::string name(e.name);
        SCOPED_TRACE(name);
        const combat::WeaponData* data = combat::GameWeapons().Find(name);
        ASSERT_NE(data, nullptr);
        GameObject* fp = Make(name);
        GameObject* tp = Make(name + "_3P");
        ASSERT_TRUE(fp && tp);

        auto* item = fp->GetComponent<WeaponItme>();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->MainDamage, data->Int("MainDamage"));
        EXPECT_FLOAT_EQ(item->ShotTime, data->Float("ShotTime"));
        EXPECT_EQ(item->WeaponFov, data->Int("WeaponFov"));
        // The Hid_ fields hold the load the weapon was made with, the one AddAmmo refills from, so
        // they are compared with the data here.
        EXPECT_EQ(item->Hid_MaimAmmo, data->Int("MaimAmmo"));
        EXPECT_EQ(item->Hid_MinorAmmo, data->Int("MinorAmmo"));
        EXPECT_EQ(item->isAWM, e.routine == combat::FiringRoutine::AWM);
        // The order has to match WeaponItme::kArmNames, since both are read with the same index
        // below.
        const GameObject* arms[4] = {item->WomanBL.get(), item->WomanGR.get(), item->ManBL.get(),
                                     item->ManGR.get()};
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(arms[i], nullptr) << i;
            EXPECT_EQ(arms[i]->name(), WeaponItme::kArmNames[i]);
            EXPECT_EQ(arms[i]->transform()->parent(), fp->transform());
        }
        EXPECT_TRUE(item->SelectAnimationUI && item->SelectDownUI && item->SelectUpUI && item->BAGWeaponUI);
        // Both sides are booleans, so this fails in two ways: a clip named in the data but not
        // loaded, and a clip present that the data does not name.
        EXPECT_EQ(item->SelectClip != nullptr, !data->String("SelectClip").empty());
        EXPECT_EQ(item->ShotClip != nullptr, !data->String("ShotClip").empty());
        ASSERT_NE(item->GunFireTransfrom.get(), nullptr);
        EXPECT_EQ(item->GunFireTransfrom->gameObject()->name(), "GunFire");
        // Melee weapons have no P_Model. For the other kinds it is named after the weapon, so AK47
        // must have AK47_P.
        if (e.kind == WeaponKind::Melee) {
            EXPECT_EQ(item->P_Model.get(), nullptr);
        } else {
            ASSERT_NE(item->P_Model.get(), nullptr);
            EXPECT_EQ(item->P_Model->name(), name + "_P");
        }
        auto* anim = fp->GetComponent<Animation>();
        ASSERT_NE(anim, nullptr);
        const std::vector<std::string> clips = ClipsOf(e);
        // The count and the look-ups together make the set exact. A shotgun with a ninth clip
        // would pass all eight look-ups and fail only here.
        EXPECT_EQ(anim->GetClipCount(), static_cast<int>(clips.size()));
        for (const std::string& clip : clips) EXPECT_NE(anim->GetState(clip), nullptr) << clip;
        // No Play call comes before this: making the object is enough to start the draw.
        EXPECT_TRUE(anim->IsPlaying("Select")) << "showing a weapon draws it";
        for (engine::Transform* child : fp->transform()->children())
            EXPECT_EQ(child->gameObject()->layer(), 8);

        // Only main and minor weapons have a muzzle anchor on the third-person model; for other
        // kinds the anchor must be absent, not just unused.
        const bool gun = e.kind == WeaponKind::Main || e.kind == WeaponKind::Minor;
        EXPECT_EQ(tp->transform()->Find("3PGunFire") != nullptr, gun);
        // The record lives on the first-person model alone.
        EXPECT_EQ(tp->GetComponent<WeaponItme>(), nullptr);
        engine::Destroy(fp);
        engine::Destroy(tp);
        Frames(1);
    }
}

// Checks that the listed events are present in each clip. Extra events in a clip do not fail the
// test, and neither do their times.
TEST_F(WeaponTemplateTest, ClipsCarryTheEventsTheRoutinesWaitFor) {
    struct Case {
        const char* weapon;
        const char* clip;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"AK47", "Select", {"Select"}},
        {"AK47", "Reload", {"Reload_1", "Reload_2", "Reload_3", "ReloadFinish"}},
        {"AWM", "Reload", {"ReloadFinish"}},
        {"Glock18", "Reload", {"ReloadFinish"}},
        {"XM1014", "Reload", {"XM1014_StartTOIn"}},
        {"XM1014", "Reload_1", {"Reload_1", "ReloadFinish", "XM1014_StartTOIn"}},
        {"XM1014", "Reload_2", {"Reload_2"}},
        {"KNIFE", "Combo_1", {"Kinfe_Attack_Sound", "MeleeAttackStay", "Combo_1ToCombo_2"}},
        {"KNIFE", "Combo_2", {"Kinfe_Attack_Sound", "MeleeAttackStay", "Combo_2_End"}},
        {"军用铁锹", "Bigshot", {"MeleeAttackStay", "Special_0"}},
        {"Grenade", "Prefire", {"is_To_Grenade_Fire"}},
        {"闪光弹", "Fire", {"ShotGrenade", "is_To_Grenade_Fire_End", "Special_0"}},
    };
    for (const Case& c : cases) {
        GameObject* go = Make(c.weapon);
        const auto* anim = go->GetComponent<Animation>();
        for (const std::string& event : c.events)
            EXPECT_TRUE(HasEvent(anim, c.clip, event)) << c.weapon << " " << c.clip << " " << event;
    }
}

// Each block plays a clip, steps past its events and reads what they changed on WeaponItme. This
// covers the way from an event's name in the clip to the method of the record, which the table
// above does not.
TEST_F(WeaponTemplateTest, ClipEventsReachTheRecordByName) {
    GameObject* rifle = Make("M4A1");
    auto* sound = rifle->AddComponent<engine::audio::AudioSource>();
    auto* item = rifle->GetComponent<WeaponItme>();
    // The source has to be on the record before the reload plays, because the reload events put
    // their sounds into it.
    item->WeaponSound = sound;
    auto* anim = rifle->GetComponent<Animation>();
    anim->Play("Reload");
    // Dividing by ReloadSpeed turns clip time into real time: a 2 s clip at speed 2 is over after
    // 1 s. The extra 0.1 s makes sure the events near the end have fired.
    Step(anim->GetState("Reload")->length() / item->ReloadSpeed + 0.1f);
    EXPECT_TRUE(item->isReloadFinish);
    EXPECT_EQ(sound->clip(), item->Reload_3_Clip) << "the last reload sound replaces the others";
    // Without this check the comparison above would also hold for two null pointers.
    ASSERT_NE(item->Reload_3_Clip, nullptr);

    GameObject* shotgun = Make("XM1014");
    auto* shell = shotgun->GetComponent<WeaponItme>();
    // Reload_1 carries both ReloadFinish and XM1014_StartTOIn, so one clip has to set both flags.
    shotgun->GetComponent<Animation>()->Play("Reload_1");
    Step(0.6f);
    EXPECT_TRUE(shell->isReloadFinish);
    EXPECT_TRUE(shell->XM1014_ReloadFinish_ToIn);

    GameObject* knife = Make("KNIFE");
    auto* blade = knife->GetComponent<WeaponItme>();
    auto* swing = knife->GetComponent<Animation>();
    // The counter rests at its ceiling until a swing connects; MeleeAttackStay then starts the
    // count again from the bottom.
    EXPECT_EQ(blade->MeleeAttackTime, WeaponItme::kMeleeAttackTimeCeiling);
    swing->Play("Combo_1");
    Step(0.2f);
    // The value counts frames since MeleeAttackStay, so a small number here means that the event
    // fell just before the end of the 0.2 s step.
    EXPECT_LE(blade->MeleeAttackTime, 2) << "the blade connected a frame or two ago";
    Step(0.3f);
    // Half a second into Combo_1 its last event has opened the way to the second swing.
    // Combo_2_End closes it again below.
    EXPECT_TRUE(blade->isToCombo_2);
    swing->Play("Combo_2");
    Step(0.6f);
    EXPECT_FALSE(blade->isToCombo_2);

    GameObject* grenade = Make("Grenade");
    auto* g = grenade->GetComponent<WeaponItme>();
    auto* throwing = grenade->GetComponent<Animation>();
    throwing->Play("Prefire");
    Step(0.5f);
    EXPECT_TRUE(g->isToGrenadeFire);
    // Fire carries the opposite event to Prefire: ShotGrenade raises one flag while
    // is_To_Grenade_Fire_End takes back the one Prefire raised.
    throwing->Play("Fire");
    Step(0.5f);
    EXPECT_TRUE(g->isShotGrenade);
    EXPECT_FALSE(g->isToGrenadeFire);
}

TEST_F(WeaponTemplateTest, FireClipKicksTheWeaponAndReturnsItToRest) {
    GameObject* rifle = Make("AK47");
    Step(1.0f);  // the draw is over
    // The rest pose is read after the draw, so that the kick and the return are measured against a
    // settled weapon.
    const engine::Vector3 rest = rifle->transform()->localPosition();
    const engine::Quaternion restRotation = rifle->transform()->localRotation();
    auto* anim = rifle->GetComponent<Animation>();
    anim->Play("Fire");
    Step(0.03f);
    EXPECT_LT(rifle->transform()->localPosition().z, rest.z - 0.005f) << "kicked back";
    EXPECT_GT(engine::Quaternion::Angle(rifle->transform()->localRotation(), restRotation), 1.0f)
        << "muzzle up";
    Step(0.2f);
    // By now 0.23 s have passed since Play, and the position must be back within a tenth of a
    // millimetre.
    EXPECT_NEAR(engine::Vector3::Distance(rifle->transform()->localPosition(), rest), 0.0f, 1e-4f);
}

TEST_F(WeaponTemplateTest, OnlyThePremiumScopesHidePartsWhenScoped) {
    for (const char* name : {"AWM-天龙", "M82A1-毁灭", "王者之怒", "AWM", "王者之力"}) {
        auto* item = Make(name)->GetComponent<WeaponItme>();
        // The list mixes both sorts: the two plain weapons named here must have no parts to hide,
        // the other three exactly one.
        const bool premium = std::string(name) != "AWM" && std::string(name) != "王者之力";
        ASSERT_EQ(item->VVIPHids.size(), premium ? 1u : 0u) << name;
        if (!premium) continue;
        GameObject* parts = item->VVIPHids[0].get();
        ASSERT_NE(parts, nullptr);
        // The argument is the visibility wanted, not whether to hide: false switches the parts off
        // and true brings them back.
        item->VVIPAWMhid(false);
        EXPECT_FALSE(parts->activeSelf()) << name;
        item->VVIPAWMhid(true);
        EXPECT_TRUE(parts->activeSelf()) << name;
    }
}

TEST_F(WeaponTemplateTest, RecordCountsMeleeFramesAndRefillsFromTheLoadItWasMadeWith) {
    auto* item = Make("AK47")->GetComponent<WeaponItme>();
    const int magazine = item->Hid_MaimAmmo;
    item->MeleeAttackStay();
    // One frame after the event the counter reads 1, so the event sets it to 0 and each frame adds
    // one.
    Frames(1);
    EXPECT_EQ(item->MeleeAttackTime, 1);
    Frames(300);
    // Without a cap the count would be 1 + 300 = 301 by now. Stopping at the ceiling keeps it from
    // growing for as long as the weapon exists.
    EXPECT_EQ(item->MeleeAttackTime, WeaponItme::kMeleeAttackTimeCeiling);
    item->MaimAmmo = 3;
    item->MinorAmmo = 0;
    // Fills the magazine and the reserve together: 3 and 0 go back to the two Hid_ values.
    item->AddAmmo();
    EXPECT_EQ(item->MaimAmmo, magazine);
    EXPECT_EQ(item->MinorAmmo, item->Hid_MinorAmmo);
    // Guards the line above, which would also pass with both values at 0.
    EXPECT_GT(item->MinorAmmo, 0);
}

TEST_F(WeaponTemplateTest, NameOutsideTheCatalogueStillGetsAModelOfItsShape) {
    GameObject* go = combat::BuildWeaponModel(scene(), nullptr, "AWM-测试", false);
    ASSERT_NE(go, nullptr);
    auto* item = go->GetComponent<WeaponItme>();
    ASSERT_NE(item, nullptr);
    // There is no data record for this name, so the ammunition comes from DefaultWeapon.
    EXPECT_EQ(item->MaimAmmo, combat::DefaultWeapon::kMaimAmmo);
    EXPECT_NE(go->GetComponent<Animation>()->GetState("Prefire"), nullptr);
    EXPECT_EQ(combat::PrefabOf("AWM-测试"), "Sniper");
}

TEST_F(WeaponTemplateTest, TemplateListPairsEachWeaponWithItsThirdPersonModel) {
    const std::vector<std::string> names = combat::WeaponTemplateNames();
    // Each catalogue entry gives two names and the fallback one more, so ten weapons would make
    // 21. With the fallback at 0, the first entry sits at 1 and its third-person model at 2.
    ASSERT_EQ(names.size(), 2 * combat::kCatalogueSize + 1);
    EXPECT_EQ(names[0], "M16") << "the fallback, which a look-up never finds";
    EXPECT_EQ(names[1], "黄金M4A1");
    EXPECT_EQ(names[2], "黄金M4A1_3P");
    for (const std::string& n : names) EXPECT_TRUE(engine::Resources::Exists(n)) << n;
}

// Uses no fixture, so it sets up the shared animation library by itself and puts it back at the
// end. It catches a state name in the weapon data that the soldier's controller does not have.
TEST(WeaponData, UpperBodyStatesOfEveryWeaponExistOnTheSoldiersUpperBodyLayer) {
    auto& library = engine::anim::AnimationLibrary::Get();
    library.Clear();
    library.set_autoLoadContent(false);
    const auto loaded = library.LoadFile(engine::Engine::ContentDir() + "/anim/soldier.json");
    ASSERT_TRUE(loaded.ok());
    const auto controller = library.FindController("Soldier");
    ASSERT_NE(controller, nullptr);
    const int upper = controller->FindLayer("UpperBody");
    // The result is used as an index into layers below, so a missing layer has to stop the test
    // here.
    ASSERT_GE(upper, 0);
    for (const combat::WeaponData& w : combat::GameWeapons().weapons())
        for (const char* field : {"Weapon3PUpAnimation_Idle", "Weapon3PUpAnimation_Shot",
                                  "Weapon3PUpAnimation_Reload", "Weapon3PUpAnimation_Attack_Kinfe"}) {
            const std::string state = w.String(field);
            if (state.empty()) continue;  // a state no routine of this kind plays
            EXPECT_GE(controller->layers[upper].FindState(state), 0)
                << w.name << " " << field << " " << state;
        }
    // The library is shared by the whole process, so later tests would otherwise run with this
    // content and with automatic loading switched off.
    library.Clear();
    library.set_autoLoadContent(true);
}

TEST_F(WeaponTemplateTest, FirstPersonModelsSitLowOnTheHandSideWithTheMuzzleAheadInView) {
    // The weapon holder as the frame places it for either hand, the eye 1.6 m up looking along +Z.
    struct Hand {
        Vector3 position, scale;
        // Multiplying x by this lets one pair of bounds serve both hands: a grip at x -0.1 with
        // side -1 gives 0.1, inside 0.05 to 0.25.
        float side;  // +1: the model sits right of the view
    };
    // The first hand has a negative x scale, which mirrors the model, so the same model can sit on
    // either side of the view.
    const Hand hands[] = {{{-0.058f, 0.869f, 0.55f}, {-2.458763f, 2.458765f, 2.458765f}, 1.0f},
                          {{0.064f, 0.869f, 0.55f}, {2.458763f, 2.458765f, 2.458765f}, -1.0f}};
    const Vector3 eye{0, 1.6f, 0};
    for (const Hand& hand : hands) {
        GameObject* holder = scene().CreateGameObject("1PWeapon");
        holder->transform()->set_localPosition(hand.position);
        holder->transform()->set_localScale(hand.scale);
        for (const char* weapon : {"M16", "AWM", "XM1014", "沙漠之鹰", "KNIFE", "Grenade"}) {
            SCOPED_TRACE(weapon);
            // The holder scales y by 2.458765, so the model needs a scale of its own of about
            // 0.407 to come out at 1.0 in the last check.
            GameObject* model = engine::Instantiate(weapon, holder->transform());
            // The eye looks straight along +Z without any turn, so subtracting its position is
            // enough to get coordinates relative to the view.
            const Vector3 grip = model->transform()->position() - eye;
            const Vector3 muzzle = model->GetComponent<WeaponItme>()->GunFireTransfrom->position() - eye;
            EXPECT_GT(grip.x * hand.side, 0.05f);
            EXPECT_LT(grip.x * hand.side, 0.25f);
            EXPECT_LT(grip.y, -0.1f);
            EXPECT_GT(grip.z, 0.2f);
            EXPECT_GE(muzzle.z, grip.z);  // a grenade has its anchor in the hand
            // Within a 60° view: the anchor is less than 30° off the view's axis up or down.
            EXPECT_LT(std::abs(std::atan2(muzzle.y, muzzle.z)) * 57.3f, 30.0f);
            EXPECT_LT(std::abs(muzzle.x), 0.3f);
            // The model is about life size whatever the holder's scale.
            EXPECT_NEAR(model->transform()->lossyScale().y, 1.0f, 0.01f);
        }
    }
}

// Runs against a private copy of the content in which the rifle family's prefab is cut short, and
// expects a log entry and a usable model instead of a failed build.
TEST_F(WeaponTemplateTest, BrokenFamilyPrefabIsReportedAndTheModelKeepsItsRecord) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const fs::path content =
        fs::temp_directory_path() / ("skirmish-broken-prefab-" + std::to_string(::getpid()));
    fs::remove_all(content);
    fs::create_directories(content / "weapons" / "prefabs");
    const fs::path shipped = engine::Engine::ContentDir();
    // Only plain files directly in weapons are copied. The prefabs folder is skipped, so the
    // broken file written next is the only prefab there.
    for (const auto& f : fs::directory_iterator(shipped / "weapons"))
        if (f.is_regular_file()) fs::copy_file(f.path(), content / "weapons" / f.path().filename());
    // The stream is a temporary, so it is closed at the end of this statement and the text is on
    // disk before anything loads it. The JSON breaks off after a key and cannot be parsed.
    std::ofstream(content / "weapons" / "prefabs" / "Rifle.json") << "{ \"firstPerson\": ";
    engine::Engine::SetContentDir(content.string());
    // Comes after the switch of folder, so that data loaded from here on comes from the copy.
    combat::ForgetGameWeapons();
    {
        engine::LogCapture log;
        GameObject* ak = Make("AK47");
        EXPECT_TRUE(log.Contains("Rifle.json is not a weapon prefab")) << log.Text();
        ASSERT_NE(ak, nullptr);
        auto* item = ak->GetComponent<WeaponItme>();
        ASSERT_NE(item, nullptr);
        // The damage still comes from the weapon data, which was copied intact; only the prefab is
        // broken.
        EXPECT_EQ(item->MainDamage, combat::GameWeapons().Find("AK47")->Int("MainDamage"));
        EXPECT_NE(Make("AK47_3P"), nullptr);
    }
    // The content folder and the weapon data are global, so both are put back before the copy is
    // deleted; later tests must not be left pointing at a removed folder.
    engine::Engine::SetContentDir("");
    combat::ForgetGameWeapons();
    fs::remove_all(content);
}
