#include "engine/nav/crowd.h"

#include <DetourCommon.h>
#include <DetourObstacleAvoidance.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "engine/nav/detail/corners.h"
#include "engine/nav/detail/navmesh_impl.h"
#include "engine/nav/detail/walls.h"

namespace engine::nav {

namespace {

using detail::F3;
using detail::ToVec;

constexpr int kMaxCorridor = 256;
// As Detour's corridor: the polygons a shortcut's ray may cross.
constexpr int kMaxShortcutPolys = 32;
// As Detour's crowd: the next few corners steer; the rest of the way counts as a straight line.
constexpr int kMaxCorners = 4;
constexpr int kMaxNeighbours = 16;
constexpr int kMaxSegments = 48;
constexpr int kCollisionPasses = 4;
// Slack for rounding when a collision pass skips agents too far apart to touch.
constexpr float kApartMargin = 1e-3f;
constexpr float kArriveDistance = 0.05f;
constexpr float kTopologyPeriod = 0.5f;
// An avoidance is used again while the wanted velocity stays within this share of the top speed.
constexpr float kAvoidanceReuse = 0.1f;
// Frames between two samplings of an agent's avoidance: with other agents or obstacles in its
// range, and with nothing but walls there.
constexpr unsigned kAvoidancePeriod = 2;
constexpr unsigned kLoneAvoidancePeriod = 4;
constexpr float kPlaceExtents[3] = {1.0f, 2.0f, 1.0f};
constexpr float kTargetExtents[3] = {2.0f, 4.0f, 2.0f};

float Length2D(const float* v) {
    return std::sqrt(v[0] * v[0] + v[2] * v[2]);
}

void Clamp2D(float* v, float max) {
    const float len = Length2D(v);
    if (len > max && len > 0.0f) {
        v[0] *= max / len;
        v[2] *= max / len;
    }
}

// A circle the avoidance steers around: another agent or a cylinder obstacle.
struct Near {
    float dist;
    const float* pos;
    float radius;
    const float* vel;
    const float* dvel;
};

}  // namespace

struct Crowd::Agent {
    AgentId id = kInvalidId;
    AgentParams params;
    bool enabled = true;
    bool onMesh = false;
    bool stopped = false;
    bool hasPath = false;
    bool partial = false;
    dtPathCorridor corridor;
    detail::WallFinder::Walls walls;
    float pos[3] = {0, 0, 0};    // last known position, also while off the mesh
    float npos[3] = {0, 0, 0};   // candidate position during an update
    float vel[3] = {0, 0, 0};    // steering velocity
    float dvel[3] = {0, 0, 0};   // wanted velocity
    float nvel[3] = {0, 0, 0};   // wanted velocity after avoidance
    float moved[3] = {0, 0, 0};  // velocity actually moved in the last update
    float destination[3] = {0, 0, 0};
    float corners[kMaxCorners * 3] = {};
    unsigned char cornerFlags[kMaxCorners] = {};
    dtPolyRef cornerPolys[kMaxCorners] = {};
    int ncorners = 0;
    detail::CorridorEnd end;
    // What the corners were found for: the corridor's position, target and polygons (-1: none).
    float cornersPos[3] = {0, 0, 0};
    float cornersTarget[3] = {0, 0, 0};
    dtPolyRef cornersPath[kMaxCorridor] = {};
    int cornersPathCount = -1;
    // The last move went nowhere, from and to where the corridor now is, on this polygon: the
    // same move again would find the same.
    bool resting = false;
    dtPolyRef restPoly = 0;
    float remaining = 0.0f;
    float topologyTimer = 0.0f;
    // The last avoidance: how it changed the wanted velocity, and the wanted velocity it was for.
    bool avoided = false;
    bool alone = false;  // no agent or obstacle was in range
    float avoidance[3] = {0, 0, 0};
    float avoidedFor[3] = {0, 0, 0};
};

struct Crowd::Obstacle {
    bool box = false;
    bool enabled = true;
    float pos[3] = {0, 0, 0};  // cylinder: base centre; box: centre
    float prev[3] = {0, 0, 0};
    float vel[3] = {0, 0, 0};
    float radius = 0.0f;        // cylinder
    float height = 0.0f;        // cylinder
    float half[3] = {0, 0, 0};  // box
    float yaw = 0.0f;           // box, radians
    float cosYaw = 1.0f;        // of `yaw`, kept for the update
    float sinYaw = 0.0f;

