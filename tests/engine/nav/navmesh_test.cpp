/*
 * Builds meshes from small box levels, queries them for points, paths and rays, and then tests the
 * cache that stores built meshes on disk. The query tests share no state: each builds its own mesh
 * and asks about places whose answer follows from the level's measurements. The cache tests share
 * a fixture with a folder per test and load through one helper, which tells whether a mesh was
 * built or read back. They change the geometry, the settings or the stored bytes between loads,
 * and expect a usable mesh each time whatever the file holds.
 */
#include "engine/nav/navmesh.h"

#include <DetourNavMesh.h>
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <random>

#include "engine/core/log.h"
#include "tests/engine/nav/nav_fixture.h"

namespace {

using engine::nav::BuildSettings;
using engine::nav::MeshOrigin;
using engine::nav::NavMesh;
using engine::nav::PathStatus;
using engine::nav::TriangleSoup;
using engine::nav::Vec3;
using navtest::AddBox;
using navtest::FloorWithWall;

// gtest's ASSERT macros need a function returning void, so a failed build is only recorded here
// and null is returned. Callers assert on the result before they use it.
std::unique_ptr<NavMesh> BuildOrFail(const TriangleSoup& soup) {
    std::string error;
    auto mesh = NavMesh::Build(soup, BuildSettings{}, &error);
    EXPECT_NE(mesh, nullptr) << error;
    return mesh;
}

TEST(NavMesh, FloorIsWalkableAndTheWallIsNot) {
    auto mesh = BuildOrFail(FloorWithWall());
    ASSERT_TRUE(mesh);
    EXPECT_GT(mesh->PolygonCount(), 0);

    const auto onFloor = mesh->ClosestPoint({-5, 1, -5});
    ASSERT_TRUE(onFloor);
    EXPECT_NEAR(onFloor->y, 0.0f, 0.15f);
    EXPECT_TRUE(mesh->IsOnMesh({-5, 0, 5}, 0.5f, 1.0f));
    // Top of the 3 m wall is too narrow to stand on; its middle is not on the mesh.
    EXPECT_FALSE(mesh->IsOnMesh({0, 3, 0}, 0.5f, 1.0f));
    // Against the wall the agent radius keeps the surface away.
    EXPECT_FALSE(mesh->IsOnMesh({0, 0, 0.3f}, 0.1f, 1.0f));
    // Far above the floor.
    EXPECT_FALSE(mesh->IsOnMesh({-5, 3, -5}, 0.5f, 1.0f));
}

TEST(NavMesh, SteepSlopeIsNotWalkable) {
    TriangleSoup soup;
    // The flat floor gives the build something walkable. Without it the ramp alone could make the
    // whole build fail, and the slope would not be tested.
    AddBox(soup, {-5, -0.5f, -5}, {5, 0, 5});
    // A 60 degree ramp, flat floor otherwise.
    const float h = std::tan(60.0f * 3.14159265f / 180.0f) * 2.0f;
    const auto base = static_cast<std::uint32_t>(soup.vertices.size());
    soup.vertices.insert(soup.vertices.end(), {{-2, 0, 10}, {2, 0, 10}, {2, h, 12}, {-2, h, 12}});
    // Wound so that the normal points up: for the first triangle cross(b - a, c - a) is (0, 8,
    // -4h). The ramp is therefore turned down for its slope and not for facing the ground. Its
    // indices start at 8, after the box's corners.
    for (std::uint32_t i : {0u, 3u, 2u, 0u, 2u, 1u}) soup.indices.push_back(base + i);
    auto mesh = BuildOrFail(soup);
    ASSERT_TRUE(mesh);
    EXPECT_FALSE(mesh->IsOnMesh({0, h / 2, 11}, 0.3f, 0.5f));
}

TEST(NavMesh, BadGeometryGivesAnError) {
    const Vec3 nan{std::numeric_limits<float>::quiet_NaN(), 0, 0};
    struct Case {
        const char* name;
        TriangleSoup soup;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"index out of range", {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7}}});
    cases.push_back({"partial triangle", {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}}});
    cases.push_back({"not a number", {{{0, 0, 0}, nan, {0, 0, 1}}, {0, 2, 1}}});
    TriangleSoup wallOnly;
    wallOnly.vertices = {{0, 0, 0}, {0, 3, 0}, {4, 3, 0}, {4, 0, 0}};
    wallOnly.indices = {0, 1, 2, 0, 2, 3};
    cases.push_back({"nothing walkable", wallOnly});
    TriangleSoup huge;
    AddBox(huge, {0, 0, 0}, {5000, 1, 5000});
    cases.push_back({"too large", huge});

    // Each case must give both a null mesh and a message. The string is new on every pass, so text
    // left by an earlier case cannot satisfy the check. The last two cases are well-formed
    // triangles: an upright wall with no ground, and a box 5000 on a side.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(NavMesh::Build(c.soup, BuildSettings{}, &error), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    BuildSettings flat;
    // Here the geometry is good and the setting is not: 95 degrees is steeper than upright.
    flat.agentMaxSlope = 95.0f;
    std::string error;
    EXPECT_EQ(NavMesh::Build(FloorWithWall(), flat, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(NavMesh, PathGoesAroundTheWall) {
    auto mesh = BuildOrFail(FloorWithWall());
    ASSERT_TRUE(mesh);
    const auto path = mesh->FindPath({-5, 0, -5}, {-5, 0, 5});
    ASSERT_EQ(path.status, PathStatus::Complete);
    // A straight path needs no more than its two ends, so a third corner proves a bend.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.back().x, -5.0f, 0.05f);
    EXPECT_NEAR(path.corners.back().z, 5.0f, 0.05f);
    // The way round passes the open end of the wall.
    bool throughGap = false;
    // The wall ends at x = 6 and is 0.25 thick to either side. With a clearance of about 0.4 the
    // path turns near (6.4, -0.65) and (6.4, 0.65), inside these limits.
    for (const Vec3& c : path.corners) throughGap |= c.x > 6.0f && std::fabs(c.z) < 1.0f;
    EXPECT_TRUE(throughGap);
}

TEST(NavMesh, PathToAnIslandIsPartial) {
    TriangleSoup soup = FloorWithWall();
    AddBox(soup, {20, 2, -3}, {26, 2.5f, 3});  // a raised platform nobody can climb onto
    auto mesh = BuildOrFail(soup);
    ASSERT_TRUE(mesh);
    // The goal lies on the mesh of the platform, which has no link to the floor. The path
    // therefore stops on the floor, whose edge is at x = 10. The later goal at (100, 0, 100) has
    // no mesh near it at all and gives None instead.
    const auto path = mesh->FindPath({-5, 0, -5}, {23, 2.5f, 0});
    EXPECT_EQ(path.status, PathStatus::Partial);
    ASSERT_FALSE(path.corners.empty());
    EXPECT_LT(path.corners.back().x, 10.0f);
    EXPECT_EQ(mesh->FindPath({-5, 0, -5}, {100, 0, 100}).status, PathStatus::None);
}

TEST(NavMesh, RaycastIsBlockedByAWallAndClearInTheOpen) {
    TriangleSoup soup = FloorWithWall();
    AddBox(soup, {-9, 4, 3}, {-1, 4.3f, 9});  // a gallery above the floor, reached by nothing
    auto mesh = BuildOrFail(soup);
    ASSERT_TRUE(mesh);

    const auto blocked = mesh->Raycast({-5, 0, -5}, {-5, 1.3f, 5});
    EXPECT_TRUE(blocked.blocked);
    EXPECT_LT(blocked.point.z, 0.0f);
    EXPECT_GT(blocked.point.z, -1.0f);
    // From z = -5 to the wall's middle is 5. Half the wall's thickness and the agent's radius come
    // off that, leaving 4.35.
    EXPECT_NEAR(blocked.distance, 5.0f - 0.25f - 0.4f, 0.3f);

    const auto clear = mesh->Raycast({-5, 0, -5}, {5, 1.3f, -8});
    EXPECT_FALSE(clear.blocked);
    EXPECT_FLOAT_EQ(clear.point.x, 5.0f);

    // Through the gap the ray reaches the far side.
    EXPECT_FALSE(mesh->Raycast({8, 0, -5}, {8, 1.0f, 5}).blocked);
    // Same column on another level: not reachable in a straight line.
    EXPECT_TRUE(mesh->Raycast({-5, 0, -5}, {-5, 5.6f, -4}).blocked);
    // Starting off the mesh.
    EXPECT_TRUE(mesh->Raycast({50, 0, 50}, {-5, 0, -5}).blocked);
}

TEST(NavMesh, RandomPointsLieOnTheMeshAndRepeatWithTheSeed) {
    auto mesh = BuildOrFail(FloorWithWall());
    ASSERT_TRUE(mesh);
    // Each call starts a new generator, so equal seeds must give equal points, compared below
    // exactly and not within a tolerance.
    auto draw = [&](unsigned seed) {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        std::vector<Vec3> points;
        for (int i = 0; i < 200; ++i) points.push_back(*mesh->RandomPoint([&] { return u(gen); }));
        return points;
    };
    const auto a = draw(7);
    const auto b = draw(7);
    int north = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i], b[i]);
        EXPECT_TRUE(mesh->IsOnMesh(a[i], 0.05f, 0.2f));
        // The two halves of the floor are the same size, so about 100 of the 200 points should
        // fall on each side. The bounds of 60 and 140 leave room for chance.
        north += a[i].z > 0 ? 1 : 0;
    }
    // Both halves of the floor get their share.
    EXPECT_GT(north, 60);
    EXPECT_LT(north, 140);
}

