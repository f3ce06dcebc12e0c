/*
 * Climbs a character over a wall's top edge in three modes. While Disabled, a step looks for a
 * reachable top, records the climb and reports it handled; enabling the module then switches it to
 * Climbing. Climbing steps hold the character at the start point until the time is up, then put it
 * at the end point. Climbed declines further steps until the module is disabled, which makes a new
 * climb possible.
 */
#include "modules/platformer/climb_from_corner.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "modules/platformer/character2d.h"

REFLECT_DEFINE(ClimbFromCorner::ClimbSetup)
REFLECT_DEFINE(ClimbFromCorner)

void ClimbFromCorner::Awake() {
    // Lowest reach first, because TryStart takes the first setup that fits; equal heights keep
    // their authored order.
    std::stable_sort(setups.begin(), setups.end(), [](const ClimbSetup& a, const ClimbSetup& b) {
        return a.maxHeight < b.maxHeight;
    });
}

void ClimbFromCorner::SetEnabled(Character2D& character, bool enabled) {
    // Enabling acts only from Disabled, so a repeated call neither restarts a finished climb nor
    // disturbs a running one.
    if (!enabled)
        _mode = Mode::Disabled;
    else if (_mode == Mode::Disabled)
        _mode = Mode::Climbing;
}

bool ClimbFromCorner::UpdateModule(Character2D& character, GroundContact& groundContact,
                                   WalkMode walkMode) {
    if (walkMode != WalkMode::Normal) return false;
    switch (_mode) {
        case Mode::Climbing:
            if (ClimbStep(character, groundContact)) _mode = Mode::Climbed;
            return true;
        case Mode::Climbed:
            return false;
        case Mode::Disabled:
            break;
    }
    return TryStart(character, groundContact);
}

bool ClimbFromCorner::TryStart(Character2D& character, GroundContact& groundContact) {
    // A rising character does not grab the edge; the climb starts only at rest or when falling.
    if (character.CurrentVelocity().y > 0.0f) return false;
    engine::Vector2 top, normal;
    const engine::Ref<engine::Rigidbody2D> wall = character.FindWallTop(top, normal);
    if (!wall) return false;
    const float facing = character.Direction();
    if (normal.x * facing > 0.0f) return false;  // the wall faces the way the character does
    const engine::Vector3 origin = character.Position();
    for (const ClimbSetup& setup : setups) {
        const float edge = origin.y + setup.maxHeight;
        if (!(top.y < edge)) continue;
        const float offsetX = facing < 0.0f ? -setup.climbedOffset.x : setup.climbedOffset.x;
        engine::RaycastHit2D hit;
        // Probes from the setup's highest reach, shifted towards the facing side, for ground to
        // stand on at the end; without it the next, higher setup is tried.
        if (!character.FindGroundAtPosition({origin.x + offsetX, edge}, setup.maxHeight, hit))
            continue;
        const float drop = hit.distance;
        groundContact = {wall, normal};
        if (const engine::Ref<AAnimation> animation = character.Animation()) {
            const auto state = animation->PlayAnimation(setup.climbAnimation, false, 0.0f);
            // Fits the clip to the climb: a one-second clip over a 0.5-second climb plays at speed
            // 2.
            if (state) state->SetSpeed(state->Duration() / setup.duration);
        }
        _endClimbTime = engine::Time::FixedTime() + setup.duration;
        // With the origin at height 0, a reach of 2, a drop of 0.5 and an offset of 1.2, the climb
        // ends at 1.5 and starts at 0.3.
        const engine::Vector2 start{origin.x, edge - drop - setup.climbedOffset.y};
        const engine::Vector2 end{origin.x + offsetX, edge - drop};
        // Stored relative to the wall's body, so that each step can convert them back and follow a
        // wall that moves.
        _climbParams = {wall->GetPoint(start), wall->GetPoint(end), wall};
        character.SetPosition(engine::Vector3(start));
        return true;
    }
    return false;
}

bool ClimbFromCorner::ClimbStep(Character2D& character, GroundContact& groundContact) {
    const engine::Ref<engine::Rigidbody2D>& wall = _climbParams.targetBody;
    // If the wall is gone, the climb ends where the character is, without the final placement.
    if (!wall) return true;
    character.SetPosition(engine::Vector3(wall->GetRelativePoint(_climbParams.startPoint)));
    if (engine::Time::FixedTime() < _endClimbTime) return false;
    character.SetPosition(engine::Vector3(wall->GetRelativePoint(_climbParams.endPoint)));
    if (const engine::Ref<AAnimation> animation = character.Animation())
        animation->PlayAnimation(0, true, 0.0f);
    // The character now stands on top of the wall, so the contact normal changes from the wall's
    // side to straight up.
    groundContact = {wall, engine::Vector2::Up};
    return true;
}

void ClimbFromCorner::testPrint(const std::string& message) {
    engine::Debug::Log("climb: " + message);
}
