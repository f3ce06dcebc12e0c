// An effect item that plays legacy animation clips: a start clip, then a loop clip, and an end
// clip when stopped gently. With an action manager the clips are driven by its timed actions
// (the state's own speed is 0 and the action sets its time over the clip's length); without
// one the animation component plays them by itself.
#pragma once
#include <memory>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "foundation/pools/reusable_item.h"
#include "foundation/timing/action_manager.h"

class AnimationReusable : public AReusableItem {
public:
    engine::Ref<engine::Animation> animation;
    engine::Ref<engine::AnimationClip> startClip;
    engine::Ref<engine::AnimationClip> loopClip;
    engine::Ref<engine::AnimationClip> endClip;
    float fadeTime = 0.0f;

    /// The manager that drives the clips, or none.
    const std::shared_ptr<::ActionManager>& ActionManager() const { return _actionManager; }
    void SetActionManager(std::shared_ptr<::ActionManager> manager) {
        _actionManager = std::move(manager);
    }

    /// Cross-fades to the state named like `clip` over `fadeTime`: driven by the manager's
    /// timed action, whose handle is returned, or by the component (a finished handle).
    ::ActionManager::Action PlayAnimation(const engine::Ref<engine::AnimationClip>& clip);
    /// Stops every clip of the component and the current action.
    void StopAnimation();

    /// Plays the end clip when there is one, after dropping the loop that would follow the
    /// start clip; otherwise StopAnimation.
    void Stop() override;
    void StopImmediately() override;
    /// The component is enabled and playing and, with a manager, the current action runs.
    bool IsActive() const override;

protected:
    void OnPlay() override;

private:
    std::shared_ptr<::ActionManager> _actionManager;
    ::ActionManager::Action _current;

    REFLECT_DERIVED(AnimationReusable, AReusableItem, animation, startClip, loopClip, endClip,
                    fadeTime)
};