    float Bottom() const { return box ? pos[1] - half[1] : pos[1]; }
    float Top() const { return box ? pos[1] + half[1] : pos[1] + height; }

    // Footprint corners of a box, counter-clockwise seen from above.
    void Corners(float y, float out[4][3]) const {
        const float c = cosYaw;
        const float s = sinYaw;
        const float lx[4] = {-half[0], half[0], half[0], -half[0]};
        const float lz[4] = {-half[2], -half[2], half[2], half[2]};
        for (int i = 0; i < 4; ++i) {
            out[i][0] = pos[0] + lx[i] * c + lz[i] * s;
            out[i][1] = y;
            out[i][2] = pos[2] - lx[i] * s + lz[i] * c;
        }
    }
};

struct Crowd::Backend {
    Backend() { avoidance = dtAllocObstacleAvoidanceQuery(); }
    ~Backend() { dtFreeObstacleAvoidanceQuery(avoidance); }
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    dtObstacleAvoidanceQuery* avoidance = nullptr;
    dtObstacleAvoidanceParams avoidanceParams{};
    std::optional<detail::CornerFinder> corners;
    std::optional<detail::WallFinder> walls;
    // Kept between updates so that a step allocates nothing: the agents that move in it (in id
    // order), the circles near one of them, the positions of a collision pass.
    std::vector<Agent*> active;
    std::vector<const Obstacle*> obstacles;  // the enabled ones, in id order
    std::vector<Near> near;
    std::vector<std::array<float, 3>> next;
    std::vector<std::array<float, 3>> start;  // the positions before the first pass
    std::vector<float> apart;                 // the agents' distances then, a row an agent
};

Crowd::Crowd(const NavMesh& mesh) : mesh_(mesh), backend_(std::make_unique<Backend>()) {
    backend_->avoidance->init(kMaxNeighbours, kMaxSegments);
    if (detail::CornerFinder::Walks(*mesh.Impl().mesh))
        backend_->corners.emplace(*mesh.Impl().mesh, mesh.Impl().filter);
    backend_->walls.emplace(*mesh.Impl().mesh, mesh.Impl().filter);
    dtObstacleAvoidanceParams& p = backend_->avoidanceParams;
    p.velBias = 0.5f;
    p.weightDesVel = 2.0f;
    p.weightCurVel = 0.75f;
    p.weightSide = 0.75f;
    p.weightToi = 2.5f;
    p.horizTime = 2.5f;
    // Detour's "medium" sampling: two refinements of two rings of five directions, 22 candidate
    // velocities an agent a frame.
    p.gridSize = 33;
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 2;
}

Crowd::~Crowd() = default;

Crowd::Agent* Crowd::Find(AgentId id) {
    return id >= 0 && id < static_cast<AgentId>(agents_.size()) ? agents_[static_cast<size_t>(id)].get()
                                                                : nullptr;
}

const Crowd::Agent* Crowd::Find(AgentId id) const {
    return id >= 0 && id < static_cast<AgentId>(agents_.size()) ? agents_[static_cast<size_t>(id)].get()
                                                                : nullptr;
}

bool Crowd::Place(Agent& agent, const float* position) {
    detail::NavMeshImpl& nav = mesh_.Impl();
    float nearest[3];
    const dtPolyRef ref = nav.Nearest(position, kPlaceExtents, nearest);
    agent.hasPath = false;
    agent.partial = false;
    agent.ncorners = 0;
    agent.remaining = 0.0f;
    dtVset(agent.vel, 0, 0, 0);
    dtVset(agent.dvel, 0, 0, 0);
    dtVset(agent.moved, 0, 0, 0);
    agent.avoided = false;
    agent.resting = false;
    agent.cornersPathCount = -1;
    agent.walls.Reset();
    if (ref == 0) {
        agent.onMesh = false;
        dtVcopy(agent.pos, position);
        return false;
    }
    agent.corridor.reset(ref, nearest);
    agent.onMesh = true;
    dtVcopy(agent.pos, nearest);
    return true;
}

AgentId Crowd::AddAgent(Vec3 position, const AgentParams& params) {
    auto agent = std::make_unique<Agent>();
    agent->params = params;
    agent->corridor.init(kMaxCorridor);
    Place(*agent, F3(position).data());
    const AgentId id = nextAgent_++;
    agent->id = id;
    agents_.push_back(std::move(agent));
    ++agentCount_;
    return id;
}

void Crowd::RemoveAgent(AgentId id) {
    if (Find(id)) {
        agents_[static_cast<size_t>(id)].reset();
        --agentCount_;
    }
}

bool Crowd::Contains(AgentId id) const {
    return Find(id) != nullptr;
}

void Crowd::SetEnabled(AgentId id, bool enabled) {
    Agent* a = Find(id);
    if (!a || a->enabled == enabled) return;
    a->enabled = enabled;
    if (enabled) {
        const float at[3] = {a->pos[0], a->pos[1], a->pos[2]};
        Place(*a, at);
    } else {
        dtVset(a->vel, 0, 0, 0);
        dtVset(a->moved, 0, 0, 0);
    }
}

bool Crowd::Enabled(AgentId id) const {
    const Agent* a = Find(id);
    return a && a->enabled;
}

bool Crowd::IsOnMesh(AgentId id) const {
    const Agent* a = Find(id);
    return a && a->onMesh;
}

bool Crowd::Warp(AgentId id, Vec3 position) {
    Agent* a = Find(id);
    if (!a) return false;
    return Place(*a, F3(position).data());
}

bool Crowd::Plan(Agent& agent, const float* destination) {
    detail::NavMeshImpl& nav = mesh_.Impl();
    float goal[3];
    const dtPolyRef goalRef = nav.Nearest(destination, kTargetExtents, goal);
    if (goalRef == 0) return false;

    // A target that only crept a little (an enemy being chased) slides the corridor's end.
    if (agent.hasPath && dtVdist2DSqr(goal, agent.corridor.getTarget()) < 1.0f &&
        agent.corridor.moveTargetPosition(goal, nav.query, &nav.filter) &&
        agent.corridor.getLastPoly() == goalRef) {
        dtVcopy(agent.destination, destination);
        UpdateCorners(agent);
        return true;
    }

    dtPolyRef polys[kMaxCorridor];
    int npolys = 0;
    const dtStatus status =
        nav.query->findPath(agent.corridor.getFirstPoly(), goalRef, agent.corridor.getPos(), goal,
                            &nav.filter, polys, &npolys, kMaxCorridor);
    if (dtStatusFailed(status) || npolys == 0) return false;
    agent.partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || polys[npolys - 1] != goalRef;
    if (agent.partial) {
        float clamped[3];
        nav.query->closestPointOnPoly(polys[npolys - 1], goal, clamped, nullptr);
        dtVcopy(goal, clamped);
    }
    agent.corridor.setCorridor(goal, polys, npolys);
    agent.hasPath = true;
    dtVcopy(agent.destination, destination);
    UpdateCorners(agent);
    return true;
}

bool Crowd::SetDestination(AgentId id, Vec3 destination) {
    Agent* a = Find(id);
    if (!a || !a->enabled || !a->onMesh) return false;
    return Plan(*a, F3(destination).data());
}

void Crowd::ResetPath(AgentId id) {
    Agent* a = Find(id);
    if (!a) return;
    a->hasPath = false;
    a->partial = false;
    a->ncorners = 0;
    a->remaining = 0.0f;
    a->cornersPathCount = -1;
    if (a->onMesh) a->corridor.reset(a->corridor.getFirstPoly(), a->pos);
}

bool Crowd::HasPath(AgentId id) const {
    const Agent* a = Find(id);
    return a && a->hasPath;
}

bool Crowd::PathPartial(AgentId id) const {
    const Agent* a = Find(id);
    return a && a->hasPath && a->partial;
}

Vec3 Crowd::Destination(AgentId id) const {
    const Agent* a = Find(id);
    return a ? ToVec(a->destination) : Vec3{};
}

void Crowd::SetStopped(AgentId id, bool stopped) {
    if (Agent* a = Find(id)) a->stopped = stopped;
}

bool Crowd::Stopped(AgentId id) const {
    const Agent* a = Find(id);
    return a && a->stopped;
}

void Crowd::SetSpeed(AgentId id, float speed) {
    if (Agent* a = Find(id)) a->params.speed = std::isfinite(speed) ? std::max(speed, 0.0f) : 0.0f;
}

void Crowd::SetParams(AgentId id, const AgentParams& params) {
    if (Agent* a = Find(id)) a->params = params;
}

const AgentParams& Crowd::Params(AgentId id) const {
    static const AgentParams none{};
    const Agent* a = Find(id);
    return a ? a->params : none;
}

Vec3 Crowd::Position(AgentId id) const {
    const Agent* a = Find(id);
    return a ? ToVec(a->pos) : Vec3{};
}

Vec3 Crowd::Velocity(AgentId id) const {
    const Agent* a = Find(id);
    return a ? ToVec(a->moved) : Vec3{};
}

float Crowd::CurrentSpeed(AgentId id) const {
    const Agent* a = Find(id);
    return a ? Length2D(a->moved) : 0.0f;
}

float Crowd::RemainingDistance(AgentId id) const {
    const Agent* a = Find(id);
    return a && a->hasPath ? a->remaining : 0.0f;
}

ObstacleId Crowd::AddCylinderObstacle(Vec3 base, float radius, float height) {
    auto o = std::make_unique<Obstacle>();
    const auto p = F3(base);
    dtVcopy(o->pos, p.data());
    dtVcopy(o->prev, p.data());
    o->radius = std::max(radius, 0.0f);
    o->height = std::max(height, 0.0f);
    const ObstacleId id = nextObstacle_++;
    obstacles_.emplace(id, std::move(o));
    return id;
}

ObstacleId Crowd::AddBoxObstacle(Vec3 centre, Vec3 halfExtents, float yawDegrees) {
    auto o = std::make_unique<Obstacle>();
    o->box = true;
    const auto p = F3(centre);
    const auto h = F3(halfExtents);
    dtVcopy(o->pos, p.data());
    dtVcopy(o->prev, p.data());
    for (int i = 0; i < 3; ++i) o->half[i] = std::max(h[i], 0.0f);
    o->yaw = yawDegrees * static_cast<float>(M_PI) / 180.0f;
    const ObstacleId id = nextObstacle_++;
    obstacles_.emplace(id, std::move(o));
    return id;
}

void Crowd::MoveObstacle(ObstacleId id, Vec3 position, float yawDegrees) {
    auto it = obstacles_.find(id);
    if (it == obstacles_.end()) return;
    const auto p = F3(position);
    dtVcopy(it->second->pos, p.data());
    if (it->second->box) it->second->yaw = yawDegrees * static_cast<float>(M_PI) / 180.0f;
}

void Crowd::SetObstacleEnabled(ObstacleId id, bool enabled) {
    auto it = obstacles_.find(id);
    if (it != obstacles_.end()) it->second->enabled = enabled;
}

void Crowd::RemoveObstacle(ObstacleId id) {
    obstacles_.erase(id);
}

bool Crowd::CornersHold(const Agent& agent) const {
    const dtPathCorridor& c = agent.corridor;
    return agent.cornersPathCount == c.getPathCount() &&
           std::memcmp(agent.cornersPos, c.getPos(), sizeof agent.cornersPos) == 0 &&
           std::memcmp(agent.cornersTarget, c.getTarget(), sizeof agent.cornersTarget) == 0 &&
           std::equal(c.getPath(), c.getPath() + c.getPathCount(), agent.cornersPath);
}

void Crowd::UpdateCorners(Agent& agent) {
    if (agent.hasPath && CornersHold(agent)) return;
    agent.ncorners = 0;
    agent.remaining = 0.0f;
    agent.cornersPathCount = -1;
    if (!agent.hasPath) return;
    detail::NavMeshImpl& nav = mesh_.Impl();
    const dtPathCorridor& c = agent.corridor;
    dtVcopy(agent.cornersPos, c.getPos());
    dtVcopy(agent.cornersTarget, c.getTarget());
    std::copy_n(c.getPath(), c.getPathCount(), agent.cornersPath);
    agent.cornersPathCount = c.getPathCount();
    if (backend_->corners) {
        agent.ncorners =
            backend_->corners->Find(agent.corridor.getPos(), agent.corridor.getTarget(),
                                    agent.corridor.getPath(), agent.corridor.getPathCount(), agent.corners,
                                    agent.cornerFlags, agent.cornerPolys, kMaxCorners, agent.end);
    } else {
        agent.ncorners = agent.corridor.findCorners(agent.corners, agent.cornerFlags, agent.cornerPolys,
                                                    kMaxCorners, nav.query, &nav.filter);
    }
    float from[3];
    dtVcopy(from, agent.pos);
    for (int i = 0; i < agent.ncorners; ++i) {
        agent.remaining += dtVdist(from, &agent.corners[i * 3]);
        dtVcopy(from, &agent.corners[i * 3]);
    }
    const bool reachesEnd =
        agent.ncorners > 0 && (agent.cornerFlags[agent.ncorners - 1] & DT_STRAIGHTPATH_END);
    if (!reachesEnd) agent.remaining += dtVdist(from, agent.corridor.getTarget());
}

// The corners are those of the agent's present position (every change of the corridor finds
// them again); they need finding again only when the corridor takes a shortcut.
void Crowd::ShortcutToVisibleCorner(Agent& agent) {
    const float* next = &agent.corners[std::min(1, agent.ncorners - 1) * 3];
    const float range = agent.params.radius * 30.0f;
    if (backend_->corners) {
        dtPolyRef visited[kMaxShortcutPolys];
        const int nvisited = backend_->corners->VisiblePolys(
            agent.corridor.getPos(), next, range, agent.corridor.getFirstPoly(), visited, kMaxShortcutPolys);
        if (nvisited == 0) return;
        const int count = agent.corridor.getPathCount();
        dtPolyRef path[kMaxCorridor];
        std::copy_n(agent.corridor.getPath(), count, path);
        const int merged = dtMergeCorridorStartShortcut(path, count, kMaxCorridor, visited, nvisited);
        if (merged == count && std::equal(path, path + count, agent.corridor.getPath())) return;
        agent.corridor.setCorridor(agent.corridor.getTarget(), path, merged);
        UpdateCorners(agent);
        return;
    }
    detail::NavMeshImpl& nav = mesh_.Impl();
    const int count = agent.corridor.getPathCount();
    dtPolyRef before[kMaxCorridor];
    std::copy_n(agent.corridor.getPath(), count, before);
    agent.corridor.optimizePathVisibility(next, range, nav.query, &nav.filter);
    if (agent.corridor.getPathCount() != count ||
        !std::equal(before, before + count, agent.corridor.getPath()))
        UpdateCorners(agent);
}

void Crowd::Steer(Agent& agent, float dt) {
    dtVset(agent.dvel, 0, 0, 0);
    if (!agent.hasPath || agent.stopped || agent.params.speed <= 0.0f) return;
    detail::NavMeshImpl& nav = mesh_.Impl();

    agent.topologyTimer += dt;
    if (agent.topologyTimer >= kTopologyPeriod) {
        agent.topologyTimer = 0.0f;
        if (agent.corridor.optimizePathTopology(nav.query, &nav.filter)) UpdateCorners(agent);
    }
    if (agent.ncorners > 0) ShortcutToVisibleCorner(agent);
    if (agent.ncorners == 0) return;

    const float stopAt = std::max(agent.params.stoppingDistance, kArriveDistance);
    if (agent.remaining <= stopAt) return;

    float dir[3];
    dtVsub(dir, &agent.corners[0], agent.pos);
    dir[1] = 0.0f;
    const float len = Length2D(dir);
    if (len < 1e-5f) return;
    float speed = agent.params.speed;
    const bool lastLeg = agent.cornerFlags[agent.ncorners - 1] & DT_STRAIGHTPATH_END;
    if (agent.params.autoBraking && lastLeg) {
        const float a = std::max(agent.params.acceleration, 0.1f);
        const float brake = std::max(0.5f, speed * speed / (2.0f * a));
        speed *= std::clamp((agent.remaining - stopAt) / brake, 0.0f, 1.0f);
    }
    dtVscale(agent.dvel, dir, speed / len);
}

// Agents sample their avoidance by turns: half of them in a frame, a quarter of those that had
// no agent or obstacle near. The others, while they still want about what they wanted then, bend
// their wanted velocity as their last sampling did.
bool Crowd::ReuseAvoidance(Agent& agent) const {
    const unsigned period = agent.alone ? kLoneAvoidancePeriod : kAvoidancePeriod;
    if (!agent.avoided || (updates_ + static_cast<unsigned>(agent.id)) % period == 0) return false;
    if (dtVdist2DSqr(agent.dvel, agent.avoidedFor) > dtSqr(kAvoidanceReuse * agent.params.speed))
        return false;
    dtVadd(agent.nvel, agent.dvel, agent.avoidance);
    agent.nvel[1] = 0.0f;
    Clamp2D(agent.nvel, agent.params.speed);
    return true;
}

void Crowd::Avoid(Agent& agent) {
    dtVcopy(agent.nvel, agent.dvel);
    if (!agent.params.avoidance || ReuseAvoidance(agent)) return;
    const AgentParams& p = agent.params;
    const float range = p.radius * 12.0f;

    // The walls near the agent are gathered again once it has gone a quarter of their range (as
    // Detour's own crowd does). The mesh never changes under a crowd, so the polygons they came
    // from stay valid; a reset boundary lies infinitely far away.
    if (dtVdist2DSqr(agent.pos, agent.walls.center) > dtSqr(range * 0.25f))
        backend_->walls->Gather(agent.corridor.getFirstPoly(), agent.pos, range, agent.walls);

    dtObstacleAvoidanceQuery& q = *backend_->avoidance;
    q.reset();

    static const float zero[3] = {0, 0, 0};
    std::vector<Near>& near = backend_->near;
    near.clear();
    const float bottom = agent.pos[1];
    const float top = agent.pos[1] + p.height;
    for (const Agent* other : backend_->active) {
        if (other == &agent) continue;
        if (other->pos[1] >= top || other->pos[1] + other->params.height <= bottom) continue;
        const float d = std::sqrt(dtVdist2DSqr(agent.pos, other->pos));
        if (d < range) near.push_back({d, other->pos, other->params.radius, other->vel, other->dvel});
    }
    for (const Obstacle* o : backend_->obstacles) {
        if (o->box || o->Bottom() >= top || o->Top() <= bottom) continue;
        const float d = std::sqrt(dtVdist2DSqr(agent.pos, o->pos)) - o->radius;
        if (d < range) near.push_back({d, o->pos, o->radius, o->vel, zero});
    }
    std::sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.dist < b.dist; });
    agent.alone = near.empty();
    for (const Near& n : near) {
        float at[3] = {n.pos[0], agent.pos[1], n.pos[2]};
        q.addCircle(at, n.radius, n.vel, n.dvel);
    }

    for (int i = 0; i < agent.walls.count; ++i) {
        const float* s = agent.walls.Segment(i);
        if (dtTriArea2D(agent.pos, s, s + 3) < 0.0f) continue;  // behind the agent
        q.addSegment(s, s + 3);
    }
    for (const Obstacle* o : backend_->obstacles) {
        if (!o->box || o->Bottom() >= top || o->Top() <= bottom) continue;
        const float reach = range + std::max(o->half[0], o->half[2]) * 1.5f;
        if (dtVdist2DSqr(agent.pos, o->pos) > reach * reach) continue;
        float c[4][3];
        o->Corners(agent.pos[1], c);
        for (int e = 0; e < 4; ++e) q.addSegment(c[e], c[(e + 1) % 4]);
    }

    q.sampleVelocityAdaptive(agent.pos, p.radius, p.speed, agent.vel, agent.dvel, agent.nvel,
                             &backend_->avoidanceParams);
    dtVsub(agent.avoidance, agent.nvel, agent.dvel);
    dtVcopy(agent.avoidedFor, agent.dvel);
    agent.avoided = true;
}

