// Bots in a running match: firing with and without a clear line, the held periods, weapon
// switches by mode, pausing, the 简单 view's jitter, giving a lost enemy up, and the faults of a
// map or a team that is not complete.
#include <cmath>
#include <set>

#include "combat/frame/weapon_frame.h"
#include "engine/core/log.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/prefs/prefs.h"
#include "match/player/noticing.h"
#include "save/playerprefs_md5.h"
#include "tests/match/runtime/match_fixture.h"

namespace matchtest {
namespace {

using engine::Vector3;
using match::PlayerMove;

// A trigger sphere left to the physics world, next to the roster's answer for the same sphere:
// each step the hit boxes the physics world reported are compared with those the roster gave for
// the colliders' poses of that step.
class NoticingProbe final : public engine::ComponentT<NoticingProbe> {
  public:
    engine::Handle<engine::SphereCollider> sphere;
    match::NoticingRoster roster;
    // Handed back to the roster at each query, so it must live as long as the probe and not be
    // made anew in every step.
    match::NoticingRoster::Memory memory;
    std::vector<engine::Collider*> fromPhysics, fromRoster;
    // Only steps with a contact on at least one side are counted; contacts sums what physics
    // reported, and the tests use both to show that the comparison had something to compare.
    int steps = 0, contacts = 0, mismatches = 0;

