// Kept world values and activity must always equal a fresh walk up the parents, bit for bit,
// whatever changed in the chain; and an object's callback bits must follow its components.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/core/engine.h"

using namespace engine;

namespace {

// World values computed from the local ones with nothing kept, the way a transform defines them.
Matrix4x4 FreshMatrix(const Transform* t) {
    // Recurses up to the root and multiplies on the way back, so a leaf's result is ((n0 * n1) *
    // n2) * n3. That grouping matters: floating-point products grouped another way can differ in
    // the last bits, and the comparisons here are bitwise.
    Matrix4x4 local = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
    return t->parent() ? FreshMatrix(t->parent()) * local : local;
}
Quaternion FreshRotation(const Transform* t) {
    // The product is normalized at each level below the root, not once at the end, and a root's
    // rotation is returned as it was stored. Changing either would alter the rounding and so the
    // bits.
    return t->parent() ? (FreshRotation(t->parent()) * t->localRotation()).normalized() : t->localRotation();
}

// Compares raw bytes, which is stricter than ==: 0.0 and -0.0 differ here, while a NaN equals
// another with the same bits. It suits plain value types without padding, since padding bytes
// would be compared too.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Reads the four world values of one transform and checks each against a walk up the parents. The
// matrix is read first, so the later reads may already find kept values; a test that needs another
// value read first has to ask for it directly.
void ExpectFresh(const Transform* t) {
    SCOPED_TRACE(t->gameObject()->name());
    EXPECT_TRUE(SameBits(t->localToWorldMatrix(), FreshMatrix(t)));
    // The reference is the inverse of the whole world matrix, not a product of the parents'
    // inverses, which would round differently.
    EXPECT_TRUE(SameBits(t->worldToLocalMatrix(), FreshMatrix(t).inverse()));
    EXPECT_TRUE(SameBits(t->rotation(), FreshRotation(t)));
    // The expected position is the local position sent through the parent's matrix, not the last
    // column of the object's own matrix. The two agree mathematically but need not agree in every
    // bit.
    Vector3 p =
        t->parent() ? FreshMatrix(t->parent()).MultiplyPoint3x4(t->localPosition()) : t->localPosition();
    EXPECT_TRUE(SameBits(t->position(), p));
}

// Builds four nested objects, n0 at the root down to n3 at the leaf, and a separate root, other_,
// that serves as a second tree to move things into. The pointers are plain references to scene
// objects, so a test that destroys one must not read it afterwards.
class TransformCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Reset();
        Scene& s = ActiveScene();
        const char* names[] = {"n0", "n1", "n2", "n3"};
        for (int i = 0; i < 4; ++i) {
            chain_[i] = s.CreateGameObject(names[i])->transform();
            // Parenting comes before the local values are set. With false the local pose is kept,
            // and the setters below then overwrite it, so each object ends with exactly the
            // numbers written here.
            if (i > 0) chain_[i]->SetParent(chain_[i - 1], false);
            chain_[i]->set_localPosition({1.0f + i, 0.5f * i, -0.25f});
            chain_[i]->set_localEulerAngles({10.0f * i, 33.0f, 5.0f});
            // The scale differs per axis and the children are rotated, so world matrices contain
            // shear and cannot be rebuilt from a position, a rotation and a scale. For i = 2 the
            // scale is (1, 1.5, 0.95), the position (3, 1, -0.25) and the angles (20, 33, 5).
            chain_[i]->set_localScale({1.0f, 1.5f, 0.75f + 0.1f * i});
        }
        other_ = s.CreateGameObject("other")->transform();
        other_->set_localPosition({-3, 2, 7});
        other_->set_localEulerAngles({0, 90, 0});
    }
    void TearDown() override { Engine::Reset(); }
    void ReadAll() {
        for (Transform* t : chain_) ExpectFresh(t);
        ExpectFresh(other_);
    }
    Transform* chain_[4] = {};
    Transform* other_ = nullptr;
};

