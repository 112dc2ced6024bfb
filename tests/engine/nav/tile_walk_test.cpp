// The crowd's own walks over the mesh tile must give Detour's corners and walls to the bit.
#include <DetourCommon.h>
#include <DetourLocalBoundary.h>
#include <DetourPathCorridor.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "engine/nav/detail/corners.h"
#include "engine/nav/detail/navmesh_impl.h"
#include "engine/nav/detail/walls.h"
#include "engine/nav/navmesh.h"
#include "tests/engine/nav/nav_fixture.h"

namespace {

using engine::nav::BuildSettings;
using engine::nav::NavMesh;
using engine::nav::TriangleSoup;

constexpr int kMaxCorners = 4;
// Short enough for the rays of a shortcut to stay clear of the small level's walls now and then.
constexpr float kShortcutRange = 3.0f;
constexpr float kExtents[3] = {1.0f, 2.0f, 1.0f};

// The floor with its wall, pillars to walk around (a grid of them cuts the floor into many polygons) and a
// deck above part of the floor, so that the walls' walk meets polygons lying over one another.
TriangleSoup Level() {
    TriangleSoup soup = navtest::FloorWithWall();
    navtest::AddBox(soup, {-6, 0, 3}, {-5, 3, 4});
    navtest::AddBox(soup, {2, 0, -6}, {3.5f, 3, -4.5f});
    navtest::AddBox(soup, {-8, 2.4f, -8}, {-2, 2.6f, -3});
    for (float x = 1.0f; x < 9.0f; x += 2.5f) {
        for (float z = 2.0f; z < 9.0f; z += 2.5f) navtest::AddBox(soup, {x, 0, z}, {x + 0.6f, 3, z + 0.6f});
    }
    return soup;
}

class TileWalk : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        mesh_ = NavMesh::Build(Level(), BuildSettings{}, &error);
        ASSERT_TRUE(mesh_) << error;
    }

    // A mesh point near a random spot of the level, on the floor or the deck.
    dtPolyRef RandomPoint(std::mt19937& rng, float* out) const {
        std::uniform_real_distribution<float> xz(-9.5f, 9.5f);
        std::uniform_int_distribution<int> level(0, 1);
        const float p[3] = {xz(rng), level(rng) ? 2.6f : 0.0f, xz(rng)};
        return mesh_->Impl().Nearest(p, kExtents, out);
    }

    std::unique_ptr<NavMesh> mesh_;
};

// Detour's corridor shortened towards `next`, against the finder's ray and Detour's merge.
void ExpectSameShortcut(const engine::nav::detail::CornerFinder& finder,
                        engine::nav::detail::NavMeshImpl& nav, const dtPathCorridor& from, const float* next,
                        int trial) {
    dtPathCorridor want;
    want.init(256);
    want.reset(from.getFirstPoly(), from.getPos());
    want.setCorridor(from.getTarget(), from.getPath(), from.getPathCount());
    want.optimizePathVisibility(next, kShortcutRange, nav.query, &nav.filter);

    dtPolyRef path[256];
    int count = from.getPathCount();
    std::copy_n(from.getPath(), count, path);
    dtPolyRef visited[32];
    const int nvisited =
        finder.VisiblePolys(from.getPos(), next, kShortcutRange, from.getFirstPoly(), visited, 32);
    if (nvisited > 0) count = dtMergeCorridorStartShortcut(path, count, 256, visited, nvisited);
    EXPECT_EQ(count, want.getPathCount()) << "trial " << trial;
    EXPECT_TRUE(std::equal(path, path + std::min(count, want.getPathCount()), want.getPath()))
        << "trial " << trial;
}