// Pushes the candidate position out of obstacles and, by half the overlap, out of other agents.
// The first pass notes how far apart each pair of agents starts (infinitely far when they can never
// touch); a later pass skips the pairs that stood further apart than their reach and twice the
// furthest any agent has been pushed since, as they cannot touch yet.
void Crowd::ResolveCollisions(std::size_t index, float* pos, int pass, float pushed) const {
    const std::vector<Agent*>& active = backend_->active;
    const Agent& agent = *active[index];
    const AgentParams& p = agent.params;
    const float bottom = pos[1];
    const float top = pos[1] + p.height;
    float disp[3] = {0, 0, 0};
    float* apart = &backend_->apart[index * active.size()];

    for (std::size_t j = 0; j < active.size(); ++j) {
        const Agent* other = active[j];
        const float reach = p.radius + other->params.radius;
        if (pass > 0 && apart[j] - 2.0f * pushed - kApartMargin >= reach) continue;
        if (other == &agent || other->npos[1] >= top || other->npos[1] + other->params.height <= bottom) {
            apart[j] = std::numeric_limits<float>::infinity();
            continue;
        }
        float diff[3];
        dtVsub(diff, pos, other->npos);
        diff[1] = 0.0f;
        const float dist = Length2D(diff);
        if (pass == 0) apart[j] = dist;
        if (dist >= reach) continue;
        if (dist < 1e-4f) {
            // Exactly on top of each other: separate along a fixed axis chosen by id order (never
            // by address, which differs from one run of a scene to the next).
            diff[0] = agent.id < other->id ? 1.0f : -1.0f;
            diff[2] = 0.0f;
        } else {
            dtVscale(diff, diff, 1.0f / dist);
        }
        dtVmad(disp, disp, diff, (reach - dist) * 0.5f);
    }

    for (const Obstacle* o : backend_->obstacles) {
        if (o->Bottom() >= top || o->Top() <= bottom) continue;
        if (!o->box) {
            float diff[3];
            dtVsub(diff, pos, o->pos);
            diff[1] = 0.0f;
            const float dist = Length2D(diff);
            const float reach = p.radius + o->radius;
            if (dist >= reach) continue;
            if (dist < 1e-4f) {
                diff[0] = 1.0f;
                diff[2] = 0.0f;
            } else {
                dtVscale(diff, diff, 1.0f / dist);
            }
            dtVmad(disp, disp, diff, reach - dist);
            continue;
        }
        // Box: work in its own frame, where it is axis aligned.
        const float c = o->cosYaw;
        const float s = o->sinYaw;
        const float wx = pos[0] - o->pos[0];
        const float wz = pos[2] - o->pos[2];
        const float lx = wx * c - wz * s;
        const float lz = wx * s + wz * c;
        const float cx = std::clamp(lx, -o->half[0], o->half[0]);
        const float cz = std::clamp(lz, -o->half[2], o->half[2]);
        float nx = lx - cx;
        float nz = lz - cz;
        float dist = std::sqrt(nx * nx + nz * nz);
        float push = 0.0f;
        if (dist > 1e-5f) {
            if (dist >= p.radius) continue;
            nx /= dist;
            nz /= dist;
            push = p.radius - dist;
        } else {
            // Centre inside the box: leave by the nearest side.
            const float toX = o->half[0] - std::fabs(lx);
            const float toZ = o->half[2] - std::fabs(lz);
            if (toX < toZ) {
                nx = lx < 0 ? -1.0f : 1.0f;
                nz = 0.0f;
                push = toX + p.radius;
            } else {
                nx = 0.0f;
                nz = lz < 0 ? -1.0f : 1.0f;
                push = toZ + p.radius;
            }
        }
        disp[0] += (nx * c + nz * s) * push;
        disp[2] += (-nx * s + nz * c) * push;
    }
    dtVadd(pos, pos, disp);
}

