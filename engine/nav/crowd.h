#pragma once
// Agents walking on a NavMesh: each follows its path corridor, steers around the others and
// around obstacles, and stays on the surface.
//
// Obstacles are avoided, not carved into the mesh. A soldier's obstacle moves with it every
// frame; carving would rebuild tiles each frame and cut the floor out under the very agent it
// belongs to. So the mesh stays one immutable, cacheable tile, and obstacles (cylinders and
// yawed boxes) take part in velocity selection and collision the way other agents do.
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "engine/nav/nav_types.h"
#include "engine/nav/navmesh.h"

namespace engine::nav {

using AgentId = int;
using ObstacleId = int;
constexpr int kInvalidId = -1;

struct AgentParams {
    float radius = 0.4f;
    float height = 1.8f;
    float speed = 3.5f;         // top speed, metres per second
    float acceleration = 8.0f;  // metres per second squared
    float stoppingDistance = 0.0f;
    bool autoBraking = true;  // slow down before the destination
    bool avoidance = true;    // steer around agents and obstacles
};

class Crowd {
  public:
    explicit Crowd(const NavMesh& mesh);
    ~Crowd();
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    // Adds an agent at the mesh point nearest to `position`. An agent too far from the mesh
    // is kept but does not move until it is warped onto it.
    AgentId AddAgent(Vec3 position, const AgentParams& params = {});
    void RemoveAgent(AgentId id);
    bool Contains(AgentId id) const;
    int AgentCount() const { return agentCount_; }

    // A disabled agent keeps its settings but neither moves nor is avoided.
    void SetEnabled(AgentId id, bool enabled);
    bool Enabled(AgentId id) const;
    bool IsOnMesh(AgentId id) const;

    // Puts the agent at the mesh point nearest to `position` and drops its path.
    bool Warp(AgentId id, Vec3 position);

    // Plans a path to the mesh point nearest to `destination` (or as near as the mesh
    // allows). False when the agent is disabled or off the mesh, or the point is far from it.
    bool SetDestination(AgentId id, Vec3 destination);
    void ResetPath(AgentId id);
    bool HasPath(AgentId id) const;
    bool PathPartial(AgentId id) const;
    Vec3 Destination(AgentId id) const;

    void SetStopped(AgentId id, bool stopped);
    bool Stopped(AgentId id) const;
    void SetSpeed(AgentId id, float speed);
    void SetParams(AgentId id, const AgentParams& params);
    const AgentParams& Params(AgentId id) const;

    Vec3 Position(AgentId id) const;
    Vec3 Velocity(AgentId id) const;
    float CurrentSpeed(AgentId id) const;  // horizontal speed actually moved
    // Distance along the path still to go; 0 without a path.
    float RemainingDistance(AgentId id) const;

    // Upright cylinder standing on `base`.
    ObstacleId AddCylinderObstacle(Vec3 base, float radius, float height);
    // Box around `centre` with half sizes `halfExtents`, turned `yawDegrees` about Y.
    ObstacleId AddBoxObstacle(Vec3 centre, Vec3 halfExtents, float yawDegrees);
    void MoveObstacle(ObstacleId id, Vec3 position, float yawDegrees = 0.0f);
    void SetObstacleEnabled(ObstacleId id, bool enabled);
    void RemoveObstacle(ObstacleId id);
    int ObstacleCount() const { return static_cast<int>(obstacles_.size()); }

    // Advances every enabled agent by `dt` seconds.
    void Update(float dt);

  private:
    struct Agent;
    struct Obstacle;
    struct Backend;

    Agent* Find(AgentId id);
    const Agent* Find(AgentId id) const;
    bool Place(Agent& agent, const float* position);
    bool Plan(Agent& agent, const float* destination);
    bool CornersHold(const Agent& agent) const;
    void UpdateCorners(Agent& agent);
    void MoveAlongCorridor(Agent& agent);
    bool MoveWithinFirstPoly(Agent& agent);
    void ShortcutToVisibleCorner(Agent& agent);
    void Steer(Agent& agent, float dt);
    void Avoid(Agent& agent);
    bool ReuseAvoidance(Agent& agent) const;
    void ResolveCollisions(std::size_t index, float* pos, int pass, float pushed) const;

    const NavMesh& mesh_;
    std::unique_ptr<Backend> backend_;
    // By id (ids are handed out in order and never again); a removed agent leaves a null.
    std::vector<std::unique_ptr<Agent>> agents_;
    int agentCount_ = 0;
    unsigned updates_ = 0;
    std::map<ObstacleId, std::unique_ptr<Obstacle>> obstacles_;
    int nextAgent_ = 0;
    int nextObstacle_ = 0;
};

}  // namespace engine::nav
