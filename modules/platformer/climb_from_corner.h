// The corner climb: a move module that takes a falling character facing a wall up onto the
// wall's top edge. The first setup (lowest first) whose height reaches the edge and leaves room
// on top holds the character at the wall, in the wall body's space so that it follows a moving
// wall, for the setup's duration, then sets it down on the edge.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/math/vector.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/reflect/reflect.h"
#include "modules/platformer/character_modules.h"
#include "modules/platformer/surface_filter.h"

class ClimbFromCorner : public engine::Behaviour, public BaseMoveModule {
public:
    enum class Mode : int32_t { Disabled = 0, Climbing = 1, Climbed = 2 };

    struct ClimbSetup {
        int32_t climbAnimation = 0;
        /// Authored; the climb does not read it.
        bool requireAir = false;
        /// x: how far forward the character ends; y: how far below the edge it starts.
        engine::Vector2 climbedOffset;
        /// The highest edge above the character's origin that this setup climbs.
        float maxHeight = 0.0f;
        float duration = 0.25f;

        REFLECT_STRUCT(ClimbFromCorner::ClimbSetup, climbAnimation, requireAir, climbedOffset,
                       maxHeight, duration)
    };

    /// Authored; the climb uses the character's filter.
    engine::Ref<SurfaceFilter> groundFilter;
    engine::Array<ClimbSetup> setups;

    /// Sorts the setups by height, lowest first.
    void Awake() override;
    /// Starts a climb when none runs, steps a running one; false once it is done.
    bool UpdateModule(Character2D& character, GroundContact& groundContact,
                      WalkMode walkMode) override;
    /// Disabling ends the climb; enabling after a start begins the climb.
    void SetEnabled(Character2D& character, bool enabled) override;
    using engine::Behaviour::SetEnabled;
    Mode CurrentMode() const { return _mode; }

    /// Writes "climb: " and the message to the log.
    static void testPrint(const std::string& message);

    REFLECT_DERIVED(ClimbFromCorner, engine::Behaviour, groundFilter, setups)
    REFLECT_MEMBER_ENUM(Mode, Disabled, Climbing, Climbed)

private:
    struct ClimbParams {
        engine::Vector2 startPoint;
        engine::Vector2 endPoint;
        engine::Ref<engine::Rigidbody2D> targetBody;
    };

    [[nodiscard]] bool TryStart(Character2D& character, GroundContact& groundContact);
    /// True when the climb has ended.
    [[nodiscard]] bool ClimbStep(Character2D& character, GroundContact& groundContact);

    float _endClimbTime = 0.0f;
    ClimbParams _climbParams;
    Mode _mode = Mode::Disabled;
};
