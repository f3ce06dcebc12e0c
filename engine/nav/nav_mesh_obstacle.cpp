/*
 * Keeps an obstacle's shape and carving settings and lists it for ticking from construction to
 * destruction. Shape setters store the value and raise a flag in the state the nav world reads;
 * the carving limits are checked and stored without it. Radius and height are views of one size
 * vector, so their setters go through SetSize.
 */
#include "engine/nav/nav_mesh_obstacle.h"

#include <cmath>

#include "engine/base/errors.h"
#include "engine/core/tick_list.h"
#include "engine/nav/detail/nav_world.h"

REFLECT_DEFINE(engine::NavMeshObstacle)

namespace engine {

NavMeshObstacle::NavMeshObstacle() : _state(std::make_unique<detail::ObstacleState>()) {
    detail::NavWorld::Get();  // the world's loop system runs from the first obstacle on
    TickListOf<NavMeshObstacle>().Add(this);
}

NavMeshObstacle::~NavMeshObstacle() { TickListOf<NavMeshObstacle>().Remove(this); }

void NavMeshObstacle::EngineDisable() {
    detail::NavWorld::Get().ObstacleDisabled(*_state);
    Behaviour::EngineDisable();
}

void NavMeshObstacle::ShapeChanged() { _state->shapeChanged = true; }

void NavMeshObstacle::SetShape(NavMeshObstacleShape shape) {
    _shape = shape;
    ShapeChanged();
}

void NavMeshObstacle::SetCenter(const Vector3& center) {
    _center = center;
    ShapeChanged();
}

void NavMeshObstacle::SetSize(const Vector3& size) {
    _size = Vector3(std::fabs(size.x), std::fabs(size.y), std::fabs(size.z));
    ShapeChanged();
}

void NavMeshObstacle::SetRadius(float radius) {
    // A radius of 0.5 makes x and z 1, while y keeps the height.
    SetSize(Vector3(radius * 2.0f, _size.y, radius * 2.0f));
}

void NavMeshObstacle::SetHeight(float height) { SetSize(Vector3(_size.x, height, _size.z)); }

void NavMeshObstacle::SetCarvingMoveThreshold(float distance) {
    detail::CheckAmount(distance, "distance");
    _moveThreshold = distance;
}

void NavMeshObstacle::SetCarvingTimeToStationary(float seconds) {
    detail::CheckAmount(seconds, "seconds");
    _timeToStationary = seconds;
}

void NavMeshObstacle::OnAfterDeserialize() {
    // A stored size of -2 becomes 2, and the shape flag is raised.
    SetSize(_size);
    SetCarvingMoveThreshold(_moveThreshold);
    SetCarvingTimeToStationary(_timeToStationary);
}

}  // namespace engine