// The steps run on one chain without a rebuild between them, so each starts from the pose and
// parents the previous ones left. Reordering them changes what the later ones cover.
TEST_F(TransformCacheTest, KeptValuesFollowEveryChangeUpTheChain) {
    const struct {
        const char* what;
        // A plain function pointer is enough because none of the lambdas captures anything; the
        // chain and the other object come in as arguments.
        void (*change)(Transform** chain, Transform* other);
    } changes[] = {
        {"local position of the root",
         [](Transform** c, Transform*) {
             c[0]->set_localPosition({4, 5, 6});
         }},
        {"local rotation in the middle",
         [](Transform** c, Transform*) {
             c[1]->set_localRotation(Quaternion::Euler({0, 0, 40}));
         }},
        {"local Euler angles",
         [](Transform** c, Transform*) {
             c[2]->set_localEulerAngles({-20, 10, 0});
         }},
        {"local scale of the root",
         [](Transform** c, Transform*) {
             c[0]->set_localScale({2, 2, 2});
         }},
        {"world position",
         [](Transform** c, Transform*) {
             c[1]->set_position({0, 10, 0});
         }},
        {"world rotation",
         [](Transform** c, Transform*) {
             c[2]->set_rotation(Quaternion::Euler({5, 5, 5}));
         }},
        {"rotate in self space",
         [](Transform** c, Transform*) {
             c[1]->Rotate({0, 15, 0});
         }},
        {"rotate about an axis", [](Transform** c, Transform*) { c[0]->Rotate(Vector3::up(), 12.0f); }},
        {"rotate in world space",
         [](Transform** c, Transform*) {
             c[2]->Rotate({3, 0, 0}, Transform::Space::World);
         }},
        {"translate",
         [](Transform** c, Transform*) {
             c[1]->Translate({1, 0, 0});
         }},
        {"look at",
         [](Transform** c, Transform*) {
             c[2]->LookAt(Vector3{9, 1, 3});
         }},
        {"reparent keeping the world pose", [](Transform** c, Transform* o) { c[2]->SetParent(o, true); }},
        {"reparent keeping the local pose", [](Transform** c, Transform* o) { c[1]->SetParent(o, false); }},
        {"move the new parent",
         [](Transform**, Transform* o) {
             // By now both n1 and n2 hang under this object, and n3 under n2, so one move has to
             // reach two branches and a grandchild.
             o->set_localPosition({1, 1, 1});
         }},
        {"back to the root", [](Transform** c, Transform*) { c[1]->SetParent(nullptr, true); }},
        {"children detached", [](Transform**, Transform* o) { o->DetachChildren(); }},
    };
    // Fills every kept value before the first change. Without it the first step would find nothing
    // stale and prove nothing.
    ReadAll();
    for (const auto& step : changes) {
        SCOPED_TRACE(step.what);
        step.change(chain_, other_);
        ReadAll();
        ReadAll();  // and again, now that everything is kept
    }
}

TEST_F(TransformCacheTest, ReadingAChildFirstThenChangingTheRoot) {
    // Only the leaf is read: everything above it is filled in on the way, then the root moves.
    ExpectFresh(chain_[3]);
    chain_[0]->set_localRotation(Quaternion::Euler({0, 45, 0}));
    ExpectFresh(chain_[3]);
    chain_[0]->set_localPosition({0, -1, 0});
    // Position is the first value read after this change, with no matrix read before it, so the
    // position getter has to notice the moved root by itself.
    EXPECT_TRUE(
        SameBits(chain_[3]->position(), FreshMatrix(chain_[2]).MultiplyPoint3x4(chain_[3]->localPosition())));
}

bool FreshActive(const Transform* t) {
    // An object is active only if its own flag and those of all its ancestors are set; the walk
    // stops at the first one that is off.
    return t->gameObject()->activeSelf() && (!t->parent() || FreshActive(t->parent()));
}

