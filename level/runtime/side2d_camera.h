// What the level runtime knows of the side-scrolling 2D camera: its approach step, which other
// cameras share, and the contract of the position modifiers that its settings records carry.
// The camera behaviour itself belongs to the platformer module and extends this class.
#pragma once
#include "engine/math/rect.h"
#include "engine/math/vector.h"

class Side2DCamera {
public:
    /// What a modifier is told each frame.
    struct UpdateArgs {
        /// The camera's abstract position before this frame's move.
        engine::Vector3 cameraPos;
        /// The target: its position as the minimum corner, its size as the size.
        engine::Rect target;
        /// Half the width and half the height of the frame at the camera's distance.
        engine::Vector2 extends;
    };

    /// What modifiers may change of a frame's result.
    struct UpdateData {
        /// The wanted abstract position.
        engine::Vector3 newPos;
        /// The approach strength per axis.
        engine::Vector3 followForce;
        /// Local position of the camera under its rig.
        engine::Vector3 effectOffset;
        /// Local Euler angles (degrees) of the camera under its rig.
        engine::Vector3 effectEulerRotation;
    };

    /// Adjusts the camera's result of one frame.
    class Modifier {
    public:
        virtual ~Modifier() = default;
        virtual void UpdatePosition(UpdateArgs& args, UpdateData& data) = 0;
    };

    /// `current` moved toward `target` by at most sqrt(2 * amount * |d|) * dt (d = target -
    /// current), never past it: when |d| / dt is the smaller speed the answer is `target`.
    /// `previous` takes no part.
    static float CameraApproach(float target, float current, float amount, float previous,
                                float dt);
    /// The step per axis, each with its own amount.
    static engine::Vector3 CameraApproach(const engine::Vector3& target,
                                          const engine::Vector3& current,
                                          const engine::Vector3& amount,
                                          const engine::Vector3& previous, float dt);
};
