// Components that move bodies along authored motion: a 2D curve mover for any number of bodies,
// each at its own speed and time; a 3D curve mover; a mover that sends 2D bodies between authored
// poses with eased timing; and a spawner of several templates that hands each spawned body to a
// movement module at spread times and forwards its objects' outputs as its own.
//
// The 2D movers drive bodies by velocity: each physics step a body gets the velocity that brings
// it to its wanted pose in one step, so it still collides and pushes; the 3D mover moves its
// bodies kinematically. Each mover's motion is an endless routine on the level's fixed action
// manager that runs while something moves. Bodies come from output 0, pulled at the first
// physics step after the level started.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/array.h"
#include "engine/core/component.h"
#include "engine/core/list.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics2d/rigidbody2d.h"
#include "foundation/containers/exposed_list.h"
#include "foundation/timing/action_manager.h"
#include "level/animation/curve.h"
#include "level/components/component_support.h"
#include "level/runtime/base_component.h"

/// How a spawner hands 2D bodies to a mover.
class IMovementModule {
public:
    virtual ~IMovementModule() = default;
    /// Registers `body`, starting at the fraction `normalizedTime` of the motion; answers its
    /// index.
    virtual int32_t AddBody(const engine::Ref<engine::Rigidbody2D>& body, float normalizedTime) = 0;
    /// Sets the playback speed of body `index` (1 forward, -1 backward, 0 stopped).
    virtual void SetSpeed(int32_t index, float speed) = 0;
    /// The time of body `id` as a fraction of the motion's duration.
    virtual float GetNormalizedTime(int32_t id) const = 0;
};

/// What the curve movers share: the motion modes, the curve of a pose over time, the state of
/// one moved body and the base of their data.
class BaseMovementModule {
public:
    /// At the end: Normal stops (output 1 forward, 2 backward), Loop starts over, ContinueFromEnd
    /// starts over from where the body is, ResetOnFinish stops back at the other end.
    enum class Mode : int32_t { Normal = 0, Loop = 1, ContinueFromEnd = 2, ResetOnFinish = 3 };

    struct PoseCurve {
        Curve x = Curve::New();
        Curve y = Curve::New();
        /// Degrees.
        Curve angle = Curve::New();
        bool hasAngle = false;
        /// Seconds.
        float duration = 2.0f;

        REFLECT_STRUCT(BaseMovementModule::PoseCurve, x, y, angle, hasAngle, duration)
    };

    struct MovingObject {
        /// Seconds into the curve.
        float time = 0.0f;
        engine::Ref<engine::Rigidbody2D> body;
        /// The playback speed factor.
        float velocity = 0.0f;
        /// The body was driven in the last step.
        bool updated = false;
        /// Added to the curve's position.
        engine::Vector2 offset;
    };

    /// The data of a curve mover.
    class BaseData : public LinkedComponent, public IRotationOwner {
    public:
        PoseCurve poseCurve;

        /// Keeps the angle of the authored rotation.
        void Start(const InitArgs& initData) override;
        engine::Quaternion Rotation() const override { return _rotation; }
        void SetRotation(const engine::Quaternion& rotation) override { _rotation = rotation; }

        REFLECT_DERIVED(BaseMovementModule::BaseData, BaseComponent, poseCurve,
                        SERIALIZED(_connections), SERIALIZED_PROTECTED(_rotation))

    protected:
        engine::Quaternion _rotation = engine::Quaternion::Identity;
        float _cachedAngle = 0.0f;
    };

    /// Degrees of the direction that `q` turns (1, 0, 0) to, in the x-y plane.
    static float ConvertToAngle(const engine::Quaternion& q);

    REFLECT_MEMBER_ENUM(Mode, Normal, Loop, ContinueFromEnd, ResetOnFinish)
};

/// Drives 2D bodies along one position-and-angle curve, turned by the rotation and placed at the
/// position. Output 1 fires with a body's index when it passes the end going forward, output 2
/// when it passes the start going backward (Normal and ResetOnFinish).
class MovementModule : public ComponentDefinition<MovementModule> {
public:
    class Data : public BaseMovementModule::BaseData, public IMovementModule {
    public:
        bool autoStart = false;
        /// Bodies start at their pose for their starting time.
        bool startFromInitialPosition = true;

        BaseMovementModule::Mode Mode() const {
            return static_cast<BaseMovementModule::Mode>(_mode);
        }
        const ExposedList<BaseMovementModule::MovingObject>& Objects() const { return _objects; }
        /// The pose's position at `time` with the curve offset `offset`.
        engine::Vector2 PosePosition(float time, const engine::Vector2& offset);
        /// The pose's angle at `time`.
        float PoseAngle(float time);