class NavCache : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name keeps tests out of each other's folders. The folder is emptied first, so
        // that a run cut short earlier cannot leave a file that turns an expected build into a
        // cache hit.
        dir_ = std::filesystem::temp_directory_path() /
               ("skirmish-navcache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::unique_ptr<NavMesh> Load(const TriangleSoup& soup, MeshOrigin* origin) {
        std::string error;
        auto mesh = NavMesh::LoadOrBuild(soup, BuildSettings{}, dir_, &error, origin);
        EXPECT_NE(mesh, nullptr) << error;
        return mesh;
    }

    std::filesystem::path dir_;
};

TEST_F(NavCache, ReusedWhileTheGeometryIsTheSameAndRebuiltWhenItChanges) {
    const TriangleSoup soup = FloorWithWall();
    MeshOrigin origin{};
    auto first = Load(soup, &origin);
    EXPECT_EQ(origin, MeshOrigin::Built);
    const auto file = dir_ / NavMesh::CacheFileName(soup, BuildSettings{});
    EXPECT_TRUE(std::filesystem::exists(file));

    auto second = Load(soup, &origin);
    EXPECT_EQ(origin, MeshOrigin::Cache);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Data(), second->Data());
    EXPECT_TRUE(second->Raycast({-5, 0, -5}, {-5, 1, 5}).blocked);

    TriangleSoup moved = soup;
    // The last vertex is the wall's upper corner at (6, 3, 0.25). Moving this one corner is enough
    // to change the file name and force a new build.
    moved.vertices.back().x += 0.5f;
    Load(moved, &origin);
    EXPECT_EQ(origin, MeshOrigin::Built);
    EXPECT_NE(NavMesh::CacheFileName(moved, BuildSettings{}), NavMesh::CacheFileName(soup, BuildSettings{}));

    BuildSettings wider;
    wider.agentRadius = 0.6f;
    EXPECT_NE(NavMesh::CacheFileName(soup, wider), NavMesh::CacheFileName(soup, BuildSettings{}));
}

