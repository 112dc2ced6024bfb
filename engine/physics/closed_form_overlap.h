#pragma once
// Whether two trigger-pair shapes overlap where they stand, without Bullet's convex solver.
// Trigger contacts only need to know whether two shapes overlap, not where or how deep, so the
// common pairs are answered in closed form: spheres and capsules against each other (the
// distance between their core segments), and either against a box (the segment's distance to
// the box). The answer is 1 or 0 for those, and -1 for pairs left to the solver (two boxes,
// meshes). Shapes are read as Bullet keeps them: radii and half extents with their margins. Two
// objects of a world whose broadphase bounds miss each other are apart without a closer look.
#include <btBulletCollisionCommon.h>

namespace engine::physics::detail {

int OverlapInClosedForm(const btCollisionObject& x, const btCollisionObject& y);

}  // namespace engine::physics::detail
