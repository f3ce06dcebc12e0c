// NavMeshObstacle: a box or an upright capsule that, while carving, cuts its footprint (grown by
// the agents' radius) out of every mesh it stands on, so that paths lead around it. Carving one
// that only carves while stationary waits until it has stayed within its move threshold for
// its time to stationary; one that moves further than the threshold is carved again where it
// is (or, stationary-only, not until it rests again). The cut changes with the obstacle's
// transform at each frame's navigation step, before the agents move. An obstacle that does
// not carve has no effect.
#pragma once
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"

namespace engine {

namespace detail {
struct ObstacleState;
class NavWorld;
}  // namespace detail

enum class NavMeshObstacleShape { Capsule = 0, Box = 1 };
REFLECT_ENUM(NavMeshObstacleShape, Capsule, Box)

class NavMeshObstacle : public Behaviour {
public:
    NavMeshObstacle();
    ~NavMeshObstacle() override;

    NavMeshObstacleShape Shape() const { return _shape; }
    void SetShape(NavMeshObstacleShape shape);
    /// The shape's centre in the transform's space.
    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center);
    /// A box's full size; a capsule's diameter (x) and height (y). Negative components count as
    /// their magnitude. Sizes scale with the transform.
    const Vector3& Size() const { return _size; }
    void SetSize(const Vector3& size);
    float Radius() const { return _size.x * 0.5f; }
    void SetRadius(float radius);
    float Height() const { return _size.y; }
    void SetHeight(float height);

    bool Carving() const { return _carve; }
    void SetCarving(bool carving) { _carve = carving; }
    bool CarveOnlyStationary() const { return _carveOnlyStationary; }
    void SetCarveOnlyStationary(bool stationaryOnly) { _carveOnlyStationary = stationaryOnly; }
    /// Negative values are range errors.
    float CarvingMoveThreshold() const { return _moveThreshold; }
    void SetCarvingMoveThreshold(float distance);
    float CarvingTimeToStationary() const { return _timeToStationary; }
    void SetCarvingTimeToStationary(float seconds);

    /// After the stored fields were read: passes them through their setters.
    void OnAfterDeserialize();

    /// Internal: the world's record of the obstacle.
    detail::ObstacleState& State() const { return *_state; }

protected:
    void EngineDisable() override;

private:
    friend class detail::NavWorld;
    void ShapeChanged();

    std::unique_ptr<detail::ObstacleState> _state;
    NavMeshObstacleShape _shape = NavMeshObstacleShape::Box;
    Vector3 _center;
    Vector3 _size = Vector3::One;
    bool _carve = false;
    bool _carveOnlyStationary = true;
    float _moveThreshold = 0.1f;
    float _timeToStationary = 0.5f;

    REFLECT_DERIVED(NavMeshObstacle, Behaviour, SERIALIZED(_shape), SERIALIZED(_center),
                    SERIALIZED(_size), SERIALIZED(_carve), SERIALIZED(_carveOnlyStationary),
                    SERIALIZED(_moveThreshold), SERIALIZED(_timeToStationary))
};

}  // namespace engine