// The corridor's own move, for a step that ends inside the polygon it starts on: the point
// itself, at that polygon's height, and the corridor's start cut back to its last visit of that
// polygon. False (and nothing done) for any other step.
bool Crowd::MoveWithinFirstPoly(Agent& agent) {
    dtPathCorridor& c = agent.corridor;
    const dtPolyRef first = c.getFirstPoly();
    if (!backend_->corners || !first || !backend_->corners->Contains(first, agent.npos)) return false;
    const int count = c.getPathCount();
    dtPolyRef path[kMaxCorridor];
    std::copy_n(c.getPath(), count, path);
    int merged = count;
    if (std::find(path + 1, path + count, first) != path + count)
        merged = dtMergeCorridorStartMoved(path, count, kMaxCorridor, &first, 1);
    float result[3];
    dtVcopy(result, agent.npos);
    float h = c.getPos()[1];
    mesh_.Impl().query->getPolyHeight(first, result, &h);
    result[1] = h;
    float target[3];
    dtVcopy(target, c.getTarget());
    c.reset(first, result);
    c.setCorridor(target, path, merged);
    return true;
}

void Crowd::MoveAlongCorridor(Agent& agent) {
    dtPathCorridor& c = agent.corridor;
    const bool still = std::memcmp(agent.npos, c.getPos(), sizeof agent.npos) == 0;
    if (still && agent.resting && agent.restPoly == c.getFirstPoly()) return;
    detail::NavMeshImpl& nav = mesh_.Impl();
    const dtPolyRef from = c.getFirstPoly();
    agent.resting = false;
    if (!MoveWithinFirstPoly(agent) && !c.movePosition(agent.npos, nav.query, &nav.filter)) return;
    dtVcopy(agent.pos, c.getPos());
    agent.resting =
        still && from == c.getFirstPoly() && std::memcmp(agent.npos, c.getPos(), sizeof agent.npos) == 0;
    agent.restPoly = from;
}