TEST_F(TileWalk, CornersAndShortcutsAreDetoursOwn) {
    engine::nav::detail::NavMeshImpl& nav = mesh_->Impl();
    ASSERT_TRUE(engine::nav::detail::CornerFinder::Walks(*nav.mesh));
    const engine::nav::detail::CornerFinder finder(*nav.mesh, nav.filter);
    std::mt19937 rng(7);
    int compared = 0;
    std::uniform_real_distribution<float> side(-1.5f, 1.5f);
    for (int trial = 0; trial < 300; ++trial) {
        float start[3], goal[3];
        const dtPolyRef from = RandomPoint(rng, start);
        const dtPolyRef to = RandomPoint(rng, goal);
        if (!from || !to) continue;
        dtPolyRef polys[256];
        int npolys = 0;
        nav.query->findPath(from, to, start, goal, &nav.filter, polys, &npolys, 256);
        if (npolys == 0) continue;
        dtPathCorridor corridor;
        corridor.init(256);
        corridor.reset(from, start);
        corridor.setCorridor(goal, polys, npolys);

        // Along the way, as an agent walks it: a metre towards the next corner at a time and
        // pushed aside now and then, its corridor shortened as Detour's crowd does.
        engine::nav::detail::CorridorEnd end;
        for (int step = 0; step < 12; ++step) {
            float want[kMaxCorners * 3], got[kMaxCorners * 3];
            unsigned char wantFlags[kMaxCorners], gotFlags[kMaxCorners];
            dtPolyRef wantRefs[kMaxCorners], gotRefs[kMaxCorners];
            const int n =
                corridor.findCorners(want, wantFlags, wantRefs, kMaxCorners, nav.query, &nav.filter);
            const int m = finder.Find(corridor.getPos(), corridor.getTarget(), corridor.getPath(),
                                      corridor.getPathCount(), got, gotFlags, gotRefs, kMaxCorners, end);
            ASSERT_EQ(m, n) << "trial " << trial << " step " << step;
            EXPECT_EQ(std::memcmp(got, want, sizeof(float) * 3 * n), 0) << "trial " << trial;
            EXPECT_EQ(std::memcmp(gotFlags, wantFlags, n), 0) << "trial " << trial;
            EXPECT_EQ(std::memcmp(gotRefs, wantRefs, sizeof(dtPolyRef) * n), 0) << "trial " << trial;
            if (n == 0) break;
            const float* next = &want[std::min(1, n - 1) * 3];
            ExpectSameShortcut(finder, nav, corridor, next, trial);
            // And towards a point off the way, which the corridor may meet further on.
            const float* at = corridor.getPos();
            const float probe[3] = {at[0] + 2.0f * side(rng), at[1], at[2] + 2.0f * side(rng)};
            ExpectSameShortcut(finder, nav, corridor, probe, trial);
            corridor.optimizePathVisibility(next, kShortcutRange, nav.query, &nav.filter);
            float dir[3], to[3];
            dtVsub(dir, want, corridor.getPos());
            dir[1] = 0.0f;
            const float len = std::sqrt(dir[0] * dir[0] + dir[2] * dir[2]);
            if (len < 0.05f) break;
            dtVmad(to, corridor.getPos(), dir, std::min(1.0f, len) / len);
            // Pushed aside, as by the others in a crowd.
            const float aside = side(rng);
            to[0] += dir[2] / len * aside;
            to[2] -= dir[0] / len * aside;
            corridor.movePosition(to, nav.query, &nav.filter);
        }
        ++compared;
    }
    EXPECT_GT(compared, 80);
}

TEST_F(TileWalk, WallsAreDetoursOwn) {
    engine::nav::detail::NavMeshImpl& nav = mesh_->Impl();
    engine::nav::detail::WallFinder finder(*nav.mesh, nav.filter);
    std::mt19937 rng(11);
    int compared = 0;
    for (int trial = 0; trial < 300; ++trial) {
        float pos[3];
        const dtPolyRef ref = RandomPoint(rng, pos);
        if (!ref) continue;
        const float range = trial % 2 ? 4.8f : 12.0f;
        dtLocalBoundary want;
        want.update(ref, pos, range, nav.query, &nav.filter);
        engine::nav::detail::WallFinder::Walls got;
        finder.Gather(ref, pos, range, got);
        ASSERT_EQ(got.count, want.getSegmentCount()) << "trial " << trial;
        for (int i = 0; i < got.count; ++i)
            EXPECT_EQ(std::memcmp(got.Segment(i), want.getSegment(i), sizeof(float) * 6), 0)
                << "trial " << trial;
        EXPECT_EQ(std::memcmp(got.center, want.getCenter(), sizeof got.center), 0);
        ++compared;
    }
    EXPECT_GT(compared, 80);
}

}  // namespace
