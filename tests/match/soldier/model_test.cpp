// The 16 visible models and the rig they share with the hit-box skeleton.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/render/components.h"
#include "match/soldier/model_meshes.h"
#include "tests/match/soldier/soldier_fixture.h"

using namespace soldier;
using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using soldier_test::SoldierTest;

namespace {

// A rough fingerprint of a model's appearance: which parts it has, a weighted total of its vertex
// colours, and how many vertices carry the team's accent colour.
struct Look {
    std::set<std::string> parts;
    double colourSum = 0;
    int accentVertices = 0;
};

Look LookOf(GameObject* model, const engine::Color& accent) {
    Look look;
    for (auto* filter : model->GetComponentsInChildren<engine::render::MeshFilter>(true)) {
        look.parts.insert(filter->gameObject()->name());
        for (const engine::Color& c : filter->mesh()->colors) {
            // The unequal weights keep the channels apart: a pure red vertex adds 1, a green one 3
            // and a blue one 7. With equal weights, swapping two channels would leave the sum
            // unchanged.
            look.colourSum += c.r * 1.0 + c.g * 3.0 + c.b * 7.0;
            // Each channel may differ by less than 0.001, which absorbs rounding in the stored
            // colours.
            if (std::abs(c.r - accent.r) < 1e-3f && std::abs(c.g - accent.g) < 1e-3f &&
                std::abs(c.b - accent.b) < 1e-3f)
                ++look.accentVertices;
        }
    }
    return look;
}

// Measures the x extent of the first mesh whose object has the given name, from the mesh's own
// bounds, and gives 0 when no part has that name.
float Width(GameObject* model, const std::string& part) {
    for (auto* filter : model->GetComponentsInChildren<engine::render::MeshFilter>(true))
        if (filter->gameObject()->name() == part) {
            Vector3 lo, hi;
            filter->mesh()->Bounds(lo, hi);
            return hi.x - lo.x;
        }
    return 0;
}

}  // namespace

TEST_F(SoldierTest, EveryModelHasItsBonesAnimatorAndBehaviourHooks) {
    const std::vector<const char*> paths = {kSceneRoot, kHips,      kUpperBody, kLowerBody, kSpine,
                                            kHead,      kRightHand, kLeftHand,  kLeftFoot,  kRightFoot};
    for (const char* model : kModelNames) {
        for (const char* team : kTeams) {
            const std::string name = ModelTemplateName(model, team);
            // Checked before Make, so a missing template is reported by its name.
            ASSERT_TRUE(engine::Resources::Exists(name)) << name;
            GameObject* go = Make(name);
            ASSERT_NE(go, nullptr);
            for (const char* path : paths) EXPECT_NE(Find(go, path), nullptr) << name << " " << path;
            auto* animator = AnimatorOf(go);
            ASSERT_NE(animator, nullptr) << name;
            EXPECT_EQ(animator->layerCount(), 3) << name;
            auto renderers = go->GetComponentsInChildren<engine::render::MeshRenderer>(true);
            EXPECT_GT(renderers.size(), 15u) << name;
            // Every renderer is checked, not just the root, because the layer is set on each
            // object separately.
            for (auto* r : renderers) EXPECT_EQ(r->gameObject()->layer(), kModelLayer) << name;
        }
    }
}

TEST_F(SoldierTest, ModelsDifferByModelAndByTeam) {
    std::map<std::string, Look> gr;
    for (const char* model : kModelNames) {
        // Each team's model is examined with its own accent colour, so the counts below show that
        // it carries its own marks.
        Look g = LookOf(Make(ModelTemplateName(model, "GR")), TeamAccent("GR"));
        Look b = LookOf(Make(ModelTemplateName(model, "BL")), TeamAccent("BL"));
        // Same build for both teams, told apart by their marks.
        EXPECT_EQ(g.parts, b.parts) << model;
        EXPECT_NE(g.colourSum, b.colourSum) << model;
        EXPECT_GT(g.accentVertices, 40) << model;
        EXPECT_GT(b.accentVertices, 40) << model;
        // One team is enough for comparing models with each other, since the part names have just
        // been compared across both teams.
        gr[model] = g;
    }
    // The inner loop starts one past the outer one, so each pair is compared once and no model is
    // compared with itself. Two models count as different if their parts differ or their colour
    // sums are more than 1.0 apart.
    for (auto a = gr.begin(); a != gr.end(); ++a)
        for (auto b = std::next(a); b != gr.end(); ++b)
            EXPECT_TRUE(a->second.parts != b->second.parts ||
                        std::abs(a->second.colourSum - b->second.colourSum) > 1.0)
                << a->first << " looks like " << b->first;
    // Headgear that sets silhouettes apart.
    EXPECT_TRUE(gr["刀锋"].parts.count("Mask") && gr["刀锋"].parts.count("Helmet"));
    EXPECT_TRUE(gr["新奥摩"].parts.count("Hat") && gr["新奥摩"].parts.count("Pack"));
    EXPECT_TRUE(gr["灵狐者"].parts.count("Hood"));
    EXPECT_TRUE(gr["猎狐者"].parts.count("Beret") && gr["猎狐者"].parts.count("Hair"));
    EXPECT_LT(Width(Make("夜玫瑰GRModel"), "Torso"), Width(Make("刀锋GRModel"), "Torso"));
}

