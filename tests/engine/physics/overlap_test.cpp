// The closed-form overlap answers of trigger contacts agree with Bullet's general convex solver
// for spheres, capsules and boxes in any pose, away from exact touching.
#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <memory>
#include <random>

#include "engine/physics/closed_form_overlap.h"

namespace {

using engine::physics::detail::OverlapInClosedForm;

std::unique_ptr<btConvexShape> RandomShape(std::mt19937& rng, int kind) {
    std::uniform_real_distribution<btScalar> size(0.05, 2.0);
    switch (kind) {
        case 0:
            return std::make_unique<btSphereShape>(size(rng));
        case 1:
            return std::make_unique<btCapsuleShape>(size(rng), size(rng) * 2);
        case 2:
            return std::make_unique<btCapsuleShapeX>(size(rng), size(rng));
        default:
            return std::make_unique<btBoxShape>(btVector3(size(rng), size(rng), size(rng)));
    }
}

btTransform RandomPose(std::mt19937& rng) {
    std::uniform_real_distribution<btScalar> place(-2, 2), unit(-1, 1);
    btQuaternion q(unit(rng), unit(rng), unit(rng), unit(rng));
    if (q.length2() < 1e-6) q = btQuaternion::getIdentity();
    return btTransform(q.normalized(), btVector3(place(rng), place(rng), place(rng)));
}

TEST(ClosedFormOverlap, AgreesWithTheConvexSolverForEveryShapePair) {
    std::mt19937 rng(7);
    int compared = 0, overlapping = 0;
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            if (x == 3 && y == 3) continue;  // two boxes are left to the solver
            for (int i = 0; i < 3000; ++i) {
                auto sx = RandomShape(rng, x), sy = RandomShape(rng, y);
                btCollisionObject ox, oy;
                ox.setCollisionShape(sx.get());
                oy.setCollisionShape(sy.get());
                ox.setWorldTransform(RandomPose(rng));
                oy.setWorldTransform(RandomPose(rng));
                // The solver measures between the shapes' cores (the shapes without their margins);
                // when the cores overlap, so do the shapes.
                btGjkEpaSolver2::sResults res;
                btScalar d = -1;
                if (btGjkEpaSolver2::Distance(sx.get(), ox.getWorldTransform(), sy.get(),
                                              oy.getWorldTransform(), btVector3(1, 0, 0), res))
                    d = res.distance - sx->getMargin() - sy->getMargin();
                // Bullet rounds box corners by the collision margin: compare clear cases only.
                if (std::abs(d) < 0.06) continue;
                int got = OverlapInClosedForm(ox, oy);
                ASSERT_NE(got, -1) << x << " " << y;
                EXPECT_EQ(got == 1, d < 0)
                    << "shapes " << x << "/" << y << " case " << i << " distance " << d;
                ++compared;
                overlapping += got;
            }
        }
    }
    EXPECT_GT(compared, 30000);
    EXPECT_GT(overlapping, compared / 5);  // both answers well represented
    EXPECT_LT(overlapping, compared * 4 / 5);
}

TEST(ClosedFormOverlap, TwoBoxesAndMeshesAreLeftToTheSolver) {
    btBoxShape a(btVector3(1, 1, 1)), b(btVector3(1, 1, 1));
    btCollisionObject oa, ob;
    oa.setCollisionShape(&a);
    ob.setCollisionShape(&b);
    EXPECT_EQ(OverlapInClosedForm(oa, ob), -1);
}

TEST(ClosedFormOverlap, SegmentGrazingABoxEdgeAndLyingAlongAFace) {
    btBoxShape box(btVector3(1, 1, 1));
    btCollisionObject ob;
    ob.setCollisionShape(&box);
    ob.setWorldTransform(btTransform::getIdentity());
    struct Case {
        btVector3 centre;
        btScalar halfHeight, radius;
        int expected;
    } cases[] = {
        {{0, 0, 1.45}, 3.0, 0.5, 1},   // along the z face, inside its reach
        {{0, 0, 1.55}, 3.0, 0.5, 0},   // just beyond it
        {{1.3, 0, 1.3}, 3.0, 0.5, 1},  // past the edge: 0.42 from it
        {{1.4, 0, 1.4}, 3.0, 0.5, 0},  // 0.57 from the edge
        {{0, 2.4, 0}, 1.0, 0.5, 1},    // end cap 0.4 over the top face
        {{0, 2.6, 0}, 1.0, 0.5, 0},    // 0.6 over it
    };
    for (const Case& c : cases) {
        btCapsuleShape capsule(c.radius, c.halfHeight * 2);
        btCollisionObject oc;
        oc.setCollisionShape(&capsule);
        oc.setWorldTransform(btTransform(btQuaternion::getIdentity(), c.centre));
        EXPECT_EQ(OverlapInClosedForm(oc, ob), c.expected)
            << c.centre.x() << "," << c.centre.y() << "," << c.centre.z();
    }
}

}  // namespace