void Crowd::Update(float dt) {
    if (!(dt > 0.0f)) return;
    ++updates_;
    backend_->obstacles.clear();
    for (auto& [id, o] : obstacles_) {
        for (int i = 0; i < 3; ++i) o->vel[i] = (o->pos[i] - o->prev[i]) / dt;
        o->vel[1] = 0.0f;
        dtVcopy(o->prev, o->pos);
        if (!o->enabled) continue;
        if (o->box) {
            o->cosYaw = std::cos(o->yaw);
            o->sinYaw = std::sin(o->yaw);
        }
        backend_->obstacles.push_back(o.get());
    }

    std::vector<Agent*>& active = backend_->active;
    active.clear();
    for (auto& a : agents_) {
        if (a && a->enabled && a->onMesh) active.push_back(a.get());
    }

    // The mesh never changes under a crowd, so a corridor's polygons stay valid: no agent needs
    // to plan again for that.
    for (Agent* a : active) Steer(*a, dt);
    for (Agent* a : active) Avoid(*a);

    for (Agent* a : active) {
        float dv[3];
        dtVsub(dv, a->nvel, a->vel);
        dv[1] = 0.0f;
        Clamp2D(dv, a->params.acceleration * dt);
        dtVadd(a->vel, a->vel, dv);
        a->vel[1] = 0.0f;
        Clamp2D(a->vel, a->params.speed);
        dtVmad(a->npos, a->pos, a->vel, dt);
    }
    std::vector<std::array<float, 3>>& next = backend_->next;
    std::vector<std::array<float, 3>>& start = backend_->start;
    next.resize(active.size());
    start.resize(active.size());
    backend_->apart.resize(active.size() * active.size());
    for (std::size_t i = 0; i < active.size(); ++i) dtVcopy(start[i].data(), active[i]->npos);
    float pushed = 0.0f;
    for (int pass = 0; pass < kCollisionPasses; ++pass) {
        for (std::size_t i = 0; i < active.size(); ++i) {
            dtVcopy(next[i].data(), active[i]->npos);
            ResolveCollisions(i, next[i].data(), pass, pushed);
        }
        bool moved = false;
        for (std::size_t i = 0; i < active.size(); ++i) {
            moved = moved || std::memcmp(active[i]->npos, next[i].data(), sizeof(float) * 3) != 0;
            dtVcopy(active[i]->npos, next[i].data());
            pushed = std::max(pushed, std::sqrt(dtVdist2DSqr(start[i].data(), next[i].data())));
        }
        // A pass that moved no one leaves the next one the same positions, and so the same result.
        if (!moved) break;
    }

    for (Agent* a : active) {
        const float before[3] = {a->pos[0], a->pos[1], a->pos[2]};
        MoveAlongCorridor(*a);
        for (int i = 0; i < 3; ++i) a->moved[i] = (a->pos[i] - before[i]) / dt;
        UpdateCorners(*a);
    }
}

}  // namespace engine::nav