        void Start(const InitArgs& initData) override;
        /// 1 runs backward, 2 stops, 3 selects a body (float; -1 all), 4 sets the time in
        /// seconds (float), 1024 answers the component, any other runs forward; on the selected
        /// body or all of them. Answers none but for 1024.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        int32_t AddBody(const engine::Ref<engine::Rigidbody2D>& body,
                        float normalizedTime) override;
        /// An index outside the bodies is an ArgumentOutOfRangeException.
        void SetSpeed(int32_t index, float speed) override;
        /// An index outside the bodies is an ArgumentOutOfRangeException.
        float GetNormalizedTime(int32_t id) const override;

        LEVEL_COMPONENT(MovementModule, BaseMovementModule::BaseData, SERIALIZED(_mode), autoStart,
                        startFromInitialPosition)

    private:
        void SetUpBodies(engine::Any data, bool completed);
        void EnsureUpdater();
        void Update(float time);
        /// Steps one body; false when it did not move.
        bool Step(int32_t index);
        /// Applies `change` to the selected body, or to all with the selection -1.
        template <class F>
        void ForSelected(F&& change);
        const BaseMovementModule::MovingObject& At(int32_t index) const;

        int32_t _mode = 0;
        ExposedList<BaseMovementModule::MovingObject> _objects;
        ActionManager::Routine _routine;
        int32_t _selectedIndex = -1;
        engine::Ref<LevelPlayer> _player;
    };
};

/// The same mover under a second name.
class PhysicalMovementModule
    : public ComponentDefinition<PhysicalMovementModule, MovementModule::Data> {
public:
    COMPONENT_DEFINITION(PhysicalMovementModule)
};

/// A motion of 3D bodies: position and Euler angles (degrees) over `totalTime` seconds.
class Movement3D {
public:
    /// Curves over time.
    class AnimationData {
    public:
        engine::Array<Curve> curves;

        REFLECT(Movement3D::AnimationData, curves)
    };
    /// Curves 0, 1 and 2 as the x, y and z of a vector.
    class AnimationVectorData : public AnimationData {
    public:
        engine::Vector3 Evaluate(float time);

        REFLECT_DERIVED(Movement3D::AnimationVectorData, Movement3D::AnimationData)
    };

    std::shared_ptr<AnimationVectorData> positionData = std::make_shared<AnimationVectorData>();
    float totalTime = 0.0f;
    std::shared_ptr<AnimationVectorData> rotationData = std::make_shared<AnimationVectorData>();

    REFLECT(Movement3D, positionData, totalTime, rotationData)
};

/// Moves 3D bodies kinematically along a Movement3D, each with its own time and offset. Output
/// 1 fires at the forward end (and each loop), output 2 at the backward loop end.
class Movement3DComponent : public ComponentDefinition<Movement3DComponent> {
public:
    class Data : public LinkedComponent {
    public:
        enum class OffsetMode : int32_t { None = 0, Ordered = 1, ManuallySet = 2 };
        enum class Mode : int32_t {
            Normal = 0,
            Loop = 1,
            PingPongLoop = 2,
            ContinueFromEnd = 3,
            ResetOnFinish = 4,
        };
        enum class MovementDirection : int32_t { Forward = 1, Backward = -1 };

        /// Where a body starts: its time and an added position (the rotation is carried only).
        struct OffsetInfo {
            float time = 0.0f;
            engine::Vector3 position;
            engine::Quaternion rotation = engine::Quaternion::Identity;

            static const OffsetInfo None;

            REFLECT_STRUCT(Movement3DComponent::Data::OffsetInfo, time, position, rotation)
        };

        struct MovingBody3D {
            engine::Ref<engine::Rigidbody> rigidbody;
            float time = 0.0f;
            /// 1, -1, or 0 while paused.
            int32_t direction = 0;
            /// Flipped at each end of a ping-pong.
            int32_t loopingDirection = 1;
            OffsetInfo offsetInfo;
            engine::Vector3 positionOffset;
        };

        std::shared_ptr<Movement3D> movement = std::make_shared<Movement3D>();
        bool autoStart = true;
        OffsetMode offsetMode = OffsetMode::None;
        engine::List<OffsetInfo> offsets;
        Mode mode = Mode::Normal;
        MovementDirection movementDirection = MovementDirection::Forward;

        const ExposedList<MovingBody3D>& Bodies() const { return _movingBodies; }