    // Physics reports its contacts after this call, so the two lists of a step are complete only
    // at the start of the next one. The comparison therefore comes first, then both lists are
    // emptied, and then the roster is asked about the poses that the coming physics step will see.
    void FixedUpdate() override {
        if (!fromRoster.empty() || !fromPhysics.empty()) {
            ++steps;
            contacts += static_cast<int>(fromPhysics.size());
            // Vector equality also compares the order, so the same boxes in another sequence count
            // as a mismatch.
            if (fromPhysics != fromRoster) ++mismatches;
        }
        fromPhysics.clear();
        fromRoster.clear();
        roster.ForEachStay(match::NoticingRoster::WorldSphere(*sphere), memory,
                           [this](engine::Collider* box) { fromRoster.push_back(box); });
    }
    // The filter keeps walls and other colliders out, since the roster knows only hit boxes.
    void OnTriggerStay(engine::Collider* other) override {
        if (other->gameObject()->CompareTag("HitBox")) fromPhysics.push_back(other);
    }
};

class BotTest : public MatchTest {
  protected:
    // Lets one test play several matches. The stored prefs and Key are emptied before Init runs,
    // so that each case starts from the same settings and nothing from the case before carries
    // over.
    void Restart() {
        TearDown();
        SetUp();
        engine::Prefs::DeleteAll();
        save::PlayerPrefs_MD5::Key.clear();
        save::PlayerPrefs_MD5::Init();
    }
    // Gives the first bot of the team, or null if the team has none, so callers must check the
    // result.
    static PlayerMove* BotOf(PlayerMove::Playercamp team) {
        for (PlayerMove* bot : Bots())
            if (bot->PlayerCamp == team) return bot;
        return nullptr;
    }
    // Released for good: never held again.
    static void Release(PlayerMove* bot) {
        // A new hold starts once per period, so a period of a million seconds puts the next one
        // out of reach, and a wait of zero ends the one that may be running.
        bot->BotMoveWaitTimeINT = 1e6f;
        bot->BotWaitTime = 0.0f;
    }
    // The weapon in hand no longer moves the bot (its agent speed is the weapon's move speed).
    static void Root(PlayerMove* bot) {
        // Goes through all weapon kinds and not just the one in hand, because a later switch would
        // otherwise bring the speed back. Kinds without a model are skipped.
        for (std::uint8_t kind = combat::WeaponFrame::kMain; kind <= combat::WeaponFrame::kGrenade; ++kind)
            if (auto* model = bot->WeaponFrameOf()->ModelOf(kind))
                model->GetComponent<combat::WeaponItme>()->MoveSpeed = 0.0f;
    }
    // A GR hunter and a BL bot that never moves, six metres apart either side of x = 0.
    void HunterAndPrey(const char* difficulty, bool wall) {
        // The empty difficulty is what keeps the BL bot still; the GR bot gets the difficulty
        // under test.
        StartMatch({.gr = 1, .bl = 1, .grDifficulty = difficulty, .blDifficulty = "", .wall = wall});
        // The bots are looked up, released and placed only after the match has run a frame.
        Frames(1);
        hunter = BotOf(PlayerMove::Playercamp::GR);
        prey = BotOf(PlayerMove::Playercamp::BL);
        ASSERT_TRUE(hunter && prey);
        Release(hunter);
        Place(hunter, {3, 0, 0});
        Place(prey, {-3, 0, 0});
    }
    // Both are set by HunterAndPrey and belong to the match it started, so they must be fetched
    // again after a Restart.
    PlayerMove* hunter = nullptr;
    PlayerMove* prey = nullptr;
};

TEST_F(BotTest, AHardBotFiresThroughAWallWhereAMediumOneNeedsAClearLine) {
    struct Case {
        const char* difficulty;
        bool wall;
        bool fires;
    };
    // Medium appears with and without the wall, so its silence behind the wall cannot be put down
    // to a bot that does not fire at all.
    for (Case c : {Case{"困难", true, true}, Case{"中等", true, false}, Case{"中等", false, true}}) {
        SCOPED_TRACE(std::string(c.difficulty) + (c.wall ? " behind a wall" : " in the open"));
        Restart();
        HunterAndPrey(c.difficulty, c.wall);
        bool fired = false;
        for (int i = 0; i < 100; ++i) {
            Frames(1);
            // Kept once true, since the trigger may be released again before the last frame.
            fired = fired || hunter->WeaponFrameOf()->isShot;
        }
        EXPECT_EQ(fired, c.fires);
        // The target is found even behind the wall. This shows that the medium bot has noticed its
        // enemy and holds its fire for want of a clear line, not for want of a target.
        EXPECT_EQ(hunter->TargetEnemyHP.get(), prey);
        EXPECT_TRUE(hunter->TargetIsEnemy());
        EXPECT_EQ(hunter->TargetName(), prey->gameObject()->name());
    }
}

TEST_F(BotTest, TheNoticingRosterFindsTheHitBoxesThePhysicsWorldWouldInItsOrder) {
    StartMatch({.gr = 3, .bl = 3});
    Frames(300);  // the bots have spread out
    std::vector<engine::Transform*> roots;
    // Every soldier goes in, the user and the carrier included, because physics reports their hit
    // boxes as well.
    for (PlayerMove* s : Game()->Soldiers()) roots.push_back(s->transform());
    PlayerMove* carrier = Bots().at(0);
    // A child of a moving bot, so the sphere travels through the match and boxes keep entering and
    // leaving it.
    engine::GameObject* probe = engine::ActiveScene().CreateGameObject("Probe", carrier->transform());
    probe->transform()->set_localPosition({0, 0, 0});
    auto* recorder = probe->AddComponent<NoticingProbe>();
    probe->AddComponent<engine::CharacterController>()->set_radius(0.1f);
    recorder->sphere = probe->AddComponent<engine::SphereCollider>();
    recorder->sphere->set_isTrigger(true);
    recorder->sphere->set_radius(10.0f);
    recorder->sphere->set_center({0, 1, 0});
    recorder->roster.Rebuild(roots);
    Frames(500);
    // This check and the next keep the last one honest: zero mismatches would mean nothing if no
    // boxes had been met. The carrier's own two boxes are touched in each step, so more than two a
    // step proves that other soldiers came into range.
    EXPECT_GT(recorder->steps, 100);
    EXPECT_GT(recorder->contacts, 2 * recorder->steps) << "more than the carrier's own boxes";
    EXPECT_EQ(recorder->mismatches, 0);
}

// The roster keeps a capsule's world segment between tests; moving or widening the box must show.
TEST_F(BotTest, TheNoticingRosterSeesAHitBoxMovedOrWidenedSinceItsLastTest) {
    StartMatch({.gr = 1});
    engine::GameObject* root = engine::ActiveScene().CreateGameObject("Target");
    engine::GameObject* box = engine::ActiveScene().CreateGameObject("Box", root->transform());
    box->set_tag("HitBox");
    auto* capsule = box->AddComponent<engine::CapsuleCollider>();
    capsule->set_radius(0.5f);
    capsule->set_height(2.0f);
    capsule->set_center({0, 1, 0});
    match::NoticingRoster roster;
    // The roster holds this one root only, so the soldiers of the running match cannot add to the
    // counts.
    roster.Rebuild({root->transform()});
    // The sphere's centre is 3 from the capsule's axis. With radii 2 and 0.5 they reach 2.5
    // together, so half a unit is missing at the start; each change below closes that gap in its
    // own way and is undone before the next.
    const match::NoticingRoster::Sphere sphere{{3, 1, 0}, 2.0f};
    const auto overlaps = [&] {
        int found = 0;
        roster.ForEachOverlap(sphere, [&](engine::Collider*) { ++found; });
        return found;
    };
    EXPECT_EQ(overlaps(), 0);
    // 2 + 1.5 = 3.5 reaches past the distance of 3, with the transform left untouched.
    capsule->set_radius(1.5f);
    EXPECT_EQ(overlaps(), 1) << "widened";
    capsule->set_radius(0.5f);
    EXPECT_EQ(overlaps(), 0);
    // The axis is now 2 from the sphere's centre, inside the 2.5 that the radii reach.
    box->transform()->set_localPosition({1, 0, 0});
    EXPECT_EQ(overlaps(), 1) << "moved with its own transform";
    box->transform()->set_localPosition({0, 0, 0});
    EXPECT_EQ(overlaps(), 0);
    // Only the parent changes. The box's radius grows to 0.5 x 2.5 = 1.25, and 2 + 1.25 = 3.25
    // covers the distance of about 3.01 to the enlarged capsule's axis.
    root->transform()->set_localScale({2.5f, 2.5f, 2.5f});
    EXPECT_EQ(overlaps(), 1) << "grown with its parent";
}

TEST_F(BotTest, AMediumBotIsHeldEveryFixedPeriodAndEachHoldEndsWithinFourSeconds) {
    StartMatch({.gr = 1, .grDifficulty = "中等"});
    Frames(1);
    PlayerMove* bot = Bots().at(0);
    const float period = bot->BotMoveWaitTimeINT;
    ASSERT_GE(period, 1.0f);
    ASSERT_LE(period, 4.0f);
    std::vector<float> starts, lengths;
    float heldSince = 0.0f;
    // The bot may already be held when the watch begins; that hold has no known start, so it must
    // not enter the lengths.
    bool held = bot->isBanMove;
    for (int i = 1; i <= 1500; ++i) {
        Frames(1);
        const float now = static_cast<float>(i) * kStep;
        // The first frame of a hold. Comparing with the state of the frame before makes each hold
        // count once, however long it lasts.
        if (bot->isBanMove && !held) {
            starts.push_back(now);
            heldSince = now;
            EXPECT_FALSE(bot->WeaponFrameOf()->isShot) << "a hold releases the trigger";
        }
        // The end of a hold, measured only if its start was seen.
        if (!bot->isBanMove && held && !starts.empty()) lengths.push_back(now - heldSince);
        held = bot->isBanMove;
    }
    // Five starts leave at least four gaps to compare; with fewer, the loop below would prove
    // little or nothing.
    ASSERT_GE(starts.size(), 5u);
    // The period runs from start to start, so a long hold does not push the next one back.
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_NEAR(starts[i] - starts[i - 1], period, 0.05f);
    ASSERT_FALSE(lengths.empty());
    for (float length : lengths) {
        EXPECT_LE(length, 4.0f + kStep);
        // A wait longer than the period is cut off by it: a wait of 3 s in a period of 2 s holds
        // for 2 s. The extra step is the frame in which the release is seen.
        EXPECT_NEAR(length, std::min(bot->BotWaitTime, period) + kStep, 0.05f);
    }
}

TEST_F(BotTest, BotsSwitchWeaponsAsTheModeAllowsAndDrawNoGrenadeFromAnEmptySlot) {
    struct Case {
        const char* mode;
        bool grenade;
        std::set<int> kinds;
    };
    // The kinds are the values of WeaponType. The grenade makes the difference between the first
    // two cases; in the last two it lies in the bag and is still not drawn, because the mode does
    // not allow it.
    const Case cases[] = {
        {"团队模式", true, {1, 2, 3, 4}}, {"团队模式", false, {1, 2, 3}}, {"手枪战", false, {2, 3}},
        {"刀战模式", true, {3}},          {"爆破模式", true, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.grenade ? "" : ", no grenade"));
        Restart();
        StartMatch({.mode = c.mode, .gr = 1});
        Frames(1);
        PlayerMove* bot = Bots().at(0);
        combat::WeaponFrame* weapon = bot->WeaponFrameOf();
        // Done before the long run starts, so that no choice is made while the slot is still
        // filled.
        if (!c.grenade) weapon->FrontBagGrenade.clear();
        Release(bot);
        bot->StartBotSelectTime = 2;
        std::set<int> seen;
        for (int i = 0; i < 3000; ++i) {
            Frames(1);
            seen.insert(weapon->WeaponType);
        }
        // Set equality works both ways: a kind that the mode forbids fails the test, and so does
        // an allowed kind that was not drawn in 3000 frames.
        EXPECT_EQ(seen, c.kinds);
    }
}

TEST_F(BotTest, PausedBotsStandIdleAndNeitherTurnNorChangePosture) {
    StartMatch({.gr = 2, .bl = 2});
    // Gets the bots moving and looking about first, so that the pause has something to stop.
    Frames(400);
    std::vector<PlayerMove*> bots = Bots();
    for (PlayerMove* bot : bots) bot->isAIStop = true;
    Frames(30);  // the agents brake
    std::vector<Vector3> where;
    std::vector<engine::Quaternion> view;
    std::vector<int> posture;
    for (PlayerMove* bot : bots) {
        where.push_back(bot->transform()->position());
        view.push_back(bot->fpCam->rotation());
        posture.push_back(bot->BotSBehavior);
    }
    Frames(600);
    for (size_t i = 0; i < bots.size(); ++i) {
        SCOPED_TRACE(bots[i]->gameObject()->name());
        // A small drift is allowed, for the agents may still settle; a bot that walked on for 600
        // frames would be far beyond it.
        EXPECT_LT(Vector3::Distance(bots[i]->transform()->position(), where[i]), 0.05f);
        EXPECT_LT(engine::Quaternion::Angle(bots[i]->fpCam->rotation(), view[i]), 0.1f);
        EXPECT_EQ(bots[i]->BotSBehavior, posture[i]);
        EXPECT_EQ(bots[i]->LowerState(), match::SoldierBot::Lower::Idle);
    }
    for (PlayerMove* bot : bots) bot->isAIStop = false;
    Frames(600);
    float moved = 0.0f;
    for (size_t i = 0; i < bots.size(); ++i)
        moved = std::max(moved, Vector3::Distance(bots[i]->transform()->position(), where[i]));
    // The largest distance is taken, so one bot that walks on is enough; others may just then be
    // held or have been placed elsewhere.
    EXPECT_GT(moved, 1.0f) << "going on once the pause ends";
}

TEST_F(BotTest, AnEasyBotsViewJittersUpToThreeUnitsAroundItsTargetOthersLookExactly) {
    struct Case {
        const char* difficulty;
        // The offset must stay within maxOffset on either side, while minSpread asks that the
        // lowest and highest differ enough to show a real jitter.
        float maxOffset, minSpread;
    };
    for (Case c : {Case{"简单", 3.0f, 2.0f}, Case{"中等", 0.02f, 0.0f}}) {
        SCOPED_TRACE(c.difficulty);
        Restart();
        HunterAndPrey(c.difficulty, false);
        // With both bots in place, changes of the offset come from the view and not from walking.
        Root(hunter);
        Frames(10);  // turned to the enemy it noticed
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < 200; ++i) {
            Frames(1);
            // Without a target there is no height to compare with, so such frames give no sample.
            if (!hunter->InitialAttackTarget) continue;
            const Vector3 eye = hunter->fpCam->position();
            const Vector3 target = hunter->InitialAttackTarget->position();
            const Vector3 forward = hunter->fpCam->forward();
            // The view's slope, its rise over its level length, is followed to the target's level
            // distance. The result is how far above the target the view passes: an eye at 1.6 with
            // a slope of -0.05 over 6 units looks at 1.3, which is 0.3 above a target at 1.0.
            const float across = std::hypot(target.x - eye.x, target.z - eye.z);
            const float offset = eye.y + forward.y / std::hypot(forward.x, forward.z) * across - target.y;
            low = std::min(low, offset);
            high = std::max(high, offset);
        }
        EXPECT_GE(low, -c.maxOffset - 0.01f);
        EXPECT_LE(high, c.maxOffset + 0.01f);
        // Also fails if no frame gave a sample, because low and high then still hold their
        // far-apart starting values in reverse order.
        EXPECT_GE(high - low, c.minSpread);
    }
}

