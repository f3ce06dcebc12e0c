// Level cameras: several camera components may be activated at once, and the level's camera
// manager lets the one of highest priority drive the engine camera, updating it once per frame.
// They move by the approach step of the side-scrolling camera (Side2DCamera::CameraApproach), a
// speed limit that eases in near the target.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/transform.h"
#include "engine/math/geometry.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "foundation/containers/auto_indexed_map.h"
#include "level/runtime/base_component.h"
#include "level/runtime/side2d_camera.h"

/// The level's cameras by priority; kept in the level player's extras under kExtraKey.
class CameraManager {
public:
    class ICamera {
    public:
        virtual ~ICamera() = default;
        virtual int32_t Priority() const = 0;
        /// The camera now drives the engine camera.
        virtual void Activated() = 0;
        /// The camera no longer drives it.
        virtual void Deactivated() = 0;
        /// Once per frame while the camera drives.
        virtual void UpdateCamera() = 0;
    };

    /// How a camera follows its target.
    class CameraData {
    public:
        /// Approach amount of the position, per axis.
        engine::Vector3 moveForce{10.0f, 10.0f, 10.0f};
        /// Approach amount of the forward and up directions.
        float angularMoveForce = 1.0f;
        /// The camera's pose in the target's frame.
        engine::Pose offset{engine::Vector3::Zero, engine::Quaternion()};

        REFLECT(CameraManager::CameraData, moveForce, angularMoveForce, offset)
    };

    static constexpr const char* kExtraKey = "vdCmMng";

    /// The manager of `player`: made on first use, stored in its extras and updated from then
    /// on by a routine of the player's frame routine manager.
    static std::shared_ptr<CameraManager> Get(const engine::Ref<LevelPlayer>& player);

    /// Lists `cam`; it drives when its priority is above the driving camera's (a camera of
    /// equal priority does not take over).
    void Activate(const std::shared_ptr<ICamera>& cam);
    /// Takes `cam` off the list; when it drove, the first listed camera of highest priority
    /// drives next. False, and nothing changes, when `cam` is not listed.
    [[nodiscard]] bool Deactivate(const std::shared_ptr<ICamera>& cam);
    /// Updates the driving camera; the routine step.
    void CameraUpdate(float progress, engine::Any data);

    /// The driving camera's priority; -1 when none drives.
    int32_t ActivePriority() const;
    /// The driving camera; none when none drives.
    std::shared_ptr<ICamera> ActiveCamera() const;
    /// The number of listed cameras.
    int32_t Count() const { return _activeDatas.Count(); }

private:
    AutoIndexedMap<std::shared_ptr<ICamera>> _activeDatas;
    int32_t _activeId = -1;
};

/// The base of every camera component.
class ACameraComponentData : public BaseComponent,
                             public IRotationOwner,
                             public CameraManager::ICamera {
public:
    engine::Quaternion rotation = engine::Quaternion::Identity;
    int32_t priority = 0;
    std::shared_ptr<CameraManager::CameraData> data = std::make_shared<CameraManager::CameraData>();

    /// Keeps the level's components and player; every camera component calls it first.
    void Start(const InitArgs& initData) override;
    std::shared_ptr<LogicConnections> Connections() const override { return connections; }
    void SetConnections(std::shared_ptr<LogicConnections> value) override {
        connections = std::move(value);
    }
    engine::Quaternion Rotation() const override { return rotation; }
    void SetRotation(const engine::Quaternion& value) override { rotation = value; }
    int32_t Priority() const override { return priority; }

    /// The engine camera this component moves.
    virtual engine::Ref<engine::Camera> CameraToUpdate() const = 0;
    virtual void SetCameraToUpdate(const engine::Ref<engine::Camera>& camera) = 0;

    /// Activates or deactivates this camera in the level's manager; nothing when unchanged.
    void SetActive(bool active);
    bool IsActivated() const { return _activated; }
    const engine::Ref<::LevelPlayer>& LevelPlayer() const { return _levelPlayer; }
    const std::shared_ptr<ComponentDictionary>& Components() const { return _components; }

    /// The rotation looking along `q`'s forward direction flattened to y = 0, world up.
    static engine::Quaternion FlattenRotation(const engine::Quaternion& q);
    /// The approach step applied to the forward and up directions of the rotations, `amount`
    /// on every axis.
    static engine::Quaternion ApproachRotation(const engine::Quaternion& target,
                                               const engine::Quaternion& current, float amount,
                                               const engine::Quaternion& previous, float dt);
    /// q applied to (0, 0, 1) and to (0, 1, 0).
    static void ToComponents(const engine::Quaternion& q, engine::Vector3& forward,
                             engine::Vector3& up);

    REFLECT_DERIVED(ACameraComponentData, BaseComponent, rotation, priority, data,
                    SERIALIZED(connections))

private:
    std::shared_ptr<LogicConnections> connections = std::make_shared<LogicConnections>();
    engine::Ref<::LevelPlayer> _levelPlayer;
    bool _activated = false;
    std::shared_ptr<ComponentDictionary> _components;
};

/// A camera that follows a transform or a fixed pose at its offset.
class BasicCameraComponent : public ComponentDefinition<BasicCameraComponent> {
public:
    class Data : public ACameraComponentData {
    public:
        /// Activate at the first physics step after the level started.
        bool activateOnStart = false;

        /// Takes the main camera when none is set and follows the component's own pose; at the
        /// first physics step after the level started pulls a target from output 0 (when none
        /// is set) and activates when asked to.
        void Start(const InitArgs& initData) override;
        /// 0 answers the component; 1 activates it, 2 deactivates it.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;

        engine::Ref<engine::Camera> CameraToUpdate() const override { return _camera; }
        /// Takes `camera` and its current pose as the pose to move on from.
        void SetCameraToUpdate(const engine::Ref<engine::Camera>& camera) override;
        /// Moves on from the camera's current pose.
        void Activated() override { CapturePose(); }
        void Deactivated() override {}
        /// Approaches the pose at the offset from the target (the camera is written also when
        /// no time passed).
        void UpdateCamera() override;

        /// Follows `target`; activates the camera when asked to.
        void SetTarget(const engine::Ref<engine::Transform>& target, bool activate);
        /// Follows the fixed pose `pose`; activates the camera when asked to.
        void SetTarget(const engine::Pose& pose, bool activate);
        /// Puts the camera at the offset from the target at once.
        void TeleportToTarget();
        const engine::Pose& CurrentCameraPose() const { return _currentCameraPose; }
        void SetCurrentCameraPose(const engine::Pose& pose) { _currentCameraPose = pose; }
        const engine::Ref<engine::Transform>& Target() const { return _target; }

        LEVEL_COMPONENT(BasicCameraComponent, ACameraComponentData, activateOnStart)

    private:
        void DelayedStart(bool complete, engine::Any data);
        void CapturePose();
        engine::Pose DesiredPose() const;

        engine::Pose _oldPose{engine::Vector3::Zero, engine::Quaternion()};
        engine::Ref<engine::Transform> _target;
        engine::Pose _lastTargetPose = engine::Pose::Identity;
        engine::Ref<engine::Camera> _camera;
        engine::Pose _currentCameraPose{engine::Vector3::Zero, engine::Quaternion()};
    };
};
