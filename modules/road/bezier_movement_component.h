// Moves 2D bodies along an authored 3D Bezier path by setting their velocity every physics
// step, so that each body reaches the next point of its walk in one step while still
// colliding. Each body has its own cursor, speed, direction and play state; speed changes are
// limited by a damping rate (infinite: instant). At the end of the path a body stops, reverses,
// wraps, continues with a shifted copy of the path or jumps back, by the component's mode, and
// output 1 (moving forward) or 2 (otherwise) fires with the body's index. Bodies come from
// output 0 one physics step after the start, or later through IMovementModule.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics2d/rigidbody2d.h"
#include "foundation/geometry/bezier_path3d.h"
#include "foundation/timing/routine_manager.h"
#include "level/components/component_support.h"
#include "level/components/movement_components.h"

class BezierMovementComponent : public ComponentDefinition<BezierMovementComponent> {
public:
    class Data : public LinkedComponent, public IMovementModule, public IRotationOwner {
    public:
        enum class Mode : int32_t { Normal = 0, Loop = 1, ContinueFromEnd = 2, ResetOnFinish = 3 };
        enum class PlayState : int32_t { Forward = 1, Backward = -1, Stopping = 2, Stopped = 0 };
        enum class IntendedDirection : int32_t { Forward = 1, Backward = -1, None = 0 };

        /// One moved body: its cursor on the shared world path and its motion.
        class ConnectedBody {
        public:
            /// Stopped and paused at the path's start, where its object is put.
            ConnectedBody(int32_t index, Data* data, const engine::Ref<engine::Rigidbody2D>& body,
                          const std::shared_ptr<BezierPath3D>& path, float speed, float damping);

            void Forward(float value);
            void Backward(float value);
            /// > 0 forward, < 0 backward, 0 pauses.
            void SetDirection(float value);
            /// Slows to a stop at the damping rate.
            void Stop();
            /// Halts at once: no speed, no velocity.
            void Pause();
            /// Back to the path's start (or end), where the object is put.
            void Reset();
            void ResetToEnd();
            void SetMaxSpeed(float value);
            void SetDamping(float value) { _damping = value; }
            /// Sets the direction, target speed and intent without the mode's handling.
            void SetDirectionValue(float value);
            /// Stopped at no speed, else Forward or Backward by the speed's sign.
            PlayState GetState() const;
            PlayState State() const { return _state; }
            /// Sets the state; on a closed path in Normal mode also wraps the cursor.
            void SetState(PlayState state);
            /// (segment + progress) / point count.
            float GetNormalizedTime() const;
            bool IsPlaying() const { return !_pause; }
            float Speed() const { return _speed; }
            float TargetSpeed() const { return _targetSpeed; }
            float Damping() const { return _damping; }
            const engine::Vector3& Offset() const { return _offset; }
            const engine::Ref<engine::Rigidbody2D>& Body() const { return _rb; }
            /// Puts the cursor at the normalized time `t`, clamped to the path's last point.
            void PlaceAt(float t);
            /// One physics step.
            void Update();

        private:
            void Place(const engine::Vector3& point);
            void Walk(float speed, float dt, bool& stayed);
            void MeetEnd(float speed);
            void ApproachSpeed(float dt);
            void ToStart();
            void ToEnd();
            bool IsClosedNormal() const;

            int32_t _bodyIndex = 0;
            Data* _data = nullptr;
            engine::Ref<engine::Rigidbody2D> _rb;
            std::shared_ptr<BezierPath3D> _path;
            BezierPath3D::SegmentEnumerator _pathEnumerator;
            IntendedDirection _lastIntendedDirection = IntendedDirection::None;
            PlayState _state = PlayState::Stopped;
            engine::Vector3 _offset;
            float _maxSpeed = 0.0f;
            float _targetSpeed = 0.0f;
            float _speed = 0.0f;
            float _direction = 1.0f;
            float _damping = 0.0f;
            bool _pause = true;
        };

        /// The debug panel's behaviour: its buttons send the component's inputs.
        class Temp : public engine::Behaviour {
        public:
            std::shared_ptr<Data> _data;
            std::string _indexString = "0";
            std::string _dampingString = "1";
            std::string _directionString = "1";

            /// Sends what the button labelled `label` sends ("Select Index", "Forward",
            /// "Backward", "Stop", "Reset", "Reset To End", "Set Direction", "Set Damping");
            /// false for another label or a field that does not read as a number.
            [[nodiscard]] bool Press(const std::string& label);

            REFLECT_DERIVED(BezierMovementComponent::Data::Temp, engine::Behaviour)
        };

        /// Path units per second at direction 1.
        float maxSpeed = 3.0f;
        /// Speed change per second toward the target speed.
        float damping = engine::Mathf::Infinity;
        bool autoStart = false;
        Mode mode = Mode::Normal;
        bool enableDebugButtons = false;
        bool applyRotation = false;
        /// Degrees added to the motion's angle moving forward and backward.
        float forwardAngleOffset = 270.0f;
        float backwardAngleOffset = 90.0f;
        /// The path in component space.
        std::shared_ptr<BezierPath3D> path = std::make_shared<BezierPath3D>();

        void Start(const InitArgs& initData) override;
        /// 0 selects a body (float; -1 all), 1 forward, 2 backward, 3 stop, 4 reset, 5 reset to
        /// the end, 6 sets the direction (float), 7 the damping (float, not negative), 1024
        /// nothing; on the selected body or all. Answers the component.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        int32_t AddBody(const engine::Ref<engine::Rigidbody2D>& body,
                        float normalizedTime) override;
        /// An index outside the bodies is an ArgumentOutOfRangeException.
        void SetSpeed(int32_t index, float speed) override;
        /// An index outside the bodies is an ArgumentOutOfRangeException.
        float GetNormalizedTime(int32_t id) const override;
        engine::Quaternion Rotation() const override { return _rotation; }
        void SetRotation(const engine::Quaternion& value) override { _rotation = value; }

        void Forward();
        void Backward();
        void Stop();
        void Reset();
        void ResetToEnd();
        void SetDirection(float value);
        void SetDamping(float value);

        const std::vector<ConnectedBody>& Bodies() const { return _connectedBodies; }
        ConnectedBody& Body(int32_t index);
        const std::shared_ptr<BezierPath3D>& WorldPath() const { return _path; }
        int32_t SelectedIndex() const { return _selectedIndex; }

        LEVEL_COMPONENT(BezierMovementComponent, BaseComponent, maxSpeed, damping, autoStart, mode,
                        enableDebugButtons, applyRotation, forwardAngleOffset, backwardAngleOffset,
                        path, SERIALIZED(_connections), SERIALIZED(_rotation))
        REFLECT_MEMBER_ENUM(Mode, Normal, Loop, ContinueFromEnd, ResetOnFinish)
        REFLECT_MEMBER_ENUM(PlayState, Forward, Backward, Stopping, Stopped)
        REFLECT_MEMBER_ENUM(IntendedDirection, Forward, Backward, None)

    private:
        friend class ConnectedBody;
        void CollectBodies(bool complete, engine::Any data);
        void Resume();
        void UpdateBodies(float time, const engine::Any& data);
        void ReportEnd(int32_t index, bool forward);
        template <class F>
        void ForSelected(F&& command);

        engine::Ref<LevelPlayer> _player;
        /// Made at the start, so that commands before any body is collected find an empty list.
        std::vector<ConnectedBody> _connectedBodies;
        RoutineManager::Routine _routine;
        std::shared_ptr<BezierPath3D> _path;
        int32_t _selectedIndex = -1;
        engine::Quaternion _rotation = engine::Quaternion::Identity;
    };
};
