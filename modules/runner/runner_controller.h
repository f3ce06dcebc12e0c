// A character that runs along a road, moved by the engine's character controller: it keeps a
// road tracker level with itself, turns its input into travel along the road and an offset
// from the centre line, sticks to or falls toward the road, turns, checks the ground under
// itself and drives run, idle and jump animations. Timed modifiers may change its settings and
// pose for a while; the ramp is one, lifting a runner along a height curve.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/math/geometry.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "foundation/containers/exposed_list.h"
#include "foundation/relays/contact_relays.h"
#include "level/animation/curve.h"
#include "modules/input/character_input.h"
#include "modules/road/road_tracker.h"
#include "modules/runner/road_cameras.h"

class RunnerController : public engine::Behaviour,
                         public IRoadElement,
                         public RoadCameraComponent::IRunner {
public:
    static constexpr const char* c_tag = "RunnerController";

    enum class RotationUpdateMode : int32_t {
        LookForward = 0,
        InputDirection = 1,
        InputBySpeed = 2,
        None = -1
    };
    enum class GravityMode : int32_t { Global = 0, LocalToRoad = 1, None = -1 };
    enum class UpOffsetMode : int32_t { AllignToRoad = 0, AllignToRoadRoot = 1 };

    /// The authored movement settings.
    struct MoveData {
        /// Road units per second at full forward input.
        float speed = 5.0f;
        float sideSpeed = 5.0f;
        /// The largest offset from the centre line.
        float maxSideLimit = 3.0f;
        RotationUpdateMode rotatoinMode = RotationUpdateMode::LookForward;
        GravityMode gravityMode = GravityMode::Global;
        float gravityScale = 1.0f;
        float rotationLerpAmount = 0.2f;

        REFLECT_STRUCT(RunnerController::MoveData, speed, sideSpeed, maxSideLimit, rotatoinMode,
                       gravityMode, gravityScale, rotationLerpAmount)
    };

    /// Changes a runner's settings and pose for a while.
    class IModifier {
    public:
        virtual ~IModifier() = default;
        /// `modifierTime` seconds after it was added; false ends the modifier.
        virtual bool Modify(float modifierTime, MoveData& data, engine::Pose& pose,
                            RunnerController& controller) = 0;
    };

    struct MoveModule {
        engine::Ref<engine::CharacterController> controller;
        /// This step's settings: the authored ones as the modifiers left them.
        MoveData moveData;
        UpOffsetMode upOffsetMode = UpOffsetMode::AllignToRoad;
        engine::Pose _anchorPose = engine::Pose::Identity;
        float _sideOffset = 0.0f;
        float _upOffset = 0.0f;
        engine::Vector3 _roadUpDirection = engine::Vector3::Up;

        /// One step from position `q` with input (x, y); answers where the move was blocked.
        engine::CollisionFlags Update(RunnerController& runner, const engine::Vector3& q, float x,
                                      float y, float dt);

        REFLECT_STRUCT(RunnerController::MoveModule, upOffsetMode)

    private:
        engine::Vector3 FlatForward(const engine::Pose& anchor) const;
        void UpdateCurrentValues(RoadTracker& tracker, const engine::Vector3& q);
        void ApplyInput(RoadTracker& tracker, float x, float y, float dt);
        void ApplyGravity(RunnerController& runner, engine::Vector3& motion, float dt) const;
        void UpdateRotation(RunnerController& runner, float x, float y, float dt) const;
    };

    struct GroundModule {
        float minOnGroundTime = 0.05f;
        float groundCheckHeight = 0.3f;
        engine::Vector3 GroundNormal = engine::Vector3::Up;
        float _disableGroundUntil = 0.0f;
        bool _onGround = false;

        void Update(const RunnerController& runner);
        bool IsDisabled() const;

        REFLECT_STRUCT(RunnerController::GroundModule, minOnGroundTime, groundCheckHeight)
    };

    class ModifierManager {
    public:
        struct ModifierReference {
            IModifier* modifier = nullptr;
            float startTime = 0.0f;
        };
        /// Adds `modifier` with the engine time; false when it is listed already.
        [[nodiscard]] bool Add(IModifier* modifier);
        void Update(engine::Pose& pose, RunnerController& runner);
        int32_t Count() const { return static_cast<int32_t>(_modifiers.size()); }

    private:
        std::vector<ModifierReference> _modifiers;
    };

    /// A state hash that a non-zero override replaces.
    struct OverridableAnimation {
        int32_t animation = 0;
        int32_t AnimationOverride = 0;
        int32_t CurrentAnimation() const {
            return AnimationOverride != 0 ? AnimationOverride : animation;
        }
        REFLECT_STRUCT(RunnerController::OverridableAnimation, animation, AnimationOverride)
    };

    class AnimationModule {
    public:
        struct StateInfo {
            int32_t _current = 0;
            float _startTime = 0.0f;
            void SetCurrent(int32_t state);
            float PassedTime() const;
        };
        struct JumpModule {
            OverridableAnimation anim;
            float minAcceptedJumpSpeed = 5.0f;
            bool enabled = true;
            bool _onGround = false;
            float _jumpSpeed = 0.0f;
            float _jumpStartTime = 0.0f;

            void Update(AnimationModule& module, bool firstAirborneUpdate);

            REFLECT_STRUCT(RunnerController::AnimationModule::JumpModule, anim,
                           minAcceptedJumpSpeed, enabled)
        };

        float minOnGrounTime = 0.07f;
        OverridableAnimation runAnim;
        OverridableAnimation idleAnim;
        JumpModule jumpModule;
        engine::Ref<engine::Animator> animator;

        void Bind(RunnerController* controller);
        void Update();
        /// Cross-fades layer `layer` to `state` unless it already plays it.
        void Play(int32_t state, int32_t layer);
        void PlayFrom(int32_t state, float normalizedTime, int32_t layer);
        int32_t CurrentState(int32_t layer) const;

        REFLECT(RunnerController::AnimationModule, minOnGrounTime, runAnim, idleAnim, jumpModule,
                animator)

    private:
        StateInfo& Layer(int32_t layer);
        void FlushWaiting();

        RunnerController* _controller = nullptr;
        ExposedList<StateInfo> _currentStates;
        bool _waitingToInitialize = false;
        bool _onGround = false;
        float _disabledUntil = 0.0f;
    };

    CharacterInput input;
    std::shared_ptr<AnimationModule> animationModule = std::make_shared<AnimationModule>();
    MoveModule moveModule;
    GroundModule groundModule;
    MoveData moveData;

    /// False unless the collider's object is tagged "RunnerController" and carries a runner.
    [[nodiscard]] static bool TryGet(const engine::Ref<engine::Collider>& collider,
                                     engine::Ref<RunnerController>& runner);

    void Awake() override;
    /// Keeps the tracker and the side offset; from then on a frame routine moves the runner.
    void SetTracker(const engine::Ref<LevelPlayer>& player, const RoadTracker& tracker,
                    const engine::Pose& localOffset) override;
    void SetRoadParameters(int32_t pieceIndex, float percentage);
    /// False when `modifier` acts on the runner already.
    [[nodiscard]] bool AddModifier(IModifier* modifier);
    /// No ground until `time` seconds from now (the limit only moves later).
    void DisableGround(float time);
    /// One step; what the frame routine runs.
    void MoveUpdate(float time, const engine::Any& data);

    const engine::Ref<LevelPlayer>& Player() const { return _player; }
    bool OnGround() const;
    float Time() const;
    float DeltaTime() const;
    engine::Vector3 GroundNormal() const { return groundModule.GroundNormal; }
    int32_t RoadPieceIndex() const { return _roadTracker.CurrentItemIndex(); }
    float RoadPiecePercentage() const { return _roadTracker.CurrentPercentage(); }
    const RoadTracker& Tracker() const { return _roadTracker; }
    engine::Vector3 Velocity() const;
    int32_t ModifierCount() const { return _modifierManager.Count(); }

    engine::Pose AnchorPose() const override { return moveModule._anchorPose; }
    float SideOffset() const override { return moveModule._sideOffset; }
    float UpOffset() const override { return moveModule._upOffset; }
    bool IsRunning() const override { return Enabled() && _roadTracker.IsValid(); }

    REFLECT_DERIVED(RunnerController, engine::Behaviour, animationModule, moveModule, groundModule,
                    moveData)
    REFLECT_MEMBER_ENUM(RotationUpdateMode, LookForward, InputDirection, InputBySpeed, None)
    REFLECT_MEMBER_ENUM(GravityMode, Global, LocalToRoad, None)
    REFLECT_MEMBER_ENUM(UpOffsetMode, AllignToRoad, AllignToRoadRoot)

private:
    friend struct MoveModule;
    ModifierManager _modifierManager;
    engine::Ref<LevelPlayer> _player;
    RoadTracker _roadTracker;
    RoutineManager::Routine _routine;
};

