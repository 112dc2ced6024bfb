// The object pool: taking, returning, reuse by name, timed returns, and the pooled templates.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/pool/pool.h"
#include "combat/pool/pool_templates.h"
#include "combat/pool/pooled_items.h"
#include "combat/thrown/grenade.h"
#include "combat/thrown/pickup.h"
#include "engine/core/gameobject.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/components.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "tests/combat/combat_fixture.h"

using combat::Pool;
using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// Objects are taken from templates and given back, with the pool standing in a small scene under a
// match object. A take first looks for a parked instance of the template's name and copies the
// template only when there is none; a return switches the object off and hangs it under the pool
// root. The root is reached through the static Pool::_transfrom, so its child count tells how many
// instances are parked. Later tests let components return their objects by time, then check the
// templates built from content and what a copy of them keeps.
class PoolTest : public combat_test::CombatTest {
  protected:
    // The base set-up must come first, as it provides the scene. One frame then runs so that the
    // pool can register itself in the static pointer. A failed assertion here makes the test
    // framework skip the test body, so no test runs without a pool.
    void SetUp() override {
        CombatTest::SetUp();
        // The pool object stands under the match's root, as in a map scene.
        match_ = scene().CreateGameObject("Match");
        GameObject* pool = scene().CreateGameObject("Pool", match_->transform());
        pool->AddComponent<Pool>();
        Frames(1);
        ASSERT_EQ(Pool::_transfrom.get(), pool->transform());
    }
    // All templates share one holder that is switched off, so their timers and scripts stay idle
    // until a copy is taken. The search must include inactive objects, or it would miss the holder
    // and make another. Calling this twice with one name makes two separate templates.
    GameObject* Template(const std::string& name) {
        GameObject* holder = scene().Find("Templates", true);
        if (!holder) {
            holder = scene().CreateGameObject("Templates");
            holder->SetActive(false);
        }
        return scene().CreateGameObject(name, holder->transform());
    }
    static GameObject* Take(GameObject* t, Vector3 at = {}, Quaternion r = Quaternion::identity()) {
        return Pool::Instantiate_Pool(t, at, r);
    }
    static Transform* Root() { return Pool::_transfrom.get(); }
    GameObject* match_ = nullptr;
};

}  // namespace

TEST_F(PoolTest, FirstTakeMakesAnUnparentedCopyNamedExactlyAsTheTemplate) {
    GameObject* hole = Template("Mark_Plain");
    GameObject* a = Take(hole, {1, 2, 3}, Quaternion::Euler(0, 90, 0));
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, hole);
    // Returned objects are filed by name, so a suffix on the copy's name would keep it from ever
    // being found again.
    EXPECT_EQ(a->name(), "Mark_Plain");
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_NEAR(Vector3::Distance(a->transform()->position(), {1, 2, 3}), 0, 1e-5f);
    GameObject* b = Take(hole);
    EXPECT_NE(a, b) << "nothing parked yet: a second copy";
}

TEST_F(PoolTest, ReturnedInstanceIsParkedAndHandedOutAgainUnderThePoolRootsParent) {
    GameObject* hole = Template("Mark_Wood");
    GameObject* a = Take(hole);
    // A return goes by the instance's transform alone; the template is not passed.
    Pool::Destroy_Pool(a->transform());
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform()->parent(), Root());
    GameObject* again = Take(hole, {5, 0, -2}, Quaternion::Euler(0, 45, 0));
    EXPECT_EQ(again, a);
    EXPECT_TRUE(a->activeSelf());
    // A reused instance lands beside the pool under the match, whereas a fresh copy has no parent
    // at all.
    EXPECT_EQ(a->transform()->parent(), match_->transform());
    // The new take's pose must replace the one the instance was parked with.
    EXPECT_NEAR(Vector3::Distance(a->transform()->position(), {5, 0, -2}), 0, 1e-5f);
    EXPECT_NEAR(Quaternion::Angle(a->transform()->rotation(), Quaternion::Euler(0, 45, 0)), 0, 0.01f);
    EXPECT_EQ(Root()->childCount(), 0);
}

TEST_F(PoolTest, ReturningTwiceParksOnceAndTemplatesOfOneNameShareThePool) {
    GameObject* first = Template("KillDisplayItme");
    GameObject* twin = Template("KillDisplayItme");
    GameObject* a = Take(first);
    Pool::Destroy_Pool(a->transform());
    // If this second return were filed again, the two takes at the end would both hand out the
    // same object.
    Pool::Destroy_Pool(a->transform());
    EXPECT_EQ(Root()->childCount(), 1);
    EXPECT_EQ(Take(twin), a) << "a request for one answered by an instance of the other";
    // The one parked instance went to the take before, so this one has to make a copy.
    EXPECT_NE(Take(twin), a);
}

TEST_F(PoolTest, AnObjectThatNeverCameFromThePoolIsParkedAndReusedByName) {
    // Made directly in the scene, so the pool first hears of this object when it is returned.
    GameObject* stray = scene().CreateGameObject("GrenadeFX");
    Pool::Destroy_Pool(stray->transform());
    EXPECT_EQ(stray->transform()->parent(), Root());
    EXPECT_EQ(Take(Template("GrenadeFX")), stray);
}

