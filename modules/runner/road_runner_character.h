// A physics-driven road runner: it walks its tracker forward with its input, keeps an offset
// from the road's centre line and steers its body toward the point at that offset with a
// limited force, turning the body toward its own velocity. It only moves forward. The body is a
// rigid-body character body (stepped with physics) or the engine's character controller
// (stepped each frame).
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/math/geometry.h"
#include "engine/math/mathf.h"
#include "engine/physics/character_controller.h"
#include "idle/navigation/character_body.h"
#include "modules/input/character_input.h"
#include "modules/road/road_tracker.h"
#include "modules/runner/road_cameras.h"

class RoadRunnerCharacter : public engine::Behaviour,
                            public IRoadElement,
                            public RoadCameraComponent::IRunner {
public:
    enum class RotationUpdateMode : int32_t { None = 0, Update = 2 };

    /// What the runner moves.
    class IBody {
    public:
        virtual ~IBody() = default;
        /// Whether the body moves in physics steps.
        virtual bool RequiredFixedUpdate() const = 0;
        virtual engine::Vector3 Position() const = 0;
        virtual void SetPosition(const engine::Vector3& position) = 0;
        virtual engine::Vector3 Velocity() const = 0;
        virtual void SetVelocity(const engine::Vector3& velocity) = 0;
        virtual bool OnGround() const = 0;
        virtual engine::Vector3 GroundNormal() const = 0;
        virtual engine::Quaternion Rotation() const = 0;
        virtual void MoveTo(const engine::Vector3& target, float maxForce) = 0;
        virtual void RotateTo(const engine::Quaternion& target, float maxTorque) = 0;
    };

    class CharacterBodyWrapper : public IBody {
    public:
        explicit CharacterBodyWrapper(engine::Ref<CharacterBody> body) : _body(std::move(body)) {}
        bool RequiredFixedUpdate() const override { return true; }
        engine::Vector3 Position() const override;
        void SetPosition(const engine::Vector3& position) override;
        engine::Vector3 Velocity() const override;
        void SetVelocity(const engine::Vector3& velocity) override;
        bool OnGround() const override { return _body->OnGround(); }
        engine::Vector3 GroundNormal() const override { return _body->GroundNormal(); }
        engine::Quaternion Rotation() const override;
        void MoveTo(const engine::Vector3& target, float maxForce) override;
        void RotateTo(const engine::Quaternion& target, float maxTorque) override;

    private:
        engine::Ref<CharacterBody> _body;
    };

    class CharacterControllerWrapper : public IBody {
    public:
        explicit CharacterControllerWrapper(engine::Ref<engine::CharacterController> controller)
            : _controller(std::move(controller)) {}
        bool RequiredFixedUpdate() const override { return false; }
        engine::Vector3 Position() const override;
        void SetPosition(const engine::Vector3& position) override;
        /// The controller's velocity with the pending change.
        engine::Vector3 Velocity() const override;
        void SetVelocity(const engine::Vector3& velocity) override;
        bool OnGround() const override { return _controller->IsGrounded(); }
        engine::Vector3 GroundNormal() const override { return engine::Vector3::Up; }
        engine::Quaternion Rotation() const override;
        /// Moves for the frame with an acceleration toward `target` (flat, at most `maxForce`),
        /// falling by gravity while airborne.
        void MoveTo(const engine::Vector3& target, float maxForce) override;
        void RotateTo(const engine::Quaternion& target, float maxTorque) override;
        bool UseGravity() const { return _useGravity; }
        void SetUseGravity(bool value) { _useGravity = value; }

    private:
        engine::Ref<engine::CharacterController> _controller;
        engine::Vector3 _velocityDelta;
        bool _useGravity = true;
    };

    struct MoveModule {
        float speed = 12.0f;
        float sideSpeed = 5.0f;
        float maxSideLimit = 2.0f;
        float maxForce = 300.0f;
        float maxTorque = engine::Mathf::Infinity;
        /// Share of the sideways velocity in the facing direction.
        float turnPercentage = 0.0f;
        bool rotateAccordingToGround = false;
        /// When false the tracker waits for a body that lags behind.
        bool dontStuck = false;
        RotationUpdateMode rotationUpdateMode = RotationUpdateMode::Update;
        float SideOffset = 0.0f;
        engine::Pose _pose = engine::Pose::Identity;

        void UpdatePosition(RoadTracker& tracker, float x, float y, IBody& body, float dt);
        const engine::Pose& CenterPose() const { return _pose; }

        REFLECT_STRUCT(RoadRunnerCharacter::MoveModule, speed, sideSpeed, maxSideLimit, maxForce,
                       maxTorque, turnPercentage, rotateAccordingToGround, dontStuck,
                       rotationUpdateMode)

    private:
        void ClampSides(IBody& body, const engine::Vector3& q, const engine::Vector3& right);
        [[nodiscard]] engine::Quaternion Facing(const IBody& body) const;
    };

    struct JumpModule {
        float maxJumpHeight = 0.0f;
        float jumpEndSpeedMultiplayer = 0.0f;
        bool variableJumpHeight = false;
        float UpOffset = 0.0f;
        float _jumpTime = 0.0f;

        void Init() { _jumpTime = engine::Mathf::NegativeInfinity; }

        REFLECT_STRUCT(RoadRunnerCharacter::JumpModule, maxJumpHeight, jumpEndSpeedMultiplayer,
                       variableJumpHeight)
    };

    MoveModule moveModule;
    JumpModule jumpModule;
    CharacterInput input;

    void Awake() override { input = CharacterInput(); }
    /// A character body, else a character controller, else none.
    void FindBody();
    IBody* Body() const { return _body.get(); }
    void SetBody(std::shared_ptr<IBody> body) { _body = std::move(body); }
    /// Keeps the tracker; with a body, a routine (fixed or per frame, as the body needs) moves
    /// the runner from then on.
    void SetTracker(const engine::Ref<LevelPlayer>& player, const RoadTracker& tracker,
                    const engine::Pose& localOffset) override;
    void MoveUpdate(float time, const engine::Any& data);
    const RoadTracker& Tracker() const { return _roadTracker; }

    engine::Pose AnchorPose() const override { return moveModule._pose; }
    float SideOffset() const override { return moveModule.SideOffset; }
    float UpOffset() const override { return jumpModule.UpOffset; }
    void SetUpOffset(float value) { jumpModule.UpOffset = value; }
    bool IsRunning() const override { return Enabled() && _roadTracker.IsValid(); }

    REFLECT_DERIVED(RoadRunnerCharacter, engine::Behaviour, moveModule, jumpModule)
    REFLECT_MEMBER_ENUM(RotationUpdateMode, None, Update)

private:
    std::shared_ptr<IBody> _body;
    RoadTracker _roadTracker;
    engine::Ref<LevelPlayer> _player;
    RoutineManager::Routine _routine;
};