TEST_F(BotTest, ABotGivesALostEnemyUpAfter220RoamingCallsAndRoamsOn) {
    HunterAndPrey("困难", false);
    Root(hunter);
    Frames(20);
    // The bot must have both a target and a pressed trigger now, or their loss further down would
    // show nothing.
    ASSERT_TRUE(hunter->TargetIsEnemy());
    ASSERT_TRUE(hunter->WeaponFrameOf()->isShot);
    Place(prey, {-50, 0, 40});  // out of the noticing trigger
    // Each step the hunter touches its own two hit boxes: two roaming calls.
    Frames(105);
    EXPECT_TRUE(hunter->TargetIsEnemy()) << "209 to 212 calls: not yet";
    // Together 115 frames make about 230 calls, past the limit of 220.
    Frames(10);
    EXPECT_FALSE(hunter->TargetIsEnemy()) << "a roaming point";
    // The target is replaced and not just cleared: it now points at a place to walk to, which does
    // not count as an enemy.
    EXPECT_TRUE(hunter->InitialAttackTarget);
    EXPECT_FALSE(hunter->WeaponFrameOf()->isShot);
}

TEST_F(BotTest, AMapWithoutRoamingPointsIsSaidOnceABotAndTheBotsStand) {
    StartMatch({.gr = 1, .bl = 1});
    // Taking the points away after the start leaves the match itself complete; only the search for
    // the next point finds nothing.
    engine::GameObject* roam = engine::ActiveScene().Find("MapRoamPoint", true);
    ASSERT_TRUE(roam);
    while (roam->transform()->childCount() > 0) roam->transform()->GetChild(0)->SetParent(nullptr, true);
    engine::LogCapture log;
    Frames(600);
    size_t lines = 0;
    for (size_t at = log.Text().find("no roaming points"); at != std::string::npos;
         at = log.Text().find("no roaming points", at + 1))
        ++lines;
    // One line for each of the two bots over 600 frames; a message repeated at every failed search
    // would give many more.
    EXPECT_EQ(lines, 2u);
    for (PlayerMove* bot : Bots()) EXPECT_FALSE(bot->InitialAttackTarget);
}