TEST_F(NavCache, DamagedFileIsRebuiltNotTrusted) {
    const TriangleSoup soup = FloorWithWall();
    MeshOrigin origin{};
    Load(soup, &origin);
    const auto file = dir_ / NavMesh::CacheFileName(soup, BuildSettings{});
    const auto size = std::filesystem::file_size(file);

    // Each pass relies on the one before: its load rebuilds and rewrites the file, so the next
    // kind of damage again starts from a whole file of the same size. The file's name stays right
    // throughout, so only its content can give the damage away.
    for (const char* damage : {"flip", "truncate", "garbage"}) {
        if (std::string(damage) == "flip") {
            // Opening for both reading and writing keeps the existing bytes. Output alone would
            // empty the file, and this case would no longer be a single changed byte.
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(static_cast<std::streamoff>(size / 2));
            f.put('\x5a');
        } else if (std::string(damage) == "truncate") {
            std::filesystem::resize_file(file, size / 3);
        } else {
            std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a navigation mesh";
        }
        engine::LogCapture log;
        auto mesh = Load(soup, &origin);
        EXPECT_EQ(origin, MeshOrigin::Built) << damage;
        EXPECT_TRUE(log.Contains("damaged")) << damage;
        ASSERT_TRUE(mesh);
        EXPECT_TRUE(mesh->IsOnMesh({-5, 0, -5}, 0.5f, 1.0f));
        Load(soup, &origin);
        EXPECT_EQ(origin, MeshOrigin::Cache) << "rewritten after " << damage;
    }
}

