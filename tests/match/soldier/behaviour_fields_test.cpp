// The behaviour components attached by name, and the authored fields they are handed.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/registry.h"
#include "tests/match/soldier/soldier_fixture.h"

using namespace soldier;
using engine::GameObject;
using engine::Transform;
using soldier_test::SoldierTest;

namespace {

// Stands in for a behaviour class: keeps its fields and resolves every path in them.
template <int N>
class Probe final : public engine::ComponentT<Probe<N>> {
  public:
    nlohmann::json fields;
    // Paths for which FindObject returned nothing. They are collected rather than asserted here,
    // so that a test can gather them from a whole object tree.
    std::vector<std::string> unresolved;
    // The object named by the "Move" field, left empty when the fields have no such entry.
    engine::Handle<GameObject> move;

    // Keeps a copy of the fields and tries each string in them, either directly or one level down
    // in an array. Nested objects are not searched.
    void Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) override {
        fields = f;
        // Only strings that look like object paths are resolved. One without a slash is skipped
        // unless it is the soldier template's own name. One with a slash must also start with that
        // name or contain "Model/": "刀锋BLModel/Scene Root" is looked up, while "sounds/step" is
        // ignored.
        auto check = [&](const nlohmann::json& v) {
            if (!v.is_string()) return;
            const std::string s = v.get<std::string>();
            if (s.find('/') == std::string::npos && s != kSoldierTemplate) return;  // a name, not a path
            if (s.rfind(kSoldierTemplate, 0) != 0 && s.find("Model/") == std::string::npos) return;
            if (!ctx.FindObject(s)) unresolved.push_back(s);
        };
        for (const auto& [key, value] : f.items()) {
            if (value.is_array())
                for (const auto& e : value) check(e);
            else
                check(value);
        }
        if (f.contains("Move")) move = ctx.FindObject(f["Move"].get<std::string>());
    }
};

// The position in this list is the template argument of the matching Probe. The aliases below rely
// on it, so moving HitBox, PlayerMove or WeaponFrame means changing their numbers too.
const char* const kTypes[] = {"HitBox", "PlayerMove", "WeaponFrame", "ThirdHit",  "AnimationPlay", "BigHead",
                              "EspBox", "AimAssist",  "PlayerSound", "WeaponBAG", "Option"};

// Walks kTypes at compile time, registering Probe<N> under the Nth name and then calling itself
// with N + 1; the condition ends the recursion after the last entry. The registry outlives a
// single test while SetUp runs before each one, so names already present are skipped.
template <int N>
void RegisterProbes() {
    if constexpr (N < static_cast<int>(std::size(kTypes))) {
        if (!engine::ComponentRegistry::Get().Has(kTypes[N]))
            engine::ComponentRegistry::Get().Register<Probe<N>>(kTypes[N]);
        RegisterProbes<N + 1>();
    }
}

using HitBoxProbe = Probe<0>;
using PlayerMoveProbe = Probe<1>;
using WeaponFrameProbe = Probe<2>;

class BehaviourFieldsTest : public SoldierTest {
  protected:
    void SetUp() override {
        SoldierTest::SetUp();
        // The probes have to be registered before a test makes its first object, since the
        // components are attached by name.
        RegisterProbes<0>();
    }
    // Gives null when the object is null, when it has no component of that name, or when the
    // component is of another class. A test can therefore check everything with one ASSERT.
    template <class T>
    static T* Get(GameObject* go, const char* type) {
        return go ? dynamic_cast<T*>(go->GetComponentByName(type)) : nullptr;
    }
};

// Visits the probes of each type in turn below the given root and appends their failed paths to
// the list, each with its type in front, as in "HitBox: " and the path. The list is not cleared,
// so several roots can share it.
template <int N>
void CollectUnresolved(GameObject* root, std::vector<std::string>& out) {
    if constexpr (N < static_cast<int>(std::size(kTypes))) {
        for (auto* p : root->GetComponentsInChildren<Probe<N>>(true))
            for (const auto& s : p->unresolved) out.push_back(std::string(kTypes[N]) + ": " + s);
        CollectUnresolved<N + 1>(root, out);
    }
}

}  // namespace

TEST_F(BehaviourFieldsTest, EveryBehaviourIsAttachedWhereItBelongs) {
    GameObject* s = Make(kSoldierTemplate);
    ASSERT_NE(s, nullptr);
    for (const char* type : {"PlayerMove", "WeaponBAG", "PlayerSound", "AimAssist", "Option"})
        EXPECT_NE(s->GetComponentByName(type), nullptr) << type;
    EXPECT_NE(Find(s, kWeaponRoot)->gameObject()->GetComponentByName("WeaponFrame"), nullptr);
    EXPECT_NE(Find(s, kEspBox)->gameObject()->GetComponentByName("EspBox"), nullptr);
    GameObject* m = Make("猎狐者-XGRModel");
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m->GetComponentByName("AnimationPlay"), nullptr);
    EXPECT_NE(m->GetComponentByName("ThirdHit"), nullptr);
    EXPECT_NE(Find(m, kHead)->gameObject()->GetComponentByName("BigHead"), nullptr);
}

