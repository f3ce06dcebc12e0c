// Helpers over the engine's animation components: a legacy animation state driven by a timed
// action, and the state an animator layer is heading for.
#pragma once
#include <cstdint>
#include <string>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "foundation/timing/action_manager.h"

class AnimationExtensions {
public:
    /// Drives the legacy animation state that a timed action carries as its data.
    class AnimationUpdater {
    public:
        /// Sets the state's time to progress x the state's length.
        void UpdateState(const ActionManager::UpdateParams& params);
    };

    /// Cross-fades `animation` to its state `anim` over `fadeTime`, sets that state's own speed
    /// to 0 and returns a timed action on `actionManager` that lasts the state's length, has no
    /// finish step, carries the state as its data and sets the state's time from its progress.
    /// A none component, or a missing state (which the component logs), raises
    /// NullReferenceException and starts nothing.
    static ActionManager::Action CrossFadeState(const engine::Ref<engine::Animation>& animation,
                                                const std::string& anim,
                                                ActionManager& actionManager, float fadeTime);

    /// The next state of `layer` while a transition runs there (its short name hash is not 0),
    /// else its current state.
    static engine::AnimatorStateInfo GetActiveStateInfo(
        const engine::Ref<engine::Animator>& animator, int32_t layer);

private:
    static AnimationUpdater _instance;
};
