#pragma once
// The walkable surface of a level: built once from its triangles (or read back from the
// cache), then asked where the floor is, how to get somewhere and whether a way is open.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/nav/nav_types.h"

namespace engine::nav {

namespace detail {
struct NavMeshImpl;
}

enum class PathStatus {
    None,     // start or end is off the mesh, or nothing connects them
    Partial,  // ends at the reachable point nearest to the goal
    Complete,
};

struct Path {
    PathStatus status = PathStatus::None;
    std::vector<Vec3> corners;  // start first, goal (or nearest reachable point) last
};

struct NavRaycastHit {
    bool blocked = false;
    Vec3 point;             // where the way stops; the end point when it is clear
    Vec3 normal;            // of the edge that stopped it; zero when clear
    float distance = 0.0f;  // horizontal distance from the start to `point`
};

enum class MeshOrigin { Built, Cache };

class NavMesh {
  public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Builds the mesh. Returns null and fills `error` when the geometry is unusable.
    static std::unique_ptr<NavMesh> Build(const TriangleSoup& soup, const BuildSettings& settings,
                                          std::string* error);

    // Reads the mesh from `cacheDir` when a file for this exact geometry and settings is there
    // and intact; builds it and writes the file otherwise. A cache that cannot be read or
    // written is logged and only costs a rebuild.
    static std::unique_ptr<NavMesh> LoadOrBuild(const TriangleSoup& soup, const BuildSettings& settings,
                                                const std::filesystem::path& cacheDir, std::string* error,
                                                MeshOrigin* origin = nullptr);

    // Name of the cache file for this input, inside the cache folder.
    static std::string CacheFileName(const TriangleSoup& soup, const BuildSettings& settings);

    const BuildSettings& Settings() const;
    int PolygonCount() const;
    Vec3 BoundsMin() const;
    Vec3 BoundsMax() const;

    // Nearest point of the mesh within a box of half size `extents` around `p`.
    std::optional<Vec3> ClosestPoint(Vec3 p, Vec3 extents = {2.0f, 4.0f, 2.0f}) const;

    // True when the mesh passes within `horizontal` metres (in the ground plane) and
    // `vertical` metres (up or down) of `p`.
    bool IsOnMesh(Vec3 p, float horizontal, float vertical) const;

    // Height of the floor under `p` on the mesh level nearest to it.
    std::optional<float> FloorHeight(Vec3 p) const;

    Path FindPath(Vec3 from, Vec3 to) const;

    // Walks the surface in a straight line from `from` toward `to`. The way is blocked when
    // an edge of the mesh (a wall, a drop) stops it, and also when it arrives under or over
    // `to` on another level (more than a soldier's height away). Starting off the mesh
    // counts as blocked at the start.
    NavRaycastHit Raycast(Vec3 from, Vec3 to) const;

    // Uniform point on the surface (by area). `uniform01` returns numbers in [0, 1).
    std::optional<Vec3> RandomPoint(const std::function<float()>& uniform01) const;

    // The serialised mesh, as stored in the cache.
    const std::vector<unsigned char>& Data() const;

    detail::NavMeshImpl& Impl() const { return *impl_; }

  private:
    explicit NavMesh(std::unique_ptr<detail::NavMeshImpl> impl);
    static std::unique_ptr<NavMesh> FromData(std::vector<unsigned char> data, const BuildSettings& settings,
                                             std::string* error);

    std::unique_ptr<detail::NavMeshImpl> impl_;
};

}  // namespace engine::nav
