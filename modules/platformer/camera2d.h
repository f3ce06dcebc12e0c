// The follow camera of side-view 2D levels: a behaviour on a camera rig whose child carries the
// engine camera. It follows a target (a transform, a character or a fixed point) with a
// look-ahead in the direction of motion, a vertical offset that differs on ground and in the air,
// an optional ground snap, and a per-axis approach whose speed depends on the distance. Its
// settings are the selected one of the records added to it by priority; position modifiers (zone
// limits, shakes) adjust each frame's result. A small kinematic body follows the target on each
// physics step so that camera zones notice it.
//
// Positions are handled in an abstract space whose distance (z) is normalised for the screen's
// aspect (matchWidthHeight), so the same settings frame the same content on every screen; with
// the default 1 it is the real space.
//
// The level runtime's Side2DCamera holds the approach step and the modifier contract; this class
// extends it, so Platformer::Side2DCamera::Modifier and ::CameraApproach name the same.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/transform.h"
#include "engine/math/bounds.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/render/camera.h"
#include "foundation/containers/exposed_list.h"
#include "level/runtime/side2d_camera.h"
#include "level/runtime/side2d_camera_data.h"
#include "modules/platformer/camera_controller.h"
#include "modules/platformer/camera_priority_list.h"
#include "modules/platformer/camera_target_character.h"

namespace Platformer {

class Side2DCamera : public ACameraController, public ::Side2DCamera {
public:
    static constexpr bool kCameraOnChild = true;

    /// What the camera reads of a character it follows (Character2D offers it).
    using ITargetCharacter = Platformer::ITargetCharacter;

    /// What the camera follows: a transform, a character or a fixed point. Setting one of the
    /// three drops the others.
    class CameraTarget {
    public:
        engine::Vector2 size;

        const engine::Ref<engine::Transform>& Transform() const { return _tr; }
        void SetTransform(const engine::Ref<engine::Transform>& transform);
        const engine::Ref<ITargetCharacter>& Character() const { return _chr; }
        void SetCharacter(const engine::Ref<ITargetCharacter>& character);
        /// The transform's position, else the character's centre, else the last position (a
        /// target gone keeps its last place).
        engine::Vector3 Position();
        void SetPosition(const engine::Vector3& position);
        /// Whether the character stands on ground; false without a character.
        bool OnGround() const;

    private:
        engine::Ref<engine::Transform> _tr;
        engine::Ref<ITargetCharacter> _chr;
        engine::Vector3 _position;
    };

    /// The modifiers of the camera itself, a set kept in the order of adding.
    class ModifierList {
    public:
        /// Adds `modifier` unless listed; false when it was listed.
        bool Add(const std::shared_ptr<Modifier>& modifier);
        /// False when `modifier` was not listed.
        bool Remove(const std::shared_ptr<Modifier>& modifier);
        bool Contains(const std::shared_ptr<Modifier>& modifier) const;
        int32_t Count() const { return static_cast<int32_t>(_values.size()); }
        /// A copy of the set in a reused list, so that modifiers may leave it while it is read.
        const ExposedList<std::shared_ptr<Modifier>>& GetValues();

    private:
        std::vector<std::shared_ptr<Modifier>> _values;
        ExposedList<std::shared_ptr<Modifier>> _temp;
    };

    /// Frames of the camera, with the tangent of its field of view cached.
    class FrameCalculator {
    public:
        /// The frame the camera at `position` sees on the plane z = `planeZ`: bounds centred
        /// at (x, y, planeZ), sized for the screen's aspect, without depth.
        engine::Bounds CalculateFrame(const engine::Camera& camera, const engine::Vector3& position,
                                      float planeZ);

    private:
        float _lastFOV = std::numeric_limits<float>::quiet_NaN();
        float _tanFOV = 0.0f;
    };

    /// The body that carries the target into camera zones.
    struct CameraTrigger {
        engine::Ref<engine::Rigidbody2D> _body;
        engine::Ref<engine::CircleCollider2D> _collider;
    };

    /// Moves the camera's trigger body to its target each physics step, also while the camera
    /// itself is disabled, so that a zone still notices the target when no record is left.
    class TriggerFollower : public engine::Behaviour {
    public:
        engine::Ref<Side2DCamera> owner;

        void FixedUpdate() override;

        REFLECT_DERIVED(Platformer::Side2DCamera::TriggerFollower, engine::Behaviour)
    };

    /// The order of transparent objects the camera is given when the rig is created.
    engine::TransparencySortMode transparencySortMode = engine::TransparencySortMode::Orthographic;
    /// How the abstract distance follows the screen: 0 by its width, 1 by its height.
    float matchWidthHeight = 1.0f;

    /// Takes the first camera on the rig's children when none is set; fails (the camera stays
    /// disabled and unusable) when there is none, it sits on the rig itself or outside it.
    void Awake() override;
    /// Follows the target with the selected record; disables itself without one.
    void Update() override;
    void OnDestroy() override;

