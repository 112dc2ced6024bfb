// Navigation costs on the transport ship: building its mesh, ray casts, a crowd step.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#include "engine/core/log.h"
#include "engine/nav/crowd.h"
#include "match/maploader/map_geometry.h"
#include "match/maploader/map_loader.h"
#include "match/maploader/map_validate.h"

namespace {

using engine::Vector3;

// The map is loaded inside a function-local static, so the first call reads the file and later
// calls return the same object. A failed load logs the reason and aborts, so no benchmark runs on
// a half-read map.
const match::MapData& Ship() {
    static const match::MapData map = [] {
        const char* content = std::getenv("SKIRMISH_CONTENT_DIR");
        const std::filesystem::path dir = content ? content : SKIRMISH_SOURCE_DIR "/content";
        match::MapData m;
        std::string error;
        if (!match::LoadMapFile(dir / "maps" / "运输船.json", m, error)) {
            engine::LogError("benchmark map: " + error);
            std::abort();
        }
        return m;
    }();
    return map;
}

// Each call builds a new mesh that the caller owns. The ray and crowd benchmarks call it before
// their loops, which keeps the build out of their times.
std::unique_ptr<engine::nav::NavMesh> BuildShipMesh() {
    std::string error;
    auto mesh = engine::nav::NavMesh::Build(match::NavGeometry(Ship()), match::MapNavSettings(), &error);
    if (!mesh) {
        engine::LogError("benchmark mesh: " + error);
        std::abort();
    }
    return mesh;
}

void BM_BuildShipNavMesh(benchmark::State& state) {
    // The geometry is gathered once here, so the loop times the build and the release of each
    // mesh, not the conversion of the map.
    const auto soup = match::NavGeometry(Ship());
    for (auto _ : state) {
        std::string error;
        auto mesh = engine::nav::NavMesh::Build(soup, match::MapNavSettings(), &error);
        benchmark::DoNotOptimize(mesh.get());
    }
}
BENCHMARK(BM_BuildShipNavMesh)->Unit(benchmark::kMillisecond);

// 1,000 rays between random pairs of roaming points, as bots check their line of fire.
void BM_ThousandNavRaycasts(benchmark::State& state) {
    const auto mesh = BuildShipMesh();
    const auto& points = Ship().roamPoints;
    // The fixed seed repeats the same rays from run to run. Indexing by remainder needs at least
    // one roaming point.
    std::mt19937 gen(7);
    std::vector<std::pair<Vector3, Vector3>> rays;
    for (int i = 0; i < 1000; ++i)
        rays.emplace_back(points[gen() % points.size()].position,
                          points[gen() % points.size()].position + Vector3(0, 1.3f, 0));
    for (auto _ : state) {
        int blocked = 0;
        // The count gives the casts a result that is used, so the compiler can't drop them.
        for (const auto& [from, to] : rays) blocked += mesh->Raycast(from, to).blocked ? 1 : 0;
        benchmark::DoNotOptimize(blocked);
    }
}
BENCHMARK(BM_ThousandNavRaycasts)->Unit(benchmark::kMicrosecond);

// One step of 20 bots walking between roaming points.
void BM_CrowdUpdateTwentyAgents(benchmark::State& state) {
    const auto mesh = BuildShipMesh();
    engine::nav::Crowd crowd(*mesh);
    const auto& map = Ship();
    std::mt19937 gen(11);
    std::vector<engine::nav::AgentId> agents;
    for (int i = 0; i < 20; ++i) {
        // Odd agents start at GR spawns and even ones at BL. Halving the index moves both teams on
        // together: agents 4 and 5 take spawn 2 of their own lists, wrapping round when a list is
        // short.
        const auto& spawns = i % 2 ? map.spawnGR : map.spawnBL;
        engine::nav::AgentParams params;
        params.speed = 5.0f;
        agents.push_back(
            crowd.AddAgent(spawns[static_cast<std::size_t>(i / 2) % spawns.size()].position, params));
    }
    auto retarget = [&](engine::nav::AgentId id) {
        crowd.SetDestination(id, map.roamPoints[gen() % map.roamPoints.size()].position);
    };
    for (auto id : agents) retarget(id);
    for (int i = 0; i < 100; ++i) crowd.Update(0.02f);  // spread out before measuring
    for (auto _ : state) {
        crowd.Update(0.02f);
        // Choosing new destinations is kept off the clock. Agents with less than 1 unit left get
        // another target, so later steps still have walking bots to move.
        state.PauseTiming();
        for (auto id : agents)
            if (crowd.RemainingDistance(id) < 1.0f) retarget(id);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CrowdUpdateTwentyAgents)->Unit(benchmark::kMicrosecond);

}  // namespace