TEST_F(PoolTest, TakingWithoutATemplateOrWithoutAPoolFailsCleanly) {
    EXPECT_EQ(Take(nullptr), nullptr);
    GameObject* t = Template("Mark_Metal");
    // The immediate form removes the object before the next line, so the static pointer must
    // already read null there instead of dangling.
    scene().DestroyImmediate(Root()->gameObject());
    EXPECT_EQ(Pool::_transfrom.get(), nullptr);
    EXPECT_EQ(Take(t), nullptr);
    GameObject* loose = scene().CreateGameObject("Mark_Metal");
    Pool::Destroy_Pool(loose->transform());
    EXPECT_FALSE(loose->activeSelf()) << "still switched off, though there is nowhere to park it";
}

TEST_F(PoolTest, DestroyReturnsAfterItsTimeAndStartsAnewOnEveryTake) {
    GameObject* t = Template("Mark_Slash");
    auto* timer = t->AddComponent<combat::Destroy>();
    // The return falls due 0.05 + 1.0 = 1.05 s after a take. At 0.9 s the object is still out, and
    // at 0.9 + 0.25 = 1.15 s it is parked.
    timer->Time = 1.0f;
    GameObject* a = Take(t);
    Step(0.9f);
    EXPECT_TRUE(a->activeSelf());
    Step(0.25f);  // 0.05 s + Time
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform()->parent(), Root());
    // The same instance with the same timer component, so time counted during its first use must
    // be cleared. Otherwise it would leave early in the next 0.9 s.
    EXPECT_EQ(Take(t), a);
    Step(0.9f);
    EXPECT_TRUE(a->activeSelf()) << "the timer counts from the new take";
    Step(0.25f);
    EXPECT_FALSE(a->activeSelf());
}

TEST_F(PoolTest, DestroyForGoodRemovesTheObjectAfterSettlingPlusTime) {
    GameObject* t = Template("HelpText");
    auto* timer = t->AddComponent<combat::Destroy>();
    timer->Time = 0.5f;
    // With the pool switched off for this timer, the object is destroyed instead of parked.
    timer->isPool = false;
    // A handle rather than a plain pointer, because the object is gone by the end and a handle
    // then reads null.
    engine::Handle<GameObject> a = Take(t);
    // The end is due at 0.05 + 0.5 = 0.55 s, so the checks at 0.5 and 0.6 s lie on either side of
    // it.
    Step(0.5f);
    EXPECT_TRUE(a.get());
    Step(0.1f);
    EXPECT_FALSE(a.get()) << "gone 0.05 s + Time after it was enabled";
    EXPECT_EQ(Root()->childCount(), 0);
}

TEST_F(PoolTest, LookatFacesTheMainCameraAndLeavesAfterFiveSeconds) {
    GameObject* camera = scene().CreateGameObject("Main Camera");
    camera->set_tag("MainCamera");
    camera->transform()->set_position({0, 2, -10});
    GameObject* t = Template("Marker");
    t->AddComponent<combat::Lookat>();
    // The marker stands at the camera's height, ten units in front of it, so facing the camera
    // means looking exactly along (0, 0, -1).
    GameObject* marker = Take(t, {0, 2, 0});
    Frames(2);
    EXPECT_NEAR(Vector3::Angle(marker->transform()->forward(), {0, 0, -1}), 0, 0.5f);
    // These two steps bracket the five seconds: 4.8 s leaves the marker out, and 4.8 + 0.3 = 5.1 s
    // is past the limit.
    Step(4.8f);
    EXPECT_TRUE(marker->activeSelf());
    Step(0.3f);
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_EQ(marker->transform()->parent(), Root());
}

TEST_F(PoolTest, ThousandTakesAndReturnsKeepThePoolAtItsLargestUse) {
    GameObject* t = Template("Mark_Plain");
    std::vector<GameObject*> used;
    for (int round = 0; round < 10; ++round) {
        // The first round makes 100 copies and the other nine should only reuse them. If returns
        // were not found again, the root would end with 1000 children.
        for (int i = 0; i < 100; ++i) used.push_back(Take(t));
        for (GameObject* go : used) Pool::Destroy_Pool(go->transform());
        used.clear();
    }
    EXPECT_EQ(Root()->childCount(), 100);
}

