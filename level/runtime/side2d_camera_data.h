// The settings of the side-scrolling 2D camera: a stored record that level setups carry and hand
// on, and that camera zones hand to the camera while the target is inside them.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/side2d_camera.h"

class Side2DCameraData {
public:
    /// The reference centre of the framing: the object's position when one is set, else `_pos`.
    struct CenterData {
        engine::Vector3 Position() const {
            return _centerObject ? _centerObject->Position() : _pos;
        }
        const engine::Ref<engine::Transform>& CenterObject() const { return _centerObject; }
        void SetCenterObject(const engine::Ref<engine::Transform>& value) { _centerObject = value; }
        const engine::Vector3& Pos() const { return _pos; }
        void SetPos(const engine::Vector3& value) { _pos = value; }

        REFLECT_STRUCT(Side2DCameraData::CenterData, SERIALIZED(_centerObject), SERIALIZED(_pos))

    private:
        engine::Ref<engine::Transform> _centerObject;
        engine::Vector3 _pos;
    };

    virtual ~Side2DCameraData() = default;

    /// Carried with the record; the camera does not read it.
    float maxZOffset = 25.0f;
    /// In the air, keep the camera height until the target leaves the snap band.
    bool snapGround = true;
    /// Half-width of the snap band, in half frame heights.
    float snapBreakOffset = 0.7f;
    /// How far the target may sit from the frame centre horizontally, in half frame widths.
    float maxHorizonralOffsetRate = 0.2f;
    /// Approach strength per axis.
    engine::Vector3 followForce{10.0f, 10.0f, 10.0f};
    /// The camera's distance (abstract): it sits at z = -zOffset.
    float zOffset = 15.0f;
    /// How much the target counts against the centre per axis (1 follows, 0 stays centred).
    engine::Vector2 movementRate{1.0f, 1.0f};
    /// Vertical offset of the target on ground, in half frame heights.
    float verticalOffset = -0.5f;
    /// Shifts the allowed horizontal band, in half frame widths.
    float horizontalOffset = 0.0f;
    /// Vertical offset of the target in the air, in half frame heights.
    float verticalOffsetAir = 0.0f;
    CenterData centerData;
    /// Applied, in order, with this record; held weakly (a modifier gone is passed over) and
    /// never stored.
    std::vector<std::weak_ptr<Side2DCamera::Modifier>> modifiers;

    REFLECT(Side2DCameraData, maxZOffset, snapGround, snapBreakOffset, maxHorizonralOffsetRate,
            followForce, zOffset, movementRate, verticalOffset, horizontalOffset, verticalOffsetAir,
            centerData)
};