TEST_F(SoldierTest, ModelStandsUprightFacingForward) {
    GameObject* s = Make(kSoldierTemplate);
    // The model is made as a child of the soldier, so its bones can be compared with the
    // skeleton's in world space without any offset.
    GameObject* m = engine::Instantiate("新赛斯BLModel", s->transform());
    ASSERT_TRUE(s && m);
    const Vector3 head = Find(m, kHead)->position(), foot = Find(m, kLeftFoot)->position();
    EXPECT_GT(head.y, 1.5f);
    EXPECT_LT(head.y, 1.9f);
    EXPECT_GT(foot.y, 0.0f);
    EXPECT_LT(foot.y, 0.15f);
    // Left at negative x and right at positive x means that the model faces along positive z.
    EXPECT_LT(Find(m, kLeftHand)->position().x, -0.1f);
    EXPECT_GT(Find(m, kRightHand)->position().x, 0.1f);
    // The visible model and the hit-box skeleton are the same rig in the same place.
    Transform* skeleton = Find(s, kSkeleton);
    for (const char* bone : {kHead, kRightHand, kLeftFoot}) {
        // The same relative path is followed from the model and from the skeleton, so both must
        // have the same hierarchy as well as the same positions.
        const Vector3 a = Find(m, bone)->position(), b = skeleton->Find(bone)->position();
        EXPECT_LT((a - b).magnitude(), 1e-3f) << bone;
    }
}

TEST_F(SoldierTest, BodyBoxesTurnTheWayTheControllerTurnsThem) {
    GameObject* m = Make("刀锋GRModel");
    ASSERT_NE(m, nullptr);
    Transform* upper = Find(m, kUpperBody);
    Transform* lower = Find(m, kLowerBody);
    Transform* foot = Find(m, kLeftFoot);
    // Copied before the turn, because the head moves along with the upper body.
    const Vector3 head0 = Find(m, kHead)->position();
    // Looking down turns the upper body by a negative angle about its local x: it leans forward.
    upper->Rotate(Vector3(-20, 0, 0));
    EXPECT_GT(Find(m, kHead)->position().z, head0.z + 0.15f);
    // A bot turns its upper body with the view: (x, yaw + 90, z).
    upper->set_localEulerAngles({270, 30 + 90, 0});
    // A view yaw of 30 puts the spine's forward x at sin 30 = 0.5. Setting the angles outright
    // also discards the lean applied above.
    EXPECT_NEAR(Find(m, kSpine)->forward().x, 0.5f, 0.02f);
    // Diagonal runs turn the legs: forward-right and back-left to the right, the others left.
    struct Case {
        Vector3 euler;
        float minX, maxX;
    };
    // At x = -90 the y and z angles turn about the same upright axis, so they add up, and a total
    // of 90 faces straight ahead. 50 + 90 = 140 is 50 to the right, with x = sin 50 = 0.77; 50 + 0
    // is 40 to the left, with x = -0.64. The last case shows that a slightly smaller tilt still
    // points straight.
    for (const Case& c : {Case{{-90, 90, 0}, -0.01f, 0.01f}, Case{{-90, 50, 90}, 0.7f, 0.8f},
                          Case{{-90, 50, 0}, -0.7f, -0.6f}, Case{{-89.8991f, 90, 0}, -0.01f, 0.01f}}) {
        // The angles replace those of the previous case, so the cases do not build on one another.
        // The foot's forward direction shows where the whole leg points.
        lower->set_localEulerAngles(c.euler);
        const float x = foot->forward().x;
        EXPECT_GE(x, c.minX) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
        EXPECT_LE(x, c.maxX) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
    }
}
