// Cameras that follow a road runner. Both aim at a point on the road's centre line shifted by a
// share of the runner's sideways and upward offsets, so the camera sways less than the runner.
// The road camera is one of the level's managed cameras and keeps its rotation level; the
// runner camera drives the main camera on its own and keeps its authored pose as an offset
// from the runner.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/math/geometry.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "foundation/timing/routine_manager.h"
#include "level/components/camera_components.h"
#include "level/components/component_support.h"

class RoadCameraComponent : public ComponentDefinition<RoadCameraComponent> {
public:
    /// What a camera reads of a runner.
    class IRunner {
    public:
        virtual ~IRunner() = default;
        /// The pose on the road's centre line the runner is level with.
        virtual engine::Pose AnchorPose() const = 0;
        virtual float SideOffset() const = 0;
        virtual float UpOffset() const = 0;
        virtual bool IsRunning() const = 0;
    };

    /// The anchor of `runner` (its rotation flattened when asked) moved along its right and up
    /// axes by the runner's offsets times `sideRate` and `upRate`.
    static engine::Pose TargetPoint(const IRunner& runner, float sideRate, float upRate,
                                    bool flatten);
    /// The first runner on `component`'s object or below it; none for none.
    static engine::Ref<IRunner> FindRunner(const engine::Any& answer);

    class Data : public ACameraComponentData {
    public:
        bool activateOnStart = false;
        float sideMoveRate = 0.3f;
        float upMoveRate = 0.2f;

        /// Takes the main camera when none is set; one physics step later takes the runner
        /// output 0 answers (when none is set) and, when asked to, activates and jumps to it.
        void Start(const InitArgs& initData) override;
        /// 0 answers the component; 1 activates it, 2 deactivates it.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        engine::Ref<engine::Camera> CameraToUpdate() const override { return _camera; }
        void SetCameraToUpdate(const engine::Ref<engine::Camera>& camera) override;
        void Activated() override { StatusUpdated(); }
        void Deactivated() override {}
        /// Approaches the offset pose from the runner's target point; no time, no move.
        void UpdateCamera() override;

        void SetTarget(const engine::Ref<IRunner>& target);
        /// Puts the camera at the offset from the last target point at once.
        void TeleportToTarget();
        const engine::Pose& CurrentCameraPose() const { return _currentCameraPose; }
        const engine::Pose& LastTargetPose() const { return _lastTargetPose; }
        const engine::Ref<IRunner>& Target() const { return _target; }

        LEVEL_COMPONENT(RoadCameraComponent, ACameraComponentData, activateOnStart, sideMoveRate,
                        upMoveRate)

    private:
        void DelayedStart(bool complete, engine::Any data);
        void StatusUpdated();
        engine::Pose Point() const { return TargetPoint(*_target, sideMoveRate, upMoveRate, true); }

        engine::Ref<IRunner> _target;
        engine::Pose _lastTargetPose = engine::Pose::Identity;
        engine::Ref<engine::Camera> _camera;
        engine::Pose _oldPose;
        engine::Pose _currentCameraPose;
    };
};

class RunnerCameraComponent : public ComponentDefinition<RunnerCameraComponent> {
public:
    class Data : public LinkedComponent, public IRotationOwner {
    public:
        /// Approach amount of every position axis and of the rotation.
        float moveForce = 150.0f;
        float angularMoveForce = 12.0f;
        float sideMoveRate = 0.3f;
        float upMoveRate = 0.2f;
        /// The authored camera rotation; its position is the component's.
        engine::Quaternion rotation = engine::Quaternion::Identity;
        bool updateMainCamera = true;

        /// Takes the main camera; one physics step later follows the runner output 0 answers.
        void Start(const InitArgs& initData) override;
        /// 0 answers the component; others none.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        /// Follows `character` (none stops following); the follow offset is taken at its first
        /// running step, and with `goTargetImmediately` the first following step jumps.
        void SetTarget(const engine::Ref<RoadCameraComponent::IRunner>& character,
                       bool goTargetImmediately);
        engine::Quaternion Rotation() const override { return rotation; }
        void SetRotation(const engine::Quaternion& value) override { rotation = value; }
        const engine::Pose& CurrentCameraPose() const { return _currentCameraPose; }
        void SetCurrentCameraPose(const engine::Pose& pose) { _currentCameraPose = pose; }
        const engine::Pose& FollowOffset() const { return _followOffset; }

        LEVEL_COMPONENT(RunnerCameraComponent, BaseComponent, moveForce, angularMoveForce,
                        sideMoveRate, upMoveRate, SERIALIZED(_connections), rotation,
                        updateMainCamera)

    private:
        void DelayedStart(bool complete, engine::Any data);
        [[nodiscard]] bool TryGetTargetPose(engine::Pose& pose);
        void UpdateCamera(float time, const engine::Any& data);

        engine::Ref<LevelPlayer> _player;
        RoutineManager::Routine _updateRoutine;
        engine::Ref<RoadCameraComponent::IRunner> _character;
        bool _isReady = false;
        engine::Ref<engine::Camera> _camera;
        engine::Pose _followOffset;
        engine::Pose _oldPose;
        engine::Ref<engine::Rigidbody> _cameraTarget;
        bool _goTargetImmediately = false;
        engine::Pose _currentCameraPose;
    };
};