    /// The selected record; none without records.
    std::shared_ptr<Side2DCameraData> Data() const { return _datalist.Selected(); }
    /// Drops every record and adds `data` with priority -1.
    void SetData(const std::shared_ptr<Side2DCameraData>& data);
    /// Adds `data` with `priority` (again, when listed); the camera is enabled exactly while a
    /// record is selected.
    void AddData(const std::shared_ptr<Side2DCameraData>& data, int32_t priority);
    void RemoveData(const std::shared_ptr<Side2DCameraData>& data);
    const PriorityList<std::shared_ptr<Side2DCameraData>>& DataList() const { return _datalist; }
    ModifierList& Modifiers() { return _modifiers; }

    const engine::Ref<ITargetCharacter>& TargetCharacter() const { return _target.Character(); }
    void SetTargetCharacter(const engine::Ref<ITargetCharacter>& character) {
        _target.SetCharacter(character);
    }
    const engine::Ref<engine::Transform>& Target() const { return _target.Transform(); }
    void SetTarget(const engine::Ref<engine::Transform>& target) { _target.SetTransform(target); }
    const engine::Vector2& TargetSize() const { return _target.size; }
    void SetTargetSize(const engine::Vector2& size) { _target.size = size; }
    /// The target's position, refreshed.
    engine::Vector3 TargetPosition() { return _target.Position(); }
    /// Follows the fixed point `position`.
    void SetTargetPosition(const engine::Vector3& position) { _target.SetPosition(position); }
    bool TargetOnGround() const { return _target.OnGround(); }

    /// Puts the rig at once where the selected record frames the target standing on ground,
    /// without look-ahead; nothing without a record.
    void GoTargetImmediate();
    /// Makes the trigger body when missing (a kinematic body with a circle of radius 0.1 that
    /// is not a trigger, at the last target position) and puts it on `layer`.
    void EnsureTrigger(int32_t layer);
    const CameraTrigger& Trigger() const { return _trigger; }

    /// The frame on the plane z = 0, or `z`, seen from the rig's position.
    engine::Bounds CurrentFrame() { return GetCurrentFrame(0.0f); }
    engine::Bounds GetCurrentFrame(float z);
    /// The same seen from the camera's own position (with the effects applied).
    engine::Bounds CurrentAbsoluteFrame() { return GetCurrentAbsoluteFrame(0.0f); }
    engine::Bounds GetCurrentAbsoluteFrame(float z);
    /// The unscaled frame time the camera moves by.
    static float DeltaTime();

    /// 2 tan(fov / 2) x distance x (aspect, 1), `fov` in degrees.
    static engine::Vector2 CalculateFrameSize(float fov, float aspect, float distance);
    /// t x distance x (aspect, 1).
    static engine::Vector2 CalculateFrameSizeWithTan(float t, float aspect, float distance);
    /// A real distance in the abstract space of a screen `width` x `height` with
    /// `matchWidthHeight`: z x lerp(width, height, match) / height; Abstract2Real inverts it.
    static float Real2Abstract(float z, float matchWidthHeight, float width, float height);
    static float Abstract2Real(float z, float matchWidthHeight, float width, float height);
    /// A position between the spaces, on the current screen with this camera's match.
    engine::Vector3 Real2Abstract(const engine::Vector3& position) const;
    engine::Vector3 Abstract2Real(const engine::Vector3& position) const;
    /// The Euler angles of `current` approach those of `target` along the shortest way, each
    /// axis by the approach step with `amount`.
    static engine::Quaternion ApproachRotation(const engine::Quaternion& target,
                                               const engine::Quaternion& current, float amount,
                                               const engine::Quaternion& previous, float dt);
    /// The forward and up directions of `current` approach those of `target`.
    static engine::Quaternion ApproachRotationOld(const engine::Quaternion& target,
                                                  const engine::Quaternion& current, float amount,
                                                  const engine::Quaternion& previous, float dt);

    /// The wanted abstract position for `data` and the target at `targetPos`; `frameExtends`
    /// gets the frame's half size. Keeps the look-ahead and the ground snap state.
    engine::Vector3 GetTargetCameraPos(const Side2DCameraData& data,
                                       const engine::Vector3& targetPos,
                                       const engine::Vector2& targetSize, float maxRate,
                                       bool onGround, engine::Vector2& frameExtends);
    const engine::Vector3& StrictPosition() const { return _strictPosition; }
    bool SeperatedFromGround() const { return _seperatedFromGround; }

    REFLECT_DERIVED(Platformer::Side2DCamera, ACameraController, transparencySortMode,
                    matchWidthHeight)

private:
    /// The half size of the frame at plane 0 seen from the strict position.
    engine::Vector2 StrictFrameExtends();
    void ApplyModifiers(const Side2DCameraData& data, UpdateArgs& args, UpdateData& update);
    void UpdateEnabled() { SetEnabled(static_cast<bool>(_datalist.Selected())); }

    engine::Ref<engine::Transform> _tr;
    CameraTarget _target;
    engine::Vector3 _lastTargetPosition;
    FrameCalculator _frameCalculator;
    engine::Vector3 _strictPosition;
    CameraTrigger _trigger;
    PriorityList<std::shared_ptr<Side2DCameraData>> _datalist;
    bool _seperatedFromGround = false;
    engine::Vector3 _prevCameraPos;
    ModifierList _modifiers;
};

}  // namespace Platformer