TEST_F(BehaviourFieldsTest, EveryPathInTheAuthoredFieldsResolves) {
    std::vector<std::string> unresolved;
    CollectUnresolved<0>(Make(kSoldierTemplate), unresolved);
    CollectUnresolved<0>(Make("刀锋BLModel"), unresolved);
    // GoogleTest evaluates the streamed message only when the check fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(unresolved.empty()) << unresolved.front();
}

TEST_F(BehaviourFieldsTest, HitBoxesNameTheirSoldierPartAndDeath) {
    GameObject* s = Make(kSoldierTemplate);
    ASSERT_NE(s, nullptr);
    auto controller = engine::anim::AnimationLibrary::Get().FindController(kController);
    ASSERT_NE(controller, nullptr);
    // The loop must take each box by reference. The head is recognised by comparing the address
    // with the first entry of kHitBoxes, and a copy would never match.
    for (const HitBoxLayout& box : kHitBoxes) {
        auto* hit = Get<HitBoxProbe>(Find(s, HitBoxPath(box))->gameObject(), "HitBox");
        ASSERT_NE(hit, nullptr) << box.name;
        // Only the head box counts as a head shot, and the head adds the most.
        const bool head = &box == &kHitBoxes[0];
        EXPECT_EQ(hit->fields["isHand"].get<bool>(), head) << box.name;
        EXPECT_GT(hit->fields["Damiage"].get<int>(), 0) << box.name;
        if (!head) {
            EXPECT_LT(hit->fields["Damiage"].get<int>(), 60) << box.name;
        }
        // Every death named by a box is a state of the death layer.
        const std::string death = hit->fields["DeadAnimation"].get<std::string>();
        // FindState gives an index, and a negative one means the layer has no such state.
        EXPECT_GE(controller->layers[kDeathLayer].FindState(death), 0) << death;
        // The path in the fields begins with the template's name, yet it must lead to the soldier
        // made in this test.
        EXPECT_EQ(hit->move.get(), s) << box.name;
    }
    // The main camera's box names the user's soldier.
    auto* camera = Get<HitBoxProbe>(Find(s, kMainCamera)->gameObject(), "HitBox");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->move.get(), s);
    // This death is looked up separately from the ones that the boxes name in their fields.
    EXPECT_GE(controller->layers[kDeathLayer].FindState(kGrenadeDeath), 0);
}

TEST_F(BehaviourFieldsTest, PlayerMoveGetsItsHitListInOrderAndEveryModelName) {
    GameObject* s = Make(kSoldierTemplate);
    auto* move = Get<PlayerMoveProbe>(s, "PlayerMove");
    ASSERT_NE(move, nullptr);
    EXPECT_TRUE(move->fields["isPlayer"].get<bool>());
    const auto& hits = move->fields["Hit"];
    // The sizes are compared with an ASSERT because the loop below indexes both lists with the
    // same counter.
    ASSERT_EQ(hits.size(), kHitBoxes.size());
    for (size_t i = 0; i < kHitBoxes.size(); ++i)
        EXPECT_EQ(hits[i].get<std::string>(), std::string(kSoldierTemplate) + "/" + HitBoxPath(kHitBoxes[i]));
    const auto& models = move->fields["PlayerModelPrefabs"];
    // One entry for each pairing of model and team. Every name is then looked up as a resource, so
    // a misspelt one fails here.
    EXPECT_EQ(models.size(), kModelNames.size() * kTeams.size());
    for (const auto& name : models) EXPECT_TRUE(engine::Resources::Exists(name.get<std::string>())) << name;
}

TEST_F(BehaviourFieldsTest, TheWeaponFrameIsHandedItsCamerasNameProbeSoundsAndBloodEffect) {
    GameObject* s = Make(kSoldierTemplate);
    ASSERT_NE(s, nullptr);
    auto* frame = Get<WeaponFrameProbe>(Find(s, kWeaponRoot)->gameObject(), "WeaponFrame");
    ASSERT_NE(frame, nullptr);
    // Without these the scope never zooms, the weapons are silent and no name tag shows.
    const std::pair<const char*, const char*> wanted[] = {{"Muzzle", kMuzzle},
                                                          {"Muzzle_static", kNameProbe},
                                                          {"SceneMainCamera", kMainCamera},
                                                          {"WeaponCamera", kWeaponCameraCamera},
                                                          {"WeaponSound", kWeaponSound},
                                                          {"WeaponSound_1", kWeaponSound1},
                                                          {"HitFx", kHitFx}};
    for (const auto& [field, path] : wanted) {
        // This has to stop the test: indexing a non-const JSON object with a missing key inserts a
        // null, and reading that as a string throws.
        ASSERT_TRUE(frame->fields.contains(field)) << field;
        EXPECT_EQ(frame->fields[field].get<std::string>(), std::string(kSoldierTemplate) + "/" + path)
            << field;
    }
}