        void Start(const InitArgs& initData) override;
        /// 0 forward, 1 backward (both start the motion), 2 back to time 0 (for all bodies it
        /// also stops the motion), 3 pause, 4 selects a body (float; -1 all), 5 sets the time to
        /// the float's share of the motion; on the selected body or all. Answers none.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;

        LEVEL_COMPONENT(Movement3DComponent, BaseComponent, movement, autoStart, offsetMode,
                        offsets, mode, movementDirection, SERIALIZED(_connections))
        REFLECT_MEMBER_ENUM(OffsetMode, None, Ordered, ManuallySet)
        REFLECT_MEMBER_ENUM(Mode, Normal, Loop, PingPongLoop, ContinueFromEnd, ResetOnFinish)
        REFLECT_MEMBER_ENUM(MovementDirection, Forward, Backward)

    private:
        using StepFunction = void (Data::*)(MovingBody3D& body);
        using RangeFunction = float (*)(float time, float totalTime);

        void SetUpBodies(engine::Any data, bool completed);
        void EnsureUpdater();
        void Update(float time);
        engine::Vector3 PosePosition(const MovingBody3D& body, float time) const;
        void PlaceAtPose(MovingBody3D& body);
        void OneShotStep(MovingBody3D& body);
        void LoopStep(MovingBody3D& body);
        void PingPongStep(MovingBody3D& body);
        void ContinueFromEndStep(MovingBody3D& body);
        void ResetOnFinishStep(MovingBody3D& body);
        template <class F>
        void ForSelected(F&& change);

        StepFunction updateFunction = nullptr;
        RangeFunction rangeFunction = nullptr;
        ActionManager::Routine _updater;
        ExposedList<MovingBody3D> _movingBodies;
        ActionManager* _fixedActionManager = nullptr;
        int32_t _selection = -1;
    };
};

/// Sends 2D bodies between authored poses, each move taking the same time, eased by a curve.
class PoseToPoseMovementComponent : public ComponentDefinition<PoseToPoseMovementComponent> {
public:
    enum class SpeedMode : int32_t { ConstantTime = 0, AccelerationSpeed = 1 };

    struct Pose {
        engine::Vector2 position;
        /// Degrees.
        float angle = 0.0f;
        /// The complement of the pose to move on to on arrival (0: stay).
        int32_t _autoPlay = 0;

        /// The pose to move on to on arrival; -1 to stay.
        int32_t AutoPlay() const { return ~_autoPlay; }
        /// Position and angle from p1 toward p2 by t, unclamped; no move on.
        static Pose LerpUnclamped(const Pose& p1, const Pose& p2, float t);

        REFLECT_STRUCT(PoseToPoseMovementComponent::Pose, position, angle, _autoPlay)
    };

    struct SpeedModule {
        SpeedMode mode = SpeedMode::ConstantTime;
        float value = 0.0f;
        float value2 = 0.0f;
        /// Elapsed share of a move (0 to 1) to the share of the way.
        Curve easeMode = Curve::New();

        /// Seconds per move.
        float Time() const { return value; }

        REFLECT_STRUCT(PoseToPoseMovementComponent::SpeedModule, mode, value, value2, easeMode)
    };

    class Data : public LinkedComponent, public IRotationOwner {
    public:
        struct MovingObject {
            engine::Ref<engine::Rigidbody2D> body;
            /// The pose moved to; -1 for none.
            int32_t targetIndex = -1;
            Pose startPose;
            /// The fixed-step clock when the move began.
            float startTime = 0.0f;
            bool updated = false;
        };

        engine::Array<Pose> poses;
        SpeedModule speedModule;
        /// The pose every body is put at when the bodies are set up; -1 for none.
        int32_t initialPoseIndex = 0;

        /// Pose `index` turned by the rotation and placed at the position.
        Pose RealPose(int32_t index) const;
        const engine::Array<MovingObject>& Objects() const { return _objects; }

        void Start(const InitArgs& initData) override;
        /// 0 moves to the float's pose, 1 jumps there, 2 stops, 3 selects a body (float;
        /// negative: all), 10 answers the number of poses; on the selected body or all.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        engine::Quaternion Rotation() const override { return _rotation; }
        void SetRotation(const engine::Quaternion& rotation) override { _rotation = rotation; }

        LEVEL_COMPONENT(PoseToPoseMovementComponent, BaseComponent, SERIALIZED(_connections), poses,
                        speedModule, SERIALIZED(_rotation), initialPoseIndex)