// The arrays of a cached tile, located the way Detour lays them out behind its header.
struct TileArrays {
    explicit TileArrays(unsigned char* data) : header(reinterpret_cast<dtMeshHeader*>(data)) {
        // Rounds up to a multiple of 4, so 5 becomes 8 and 8 stays 8. All offsets come from the
        // header's counts as they are now; changing a count later does not move the pointers.
        auto align = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
        std::size_t at = align(sizeof(dtMeshHeader));
        verts = reinterpret_cast<float*>(data + at);
        at += align(sizeof(float) * 3 * header->vertCount);
        polys = reinterpret_cast<dtPoly*>(data + at);
        // The links lie between the polygons and the detail meshes. They get no pointer, but their
        // size has to be counted or every later array would be misplaced.
        at += align(sizeof(dtPoly) * header->polyCount) + align(sizeof(dtLink) * header->maxLinkCount);
        details = reinterpret_cast<dtPolyDetail*>(data + at);
        at += align(sizeof(dtPolyDetail) * header->detailMeshCount) +
              align(sizeof(float) * 3 * header->detailVertCount);
        detailTris = data + at;
        at += align(4 * header->detailTriCount);
        bvNodes = reinterpret_cast<dtBVNode*>(data + at);
    }
    dtMeshHeader* header;
    float* verts;
    dtPoly* polys;
    dtPolyDetail* details;
    unsigned char* detailTris;
    dtBVNode* bvNodes;
};

// Rewrites the mesh data of a cache file and signs it again, as a deliberate edit would.
void AlterCache(const std::filesystem::path& file, const std::function<void(TileArrays&)>& change) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // The hash takes 32 bytes from offset 56, so it ends at 88, exactly where the mesh data
    // begins.
    constexpr std::size_t kHeader = 88, kDataHashAt = 56;
    ASSERT_GT(bytes.size(), kHeader);
    std::vector<unsigned char> data(bytes.begin() + kHeader, bytes.end());
    TileArrays tile(data.data());
    change(tile);
    unsigned char hash[32];
    // Hashed after the change, so the stored hash matches the altered data and a hash check alone
    // would accept the file.
    SHA256(data.data(), data.size(), hash);
    std::memcpy(bytes.data() + kDataHashAt, hash, sizeof hash);
    std::memcpy(bytes.data() + kHeader, data.data(), data.size());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Cached data is checked index by index before Detour sees it: a well-signed file whose
