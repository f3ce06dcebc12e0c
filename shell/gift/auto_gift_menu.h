// AutoGiftMenu: a gift bar on a menu (typically the end-of-level screen) that fills by a fixed
// step once per level session. When it reaches 100 % the player is offered a prize drawn from an
// item group on a collect screen. The drawn prize is saved as it is drawn, so the same prize is
// offered until the bar fills; a declined gift can be reopened with the reclaim button while the
// menu shows. Timers run on the menu's own clock, in unscaled time.
//
// Saved values: "auto gift progress" (a float holding a whole percent below 100), and the drawn
// prize as "auto_gift_prize_data:set_name" (the item set's name) and
// "auto_gift_prize_data:item_id".
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/any.h"
#include "engine/core/array.h"
#include "engine/core/transform.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "foundation/pools/reusable_item.h"
#include "level/animation/animation.h"
#include "shell/context/base_level_player.h"
#include "shell/economy/item_group_data.h"
#include "shell/economy/prize_data.h"
#include "shell/gift/prize_display_menu.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/menu_extension.h"

class AGameProgress;

class AutoGiftMenu : public MenuExtension, public BaseMenu::IExtension, public IAnimationOwner {
public:
    enum class ReclaimMode { NotReady = 0, Claimed = 1, Unclaimed = 2 };

    /// The reclaim button and the visuals that show instead of the plain ones after a showing
    /// of the collect screen. Without a reclaim button it does nothing.
    struct ReclaimModule {
        engine::Array<engine::Ref<engine::RectTransform>> reclaimSpecifics = nullptr;
        engine::Array<engine::Ref<engine::RectTransform>> defaultSpecifics = nullptr;
        engine::Ref<engine::Button> reclaimButton;

        /// The reclaim button reopens `menu`'s collect screen (bound once); mode NotReady.
        void Prepare(AutoGiftMenu& menu) const;
        /// The plain visuals in NotReady, the reclaim ones otherwise; the reclaim button only
        /// in Unclaimed.
        void SetMode(ReclaimMode mode) const;
        static void SetEnabled(const engine::Array<engine::Ref<engine::RectTransform>>& items,
                               bool enabled);

        REFLECT_STRUCT(AutoGiftMenu::ReclaimModule, reclaimSpecifics, defaultSpecifics,
                       reclaimButton)
    };

    static constexpr const char* ProgressKey = "auto gift progress";
    static constexpr const char* PrizeDataItemSetNameKey = "auto_gift_prize_data:set_name";
    static constexpr const char* PrizeDataItemIdKey = "auto_gift_prize_data:item_id";

    /// Percent added per level session.
    int32_t progressStepPercentage = 10;
    /// Active exactly while the gift shows.
    engine::Ref<engine::Transform> menuRoot;
    /// Played as the bar moves to a value below 100, while it moves, and when it reaches 100;
    /// each may be none.
    engine::Ref<AReusableItem> increaseEndEffect;
    engine::Ref<AReusableItem> increaseProgressEffect;
    engine::Ref<AReusableItem> completedEffect;
    /// Show the prize's icon.
    engine::Array<engine::Ref<engine::Image>> icons = nullptr;
    /// May be none; shows progressTextFormat with the fill (0 to 1).
    engine::Ref<engine::Text> progressText;
    std::string progressTextFormat = "{0}";
    /// May be none; its progressState is posed at the fill.
    engine::Ref<AAnimation> progressAnimation;
    int32_t progressState = 0;
    /// Seconds before the bar moves, and seconds it takes.
    float animationDelay = 0.5f;
    float animationTime = 0.5f;
    /// The filled image of the bar; may be none.
    engine::Ref<engine::Image> progressUI;
    engine::Ref<PrizeDisplayMenu> giftCollectMenuRes;
    ReclaimModule reclaimModule;
    engine::Ref<ItemGroupData> itemSelector;
    /// Sent when the collect screen opens.
    std::string eventClaimMenuOpen;

    /// Once per level session: steps the bar, draws or restores the prize and, when there is
    /// one, shows the gift and animates the bar; the menu takes no input until it is done.
    void Prepare(const engine::Ref<BaseMenu>& menu) override;
    engine::Ref<AAnimation> Animation() const override { return progressAnimation; }
    /// Moves the bar from the old to the new value after animationDelay.
    virtual void StartAnimations();
    virtual int32_t GetStepPercentage() const { return progressStepPercentage; }

    /// The screen flow's current level player; none without a menu.
    engine::Ref<BaseLevelPlayer<>> CurrentPlayer() const;
    /// Steps the bar and prepares the prize; false (the gift does not show) without one.
    [[nodiscard]] bool UpdateData(const engine::Ref<BaseMenu>& menu);
    /// Adds the step to the saved bar; true when it reached 100 (the saved bar is then 0).
    [[nodiscard]] bool IncreaseValue(AGameProgress& progress);
    /// The saved prize, or a newly drawn (and saved) one; a filled bar forgets the saved prize
    /// so that the next cycle draws anew. False when there is no prize to offer.
    [[nodiscard]] bool UpdateSelectedItem(AGameProgress& progress, bool filled);
    /// Shows the fill `progress` (0 to 1) on the bar, the animation and the text.
    void SetProgressVisually(float progress, bool playEffect);
    /// Shows the prize on the collect screen (made on first use) on top of the menu.
    void OpenGiftCollectMenu();
    /// The collect screen's answer: a collected prize is granted and saved.
    void GiftCollected(engine::Ref<PrizeDisplayMenu> menu, bool collected);

    int32_t OldValue() const { return _oldValue; }
    int32_t NewValue() const { return _newValue; }
    const PrizeData& Prize() const { return *_prize; }
    const engine::Ref<PrizeDisplayMenu>& GiftCollectMenu() const { return _giftCollectMenu; }

    void OnDestroy() override;

private:
    void DelayedPrepare(bool completed, engine::Any data);
    void ExecuteAnimation(bool completed, engine::Any data);
    void AnimationStep(float progress, const engine::Any& data);
    void AnimationEnded(bool completed, engine::Any data);
    void MenuFocusChanged(bool focused);
    engine::Ref<AGameContext> Context() const;
    /// Gives the menu its input back.
    void ReleaseMenu();

    int32_t _oldValue = 0;
    int32_t _newValue = 0;
    engine::Ref<PrizeDisplayMenu> _giftCollectMenu;
    engine::Ref<BaseMenu> _menu;
    uint32_t _lastSession = 0;
    bool _activate = false;
    bool _animationsChecked = false;
    std::shared_ptr<PrizeData> _prize = std::make_shared<PrizeData>();

    REFLECT_MEMBER_ENUM(ReclaimMode, NotReady, Claimed, Unclaimed)
    REFLECT_DERIVED(AutoGiftMenu, MenuExtension, progressStepPercentage, menuRoot,
                    increaseEndEffect, increaseProgressEffect, completedEffect, icons, progressText,
                    progressTextFormat, progressAnimation, progressState, animationDelay,
                    animationTime, progressUI, giftCollectMenuRes, reclaimModule, itemSelector,
                    eventClaimMenuOpen)
};