    private:
        void SetUpBodies(engine::Any data, bool completed);
        void EnsureUpdater();
        void Update(float time);
        void StartMoving(MovingObject& object, int32_t target);
        /// Sets the velocities that bring the body to `pose` in one physics step.
        static void Drive(MovingObject& object, const Pose& pose);
        static void Halt(MovingObject& object);
        template <class F>
        void ForSelected(F&& change);

        engine::Quaternion _rotation = engine::Quaternion::Identity;
        int32_t _selectedIndex = -1;
        engine::Ref<LevelPlayer> _player;
        ActionManager::Routine _routine;
        engine::Array<MovingObject> _objects;
        float _cachedAngle = 0.0f;
    };

    REFLECT_MEMBER_ENUM(SpeedMode, ConstantTime, AccelerationSpeed)
};

/// Places an instance of a template for each of its objects, hidden until spawned (at once, one
/// by one after a cooldown, or on input). With a movement module (the answer of output 0) each
/// spawned body joins it at a spread time. Connection maps give the instances' outputs to the
/// spawner's targets, or gather them: an input n mapped with `all` fires the spawner's own
/// output n once every object of the map's template has fired.
class MultiplePrefabSpawnerComponent : public ComponentDefinition<MultiplePrefabSpawnerComponent> {
public:
    struct ObjectReference {
        engine::Vector3 position;
        engine::Quaternion rotation = engine::Quaternion::Identity;
        /// The template's index; negative: one at random.
        int32_t index = 0;
        /// A share of the motion added to the body's starting time.
        float movementOffset = 0.0f;
        bool spawned = false;
        engine::Ref<engine::Component> instance;

        /// The template of `index` (a random one for a negative index), its index in `chosen`.
        engine::Ref<engine::Component> PickComponent(
            const engine::Array<engine::Ref<engine::Component>>& templates, int32_t& chosen) const;

        REFLECT_STRUCT(MultiplePrefabSpawnerComponent::ObjectReference, position, rotation, index,
                       movementOffset)
    };

    struct SpawnModule {
        /// Seconds between spawns; 0 or less spawns every object at once.
        float spawnCooldown = 0.0f;

        REFLECT_STRUCT(MultiplePrefabSpawnerComponent::SpawnModule, spawnCooldown)
    };

    struct ConnectionMap {
        int32_t componentIndex = 0;
        int32_t componentOutputId = 0;
        int32_t slotId = 0;
        bool all = false;

        REFLECT_STRUCT(MultiplePrefabSpawnerComponent::ConnectionMap, componentIndex,
                       componentOutputId, slotId, all)
    };

    class Data : public LinkedComponent, public IRotationOwner, public IChild {
    public:
        engine::Array<ObjectReference> objects;
        engine::Array<engine::Ref<engine::Component>> prefabReferences;
        bool autoSpawn = true;
        SpawnModule spawnModule;
        /// The share of the motion between the starting times of neighbouring objects, times the
        /// object count.
        float autoMovementOffsetTime = 1.0f;
        /// Starting times count from where the first body is when a later one joins.
        bool movementTimesRelativeToTheFirst = true;
        engine::Array<ConnectionMap> componentConnections;

        /// Spawns object `index` (once).
        void Spawn(int32_t index);
        /// Starts spawning (once).
        void StartSpawning();

        void Start(const InitArgs& initData) override;
        /// 0 starts spawning, 1 spawns the float's object; any other n is one gathered event of
        /// slot n. Answers 0.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        engine::Quaternion Rotation() const override { return _rotation; }
        void SetRotation(const engine::Quaternion& rotation) override { _rotation = rotation; }
        ElementReference Parent() const override { return _parent; }

        LEVEL_COMPONENT(MultiplePrefabSpawnerComponent, BaseComponent, SERIALIZED(_connections),
                        objects, SERIALIZED(_rotation), SERIALIZED(_parent), prefabReferences,
                        autoSpawn, spawnModule, autoMovementOffsetTime,
                        movementTimesRelativeToTheFirst, componentConnections)

    private:
        void Prepare(int32_t index);
        void MapOutputs(int32_t picked, ILogicComponent& instance);
        void SpawnStep(float time);
        void Forward(int32_t slot, const engine::Any& parameter);

        engine::Quaternion _rotation = engine::Quaternion::Identity;
        ElementReference _parent;
        bool _spawnStarted = false;
        InitArgs _initArgs;
        std::shared_ptr<IMovementModule> _movementModule;
        ActionManager::Routine _spawnRoutine;
        int32_t _elementToSpawn = 0;
        int32_t _object0Id = 0;
        engine::Array<int32_t> _eventCounts = nullptr;
    };
};