TEST_F(PoolTest, EveryPoolTemplateIsBuiltFromContentWithWhatItsRulesNeed) {
    for (const std::string& name : combat::PoolTemplateNames()) {
        GameObject* t = combat::PoolTemplates::Get(scene(), name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->name(), name);
        EXPECT_FALSE(t->activeInHierarchy()) << name << ": templates wait, switched off";
        // The same pointer must come back, since the grenade check below compares an effect
        // reference with the template by identity.
        EXPECT_EQ(combat::PoolTemplates::Get(scene(), name), t) << "made once per scene";
    }
    for (const char* mark : combat::kMarkTemplates) {
        GameObject* t = combat::PoolTemplates::Get(scene(), mark);
        EXPECT_NE(t->GetComponent<combat::Destroy>(), nullptr) << mark;
        // The search has to include inactive children, because a template is switched off as a
        // whole.
        EXPECT_NE(t->GetComponentInChildren<engine::render::SpriteRenderer>(true)->sprite, nullptr) << mark;
    }
    auto* row = combat::PoolTemplates::Get(scene(), "KillRecordItme")->GetComponent<combat::KillRecord>();
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->Text_0 && row->Text_1 && row->WeaponUpImage && row->Hand && row->KillIocn);
    EXPECT_EQ(row->UpKillIocn.size(), 9u);

    struct Thrown {
        const char* name;
        combat::Grenade::Grenadetype type;
    };
    for (Thrown g : {Thrown{"Grenade_P", combat::Grenade::Grenadetype::Grenade},
                     Thrown{"烟雾弹_P", combat::Grenade::Grenadetype::Smoke},
                     Thrown{"闪光弹_P", combat::Grenade::Grenadetype::Flashbang}}) {
        GameObject* t = combat::PoolTemplates::Get(scene(), g.name);
        auto* grenade = t->GetComponent<combat::Grenade>();
        ASSERT_NE(grenade, nullptr) << g.name;
        EXPECT_EQ(grenade->Type, g.type) << g.name;
        EXPECT_NE(t->GetComponent<engine::Rigidbody>(), nullptr) << g.name;
        // Fatal, as the next line reads through it. The range must be a trigger: it reports what
        // is inside without pushing it away.
        ASSERT_NE(grenade->Range.get(), nullptr) << g.name;
        EXPECT_TRUE(grenade->Range->isTrigger());
        EXPECT_GT(grenade->GrenadeBooTime, 0.5f);
        EXPECT_EQ(grenade->GrenadeFX.get(), combat::PoolTemplates::Get(scene(), "GrenadeFX"));
        // Checked both ways: the smoke grenade must carry the effect and the other two must not.
        EXPECT_EQ(grenade->SmokeFX.get() != nullptr, g.type == combat::Grenade::Grenadetype::Smoke) << g.name;
    }
    auto* pickup = combat::PoolTemplates::Get(scene(), "Glock18_P")->GetComponent<combat::WeaponQV>();
    ASSERT_NE(pickup, nullptr);
    EXPECT_EQ(pickup->WeaponName, "Glock18");
    // Type 2 marks a weapon for the minor slot and type 1, as on the M60, one for the main slot.
    EXPECT_EQ(pickup->WeaponType, 2);
    EXPECT_EQ(combat::PoolTemplates::Get(scene(), "M60_P")->GetComponent<combat::WeaponQV>()->WeaponType, 1);
}

TEST_F(PoolTest, PooledGrenadeIsAPhysicalObjectAndItsReferencesFollowTheCopy) {
    GameObject* t = combat::PoolTemplates::Get(scene(), "烟雾弹_P");
    GameObject* thrown = Take(t, {0, 1, 0});
    ASSERT_NE(thrown, nullptr);
    auto* grenade = thrown->GetComponent<combat::Grenade>();
    ASSERT_NE(grenade, nullptr);
    // The references must point at the copy's own children. Left on the template's, the smoke
    // would belong to an object that is switched off.
    EXPECT_EQ(grenade->SmokeFX->transform()->parent(), thrown->transform());
    EXPECT_EQ(grenade->Range->gameObject()->transform()->parent(), thrown->transform());
    Step(0.5f);
    EXPECT_LT(thrown->transform()->position().y, 1.0f) << "it falls";
}

// The feed pivots its rows at their right edge; the row still lays its parts out from its middle,
// so the weapon picture and the streak icon stay inside the row.
TEST_F(PoolTest, AKillRowLaysOutFromItsMiddleWhereverTheFeedPivotsIt) {
    GameObject* row = Take(combat::PoolTemplates::Get(scene(), "KillRecordItme"));
    ASSERT_NE(row, nullptr);
    auto* rect = row->GetComponent<engine::ui::RectTransform>();
    auto* record = row->GetComponent<combat::KillRecord>();
    record->Text_0->text = "无名小卒";
    record->Text_1->text = "Maverick";
    // Moving the pivot shifts the row's origin but not its size, so the width can be read once.
    const float width = rect->rect().width;
    for (float pivot : {0.5f, 1.0f}) {
        rect->set_pivot({pivot, 0.5f});
        record->Place();
        // Local positions count from the pivot. At pivot 0.5 the middle is at 0, at pivot 1 it
        // lies half a width to the left, at -0.5 * width.
        const float middle = (0.5f - pivot) * width;
        const float weapon = record->WeaponUpImage->transform()->localPosition().x - middle;
        // Measured from the middle, the picture has the same offset for both pivots: a quarter of
        // the second text's width to the left, then 42 to the right.
        EXPECT_FLOAT_EQ(weapon, record->Text_1->preferredWidth() * -0.25f + 42.0f) << pivot;
        const float icon = record->KillIocn->transform()->localPosition().x - middle;
        EXPECT_LT(std::abs(icon), width / 2) << pivot;
    }
}