// counts or indices point outside its arrays is rebuilt, never handed over.
TEST_F(NavCache, AlteredAndResignedDataIsRebuiltNotHandedToDetour) {
    const TriangleSoup soup = FloorWithWall();
    MeshOrigin origin{};
    Load(soup, &origin);
    const auto file = dir_ / NavMesh::CacheFileName(soup, BuildSettings{});
    std::ifstream in(file, std::ios::binary);
    const std::string pristine((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();

    // Most cases push a count or index out of its array. The last two keep every index in range
    // and break only the mesh's structure: the order of a polygon's corners, and the agreement
    // between neighbours.
    const struct {
        const char* what;
        std::function<void(TileArrays&)> change;
    } cases[] = {
        {"polygon count", [](TileArrays& t) { t.header->polyCount += 1000; }},
        {"no links", [](TileArrays& t) { t.header->maxLinkCount = 0; }},
        {"polygon vertex", [](TileArrays& t) { t.polys[0].verts[1] = 0xfff0; }},
        {"polygon vertex count", [](TileArrays& t) { t.polys[0].vertCount = 200; }},
        {"neighbour",
         [](TileArrays& t) { t.polys[0].neis[0] = static_cast<unsigned short>(t.header->polyCount + 5); }},
        {"detail triangles", [](TileArrays& t) { t.details[0].triBase = 1000000; }},
        {"detail corner", [](TileArrays& t) { t.detailTris[0] = 250; }},
        {"tree leaf", [](TileArrays& t) { t.bvNodes[0].i = t.header->polyCount + 3; }},
        {"tree escape", [](TileArrays& t) { t.bvNodes[0].i = -100000; }},
        {"vertex", [](TileArrays& t) { t.verts[0] = std::numeric_limits<float>::quiet_NaN(); }},
        {"bounds", [](TileArrays& t) { t.header->bmax[0] = t.header->bmin[0]; }},
        {"detail without triangles", [](TileArrays& t) { t.details[0].triCount = 0; }},
        {"corners swapped", [](TileArrays& t) { std::swap(t.polys[0].verts[0], t.polys[0].verts[1]); }},
        {"neighbour one way",
         [](TileArrays& t) {
             for (int j = 0; j < t.polys[0].vertCount; ++j) {
                 unsigned short& nei = t.polys[0].neis[j];
                 // Neighbours are stored as index + 1, with 0 for none and a flag for links out of
                 // the tile; both of those are left alone. The new value is the next polygon,
                 // wrapping round: of 10 polygons, 3 becomes 4 and 10 becomes 1. It stays valid,
                 // but that polygon need not point back.
                 if (nei != 0 && !(nei & DT_EXT_LINK))
                     nei = static_cast<unsigned short>(nei % t.header->polyCount + 1);
             }
         }},
    };
    for (const auto& c : cases) {
        // Starting from the untouched bytes keeps each case to a single alteration.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << pristine;
        AlterCache(file, c.change);
        engine::LogCapture log;
        auto mesh = Load(soup, &origin);
        EXPECT_EQ(origin, MeshOrigin::Built) << c.what;
        EXPECT_TRUE(log.Contains("damaged")) << c.what;
        ASSERT_TRUE(mesh) << c.what;
        EXPECT_TRUE(mesh->IsOnMesh({-5, 0, -5}, 0.5f, 1.0f)) << c.what;
    }
}

TEST_F(NavCache, UnwritableFolderStillGivesAMesh) {
    std::filesystem::create_directories(dir_.parent_path());
    // A plain file at the folder's path means that no folder can be made there. The failed write
    // must only be logged, and the built mesh still returned.
    std::ofstream(dir_) << "a file where the folder should be";
    MeshOrigin origin{};
    engine::LogCapture log;
    auto mesh = Load(FloorWithWall(), &origin);
    EXPECT_TRUE(mesh);
    EXPECT_EQ(origin, MeshOrigin::Built);
    EXPECT_TRUE(log.Contains("could not write navigation cache"));
    std::filesystem::remove(dir_);
}

}  // namespace