// Every object of the chain is read after each change, so each answer was kept from the last.
TEST_F(TransformCacheTest, KeptActivityFollowsFlagsAndParents) {
    const struct {
        const char* what;
        std::function<void(Transform* const*, Transform*)> change;
    } steps[] = {
        {"root off", [](Transform* const* c, Transform*) { c[0]->gameObject()->SetActive(false); }},
        {"middle off", [](Transform* const* c, Transform*) { c[2]->gameObject()->SetActive(false); }},
        {"root on", [](Transform* const* c, Transform*) { c[0]->gameObject()->SetActive(true); }},
        {"middle moved under an inactive object",
         [](Transform* const* c, Transform* o) {
             // n2's own flag is turned on just before it moves under an inactive parent. It must
             // therefore still read as inactive, and n3 below it as well, purely because of the
             // new parent.
             o->gameObject()->SetActive(false);
             c[2]->gameObject()->SetActive(true);
             c[2]->SetParent(o, true);
         }},
        {"middle back under the chain", [](Transform* const* c, Transform*) { c[2]->SetParent(c[1], true); }},
        {"flag set while built",
         [](Transform* const* c, Transform*) { c[1]->gameObject()->InitActiveSelf(false); }},
        {"unparented", [](Transform* const* c, Transform*) { c[3]->SetParent(nullptr, true); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(chain_, other_);
        // The list leaves out n1; its flag shows through n2 and n3 while they hang below it.
        for (Transform* t : {chain_[0], chain_[2], chain_[3], other_})
            EXPECT_EQ(t->gameObject()->activeInHierarchy(), FreshActive(t)) << t->gameObject()->name();
    }
    // n1 and other_ are still off here, but n3 has no parent any more and its own flag was never
    // cleared. This pins down a true answer, where the loop only compares two results.
    EXPECT_TRUE(chain_[3]->gameObject()->activeInHierarchy());
}

// A tree's version moves on when an object joins or leaves it, and only then: moves and
// changes in other trees leave it alone.
TEST_F(TransformCacheTest, TreeVersionFollowsObjectsJoiningAndLeavingTheTree) {
    Transform* extra = ActiveScene().CreateGameObject("extra")->transform();
    const struct {
        const char* what;
        // std::function is needed because one step captures extra, which a plain function pointer
        // cannot do.
        std::function<void(Transform* const*, Transform*)> change;
        bool chainChanges;
    } steps[] = {
        {"moved",
         [](Transform* const* c, Transform*) {
             c[2]->set_localPosition({4, 5, 6});
         },
         false},
        {"another tree grows", [&](Transform* const*, Transform* o) { extra->SetParent(o, false); }, false},
        {"joins the chain", [](Transform* const* c, Transform* o) { o->SetParent(c[1], false); }, true},
        {"leaves the chain", [](Transform* const*, Transform* o) { o->SetParent(nullptr, false); }, true},
        {"destroyed inside the chain",
         [](Transform* const* c, Transform*) { ActiveScene().DestroyImmediate(c[3]->gameObject()); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Taken anew for each step, so a change in one step cannot hide or fake a change in the
        // next.
        const uint64_t before = chain_[2]->treeVersion();
        step.change(chain_, other_);
        EXPECT_EQ(chain_[2]->treeVersion() != before, step.chainChanges);
        // The version belongs to the tree, not the object, so the root and n2 must report the same
        // number. Only these two are read because the last step destroys n3.
        EXPECT_EQ(chain_[0]->treeVersion(), chain_[2]->treeVersion());
    }
}

// The empty body is enough: what counts is that the callback is overridden, not what it does.
class Listener : public ComponentT<Listener> {
  public:
    void OnTriggerStay(Collider*) override {}
};
class Quiet : public ComponentT<Quiet> {
  public:
    void Update() override {}
};
// Derives from a component without a ComponentT of its own: it may override anything.
class QuietChild : public Quiet {
  public:
    void OnTriggerEnter(Collider*) override {}
};

TEST(ComponentCallbacks, ObjectsKnowWhichCallbacksTheirComponentsOverride) {
    Engine::Reset();
    GameObject* go = ActiveScene().CreateGameObject("o");
    // A new object already has a transform, and that must add no bits.
    EXPECT_EQ(go->overriddenCallbacks(), 0u);
    Quiet* quiet = go->AddComponent<Quiet>();
    EXPECT_EQ(quiet->OverriddenCallbacks(), Component::kUpdateCallback);
    EXPECT_EQ(go->overriddenCallbacks(), Component::kUpdateCallback);
    Listener* listener = go->AddComponent<Listener>();
    EXPECT_EQ(listener->OverriddenCallbacks(), Component::kTriggerStayCallback);
    EXPECT_EQ(go->overriddenCallbacks(), Component::kTriggerStayCallback | Component::kUpdateCallback);
    Destroy(listener);
    // Destroy only queues the component. The object's bits are checked once the queue has run, and
    // listener must not be used after that.
    ActiveScene().ProcessDestroyQueue();
    EXPECT_EQ(go->overriddenCallbacks(), Component::kUpdateCallback);
    go->AddComponent<QuietChild>();
    EXPECT_EQ(go->overriddenCallbacks(), Component::kAllCallbacks);
    Engine::Reset();
}

}  // namespace