/// Lifts runners that enter its trigger along a height curve, gravity off, until the curve ends.
class RunnerRamp : public engine::Behaviour,
                   public TriggerListener,
                   public RunnerController::IModifier {
public:
    class Configuration {
    public:
        struct Range {
            float min = 3.0f;
            float max = 12.0f;
            float Clamp(float value) const;
            REFLECT_STRUCT(RunnerRamp::Configuration::Range, min, max)
        };
        /// Height over distance, both scaled below.
        Curve heightByDistance = Curve::New();
        float curveDistanceMultiplayer = 10.0f;
        float curveHeightMultiplayer = 4.0f;
        Range accurateForSpeeds;

        float TotalDistance();
        float EvaluateHeight(float distance);

        REFLECT(RunnerRamp::Configuration, heightByDistance, curveDistanceMultiplayer,
                curveHeightMultiplayer, accurateForSpeeds)
    };
    struct JumpProgress {
        float lastDistance = 0.0f;
    };

    std::shared_ptr<Configuration> configuration = std::make_shared<Configuration>();
    engine::Ref<engine::Collider> trigger;
    engine::Ref<engine::Animator> animator;
    int32_t jumpAnimation = 0;

    void Awake() override;
    void OnTriggerEnter(const engine::Ref<TriggerCallbacks>& sender,
                        const engine::Ref<engine::Collider>& collider) override;
    void OnTriggerExit(const engine::Ref<TriggerCallbacks>& sender,
                       const engine::Ref<engine::Collider>& collider) override {}
    using engine::Behaviour::OnTriggerEnter;
    using engine::Behaviour::OnTriggerExit;
    /// Advances the runner's distance on the ramp by its forward speed (clamped to the
    /// configured range; a step of no time adds nothing), turns gravity off and sets the height;
    /// false past the curve's end.
    bool Modify(float modifierTime, RunnerController::MoveData& data, engine::Pose& pose,
                RunnerController& controller) override;
    int32_t RunnersOnRamp() const { return static_cast<int32_t>(_jumpProgresses.size()); }

    REFLECT_DERIVED(RunnerRamp, engine::Behaviour, configuration, trigger, animator, jumpAnimation)

private:
    std::map<const RunnerController*, JumpProgress> _jumpProgresses;
};

/// A level component of no settings that marks a ramp in a level.
class RunnerRampComponent : public ComponentDefinition<RunnerRampComponent> {
public:
    class Data : public BaseComponent {
    public:
        void Start(const InitArgs& initData) override {}
        LEVEL_COMPONENT(RunnerRampComponent, BaseComponent)
    };
};

/// A marker behaviour of flying runners; it does nothing.
class FlyingRunnerMode : public engine::Behaviour {
public:
    REFLECT_DERIVED(FlyingRunnerMode, engine::Behaviour)
};
