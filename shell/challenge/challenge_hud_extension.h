// ChallengeHudExtension: the in-game display of a challenge level: the challenge count against
// the level's total, as a text and a filled image, and the time left when the level has a time
// limit. A level without a challenge component hides the display.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/reflect/reflect.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "foundation/pools/reusable_item.h"
#include "shell/challenge/challenge_game_component.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/menu_extension.h"
#include "shell/menus/text_reference.h"

namespace VarivAdovovOzozu::UI {
class MenuManager;
}

class ChallengeHudExtension : public MenuExtension, public BaseMenu::IExtension {
public:
    /// The whole challenge display.
    engine::Ref<engine::CanvasGroup> root;
    /// Filled to count / total; may be none.
    engine::Ref<engine::Image> progressImage;
    TextReference leftTime;
    /// {0} the seconds left.
    std::string leftTimeFormat = "{0}";
    engine::Ref<engine::RectTransform> timerRoot;
    TextReference score;
    /// {0} the count, {1} the total.
    std::string scoreFormat = "{0}";
    /// May be none.
    engine::Ref<AReusableItem> challengeChangedEffect;
    engine::Ref<AReusableItem> timerEndEffect;

    /// Once per level load: shows the display for a level with a challenge component (and its
    /// timer when it has a time limit) and follows it, or hides it.
    void Prepare(const engine::Ref<BaseMenu>& menu) override;
    void UpdateTimerVisual(std::shared_ptr<ChallengeGameComponent::Data> component, float elapsed);
    /// The count and the fill; a level whose total is 0 shows no fill.
    void UpdateChallengeVisual(const engine::Ref<BaseLevelPlayer<>>& player);
    void ChallengeChanged(engine::Ref<BaseLevelPlayer<>> player, int32_t value);
    void TimerEnded(std::shared_ptr<ChallengeGameComponent::Data> component);
    /// Whether the timer's part shows.
    bool TimerEnabled() const;
    void SetTimerEnabled(bool enabled);

private:
    engine::Ref<VarivAdovovOzozu::UI::MenuManager> _menuManager;
    uint32_t _lastSession = 0;

    REFLECT_DERIVED(ChallengeHudExtension, MenuExtension, root, progressImage, leftTime,
                    leftTimeFormat, timerRoot, score, scoreFormat, challengeChangedEffect,
                    timerEndEffect)
};