TEST_F(BotTest, ATeamWithoutADifficultyOrWithFewSpawnPointsIsSaidOnceAndPlays) {
    // Opened before the match starts, so that messages written during the start are caught too.
    engine::LogCapture log;
    StartMatch({.gr = 2, .bl = 1, .grDifficulty = "", .spawns = 3});
    Frames(2);
    std::vector<Vector3> where;
    // Matched by index with the second call of Bots() below, so both calls must give the bots in
    // the same order.
    for (PlayerMove* bot : Bots()) where.push_back(bot->transform()->position());
    Frames(600);
    EXPECT_TRUE(log.Contains("team GR has no bot difficulty"));
    EXPECT_FALSE(log.Contains("team BL has no bot difficulty"));
    EXPECT_TRUE(log.Contains("team GR has 3 spawn points of 8"));
    EXPECT_TRUE(log.Contains("team BL has 3 spawn points of 8"));
    std::vector<PlayerMove*> bots = Bots();
    for (size_t i = 0; i < bots.size(); ++i) {
        const bool gr = bots[i]->PlayerCamp == PlayerMove::Playercamp::GR;
        EXPECT_EQ(bots[i]->BotNavMeshAgent->enabled(), !gr);
        // Compares two truths: a GR bot must have stayed within 0.01 of its place, and a BL bot
        // must have left it.
        EXPECT_EQ(Vector3::Distance(bots[i]->transform()->position(), where[i]) < 0.01f, gr)
            << (gr ? "a GR bot never moves" : "the BL bot roams");
    }
    User()->HP = 0;
    // Long enough for the three seconds of death to pass and the respawn to follow.
    Frames(160);
    EXPECT_EQ(User()->HP, 100) << "revived at one of the three points";
}

}  // namespace
}  // namespace matchtest
