/*
 * Advances a saved percentage once per session, chooses a prize and animates the bar between the
 * old and new values. Prepare stores the menu and calls UpdateData, which fills _oldValue,
 * _newValue and _prize for the later steps to read. Timers on the menu's action manager then lead
 * through ExecuteAnimation and AnimationStep to AnimationEnded, which either releases the menu or
 * opens the collect screen. GiftCollected grants an accepted prize and ends the exchange. While a
 * gift shows, the menu's input stays off from Prepare until ReleaseMenu.
 */
#include "shell/gift/auto_gift_menu.h"

#include <memory>
#include <utility>

#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/text_format.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "shell/context/game_context.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(AutoGiftMenu)
REFLECT_DEFINE(AutoGiftMenu::ReclaimModule)

// --- The reclaim module --------------------------------------------------------------------

void AutoGiftMenu::ReclaimModule::Prepare(AutoGiftMenu& menu) const {
    if (!reclaimButton) return;
    const auto handler = engine::Action<>::Handler::BindWeak(
        std::static_pointer_cast<AutoGiftMenu>(menu.shared_from_this()),
        &AutoGiftMenu::OpenGiftCollectMenu);
    // Prepare runs again on the same button in later sessions; removing the handler before adding
    // it keeps one click from opening the screen several times.
    reclaimButton->onClick -= handler;
    reclaimButton->onClick += handler;
    SetMode(ReclaimMode::NotReady);
}

void AutoGiftMenu::ReclaimModule::SetMode(ReclaimMode mode) const {
    if (!reclaimButton) return;
    SetEnabled(defaultSpecifics, mode == ReclaimMode::NotReady);
    SetEnabled(reclaimSpecifics, mode != ReclaimMode::NotReady);
    reclaimButton->GetGameObject()->SetActive(mode == ReclaimMode::Unclaimed);
}

void AutoGiftMenu::ReclaimModule::SetEnabled(
    const engine::Array<engine::Ref<engine::RectTransform>>& items, bool enabled) {
    // The arrays default to null, so LengthOrZero turns an unset one into an empty loop; empty
    // slots are skipped too.
    for (int32_t i = 0; i < items.LengthOrZero(); ++i)
        if (items[i]) items[i]->GetGameObject()->SetActive(enabled);
}

// --- Preparing a session -------------------------------------------------------------------

engine::Ref<BaseLevelPlayer<>> AutoGiftMenu::CurrentPlayer() const {
    const auto flow =
        _menu ? _menu->MenuManager().As<VarivAdovovOzozu::UI::MenuManager>() : nullptr;
    // A menu manager of another type also gives no player, which Prepare treats as session 0.
    return flow ? flow->CurrentPlayer() : engine::Ref<BaseLevelPlayer<>>();
}

engine::Ref<AGameContext> AutoGiftMenu::Context() const {
    const auto flow =
        _menu ? _menu->MenuManager().As<VarivAdovovOzozu::UI::MenuManager>() : nullptr;
    return flow ? flow->Context() : engine::Ref<AGameContext>();
}

void AutoGiftMenu::Prepare(const engine::Ref<BaseMenu>& menu) {
    // Must be stored before CurrentPlayer and Context are called, since both find the screen flow
    // through _menu.
    _menu = menu;
    if (!menu) return;
    const engine::Ref<BaseLevelPlayer<>> player = CurrentPlayer();
    // Without a level there is no session (sessions are numbered from 1).
    const uint32_t session = player ? player->Session() : 0;
    // A menu can be prepared several times within one session; leaving here keeps the bar from
    // being stepped and the prize from being handled again.
    if (session == _lastSession) return;
    _lastSession = session;
    _activate = UpdateData(menu);
    _animationsChecked = false;
    if (menuRoot) menuRoot->GetGameObject()->SetActive(_activate);
    menu->SetInteractable(!_activate);
    const auto self = std::static_pointer_cast<AutoGiftMenu>(shared_from_this());
    if (_activate) {
        if (progressAnimation) (void)progressAnimation->EnsureInit();
        // Poses the old fill shortly after the menu appears: with a frame of 0.02 s the delay is
        // 0.03 s. That is well before the default animationDelay of 0.5 s, so the bar is at its
        // old value when it starts to move.
        menu->ActionManager().DoAction(
            RoutineManager::RoutineFinish::BindWeak(self, &AutoGiftMenu::DelayedPrepare),
            1.5f * engine::Time::DeltaTime());
        reclaimModule.Prepare(*this);
        StartAnimations();
    }
    // Bound whether or not a gift shows, again by removing first so that repeated sessions leave a
    // single subscription.
    const auto focus =
        BaseMenu::OnFocusChangeDelegate::Handler::BindWeak(self, &AutoGiftMenu::MenuFocusChanged);
    menu->onFocusChange -= focus;
    menu->onFocusChange += focus;
}

bool AutoGiftMenu::UpdateData(const engine::Ref<BaseMenu>&) {
    const engine::Ref<AGameContext> context = Context();
    const auto progress = context ? context->GameProgressValue() : nullptr;
    if (!progress) return false;
    // The bar is stepped first because its result tells UpdateSelectedItem whether to forget the
    // saved prize.
    const bool filled = IncreaseValue(*progress);
    if (!UpdateSelectedItem(*progress, filled)) return false;
    // Read only after UpdateSelectedItem succeeded, as that is what puts the current item into
    // _prize.
    const engine::Ref<engine::Sprite> icon = _prize->Icon();
    for (int32_t i = 0; i < icons.LengthOrZero(); ++i)
        if (icons[i]) icons[i]->SetSprite(icon);
    // One save covers the new bar value together with the drawn or forgotten prize.
    context->SaveProgress();
    return true;
}

bool AutoGiftMenu::IncreaseValue(AGameProgress& progress) {
    // Works in whole percents. With a step of 10, a stored 70 becomes 80 and is saved. A stored 95
    // would give 105, so _newValue is capped at 100 and 0 is saved: the extra 5 is not carried
    // over. _oldValue stays 95, so the bar still animates from 0.95 to 1. The saturated add keeps
    // a huge step from overflowing.
    _oldValue = engine::Mathf::TruncToInt(progress.GetFloat(ProgressKey, 0.0f));
    _newValue = engine::Mathf::AddSaturated(_oldValue, GetStepPercentage());
    if (_newValue < 100) {
        progress.SetFloat(ProgressKey, static_cast<float>(_newValue));
        return false;
    }
    _newValue = 100;
    progress.SetFloat(ProgressKey, 0.0f);
    return true;
}

bool AutoGiftMenu::UpdateSelectedItem(AGameProgress& progress, bool filled) {
    const engine::Ref<AGameContext> context = Context();
    if (!itemSelector || !context) return false;
    ItemGroupData::RandomSelector selector = itemSelector->NewRandomSelector(*context, -1);
    ItemSet::ItemPath path;
    // The set name alone decides whether a prize is saved; the item id is read only alongside it.
    if (progress.HasBytes(PrizeDataItemSetNameKey)) {
        const std::string name = progress.GetString(PrizeDataItemSetNameKey, "");
        path.id = progress.GetInt(PrizeDataItemIdKey, 0);
        // A set or an item the group no longer holds drops the saved prize; the next session
        // draws a new one.
        if (!itemSelector->TryGetItemSet(name, path.set) || !path.set || !path.set->Find(path.id)) {
            (void)progress.RemoveBytes(PrizeDataItemSetNameKey);
            (void)progress.RemoveValue(PrizeDataItemIdKey);
            return false;
        }
    } else {
        // Checked before Select, so nothing is drawn from a group without available items.
        if (selector.AvailableCount() == 0) return false;
        path = selector.Select(-1);
        // The set is saved by name because a later session looks it up again with TryGetItemSet.
        progress.SetString(PrizeDataItemSetNameKey, path.set->Name());
        progress.SetInt(PrizeDataItemIdKey, path.id);
    }
    // The prize object is changed in place. The collect screen is handed the same shared object,
    // and the reclaim button offers it again.
    _prize->set = path.set;
    _prize->itemId = path.id;
    _prize->value = 1.0f;
    // The type also decides how PrizeDisplayMenu draws the prize: which image takes the icon and
    // which state the cell enters.
    _prize->giftType =
        path.set->stackable ? PrizeData::Type::ItemWithQuantity : PrizeData::Type::SingleItem;
    // Only the saved keys go; _prize keeps the item, so the collect screen can still show and
    // grant it in this session.
    if (filled) {
        (void)progress.RemoveBytes(PrizeDataItemSetNameKey);
        (void)progress.RemoveValue(PrizeDataItemIdKey);
    }
    return true;
}

// --- The bar -------------------------------------------------------------------------------

void AutoGiftMenu::StartAnimations() {
    // Set before DelayedPrepare fires, so that the first pose of the bar does not start the moving
    // effect.
    _animationsChecked = true;
    if (!_menu) return;
    _menu->ActionManager().DoAction(RoutineManager::RoutineFinish::BindWeak(
                                        std::static_pointer_cast<AutoGiftMenu>(shared_from_this()),
                                        &AutoGiftMenu::ExecuteAnimation),
                                    animationDelay);
}

void AutoGiftMenu::DelayedPrepare(bool completed, engine::Any) {
    if (completed) SetProgressVisually(static_cast<float>(_oldValue) / 100.0f, !_animationsChecked);
}

void AutoGiftMenu::ExecuteAnimation(bool completed, engine::Any) {
    if (!completed || !_menu) return;
    const engine::Ref<AReusableItem>& effect =
        _newValue < 100 ? increaseEndEffect : completedEffect;
    if (effect) effect->Play();
    const auto self = std::static_pointer_cast<AutoGiftMenu>(shared_from_this());
    _menu->ActionManager().DoRoutine(
        RoutineManager::RoutineUpdate::BindWeak(self, &AutoGiftMenu::AnimationStep), animationTime,
        RoutineManager::RoutineFinish::BindWeak(self, &AutoGiftMenu::AnimationEnded));
}

// With an old value of 30 and a new one of 40, half-way through the routine the fill is 0.35.
void AutoGiftMenu::AnimationStep(float progress, const engine::Any&) {
    SetProgressVisually(engine::Mathf::Lerp(static_cast<float>(_oldValue) / 100.0f,
                                            static_cast<float>(_newValue) / 100.0f, progress),
                        true);
}

void AutoGiftMenu::AnimationEnded(bool completed, engine::Any) {
    if (!completed) return;
    // At 100 the input stays off while the collect screen opens; OpenGiftCollectMenu releases the
    // menu itself if it cannot show the screen.
    if (_newValue >= 100) {
        OpenGiftCollectMenu();
    } else {
        ReleaseMenu();
    }
    if (increaseProgressEffect) increaseProgressEffect->Stop();
}

void AutoGiftMenu::SetProgressVisually(float progress, bool playEffect) {
    if (progressUI) {
        progressUI->SetFillAmount(progress);
        // Called on every animation step, so the effect is started only when it is not already
        // active.
        if (increaseProgressEffect && playEffect && !increaseProgressEffect->IsActive())
            increaseProgressEffect->Play();
    }
    if (progressAnimation) {
        if (const auto state = progressAnimation->PlayIfNotPlaying(progressState, false)) {
            // The animation serves as a gauge: speed 0 stops it from running by itself, and its
            // time is set from the fill. A state of 2 s at fill 0.35 is posed at 0.7 s.
            state->SetSpeed(0.0f);
            state->SetTime(progress * state->Duration());
        }
    }
    if (progressText) progressText->SetText(engine::Format(progressTextFormat, progress));
}

void AutoGiftMenu::MenuFocusChanged(bool focused) {
    if (!focused && increaseProgressEffect) increaseProgressEffect->Stop();
}

void AutoGiftMenu::ReleaseMenu() {
    if (_menu) _menu->SetInteractable(true);
}

// --- The collect screen --------------------------------------------------------------------

void AutoGiftMenu::OpenGiftCollectMenu() {
    if (!_menu) return;
    // Reached from both AnimationEnded and the reclaim button, so the screen is created once and
    // then reused. Its handler is assigned rather than added, which leaves this menu as the sole
    // listener.
    if (!_giftCollectMenu) {
        if (!giftCollectMenuRes) {
            engine::Debug::LogError("The gift has no collect screen to show its prize on.");
            return ReleaseMenu();
        }
        _giftCollectMenu = engine::Instantiate(giftCollectMenuRes);
        _giftCollectMenu->onBackButtonClicked = PrizeDisplayMenu::BackClicked::Handler::BindWeak(
            std::static_pointer_cast<AutoGiftMenu>(shared_from_this()),
            &AutoGiftMenu::GiftCollected);
    }
    // Set on every opening, because a reused screen may still show the prize of an earlier
    // session.
    _giftCollectMenu->SetPrizes({_prize}, 0);
    const engine::Ref<UI::MenuManager>& manager = _menu->MenuManager();
    if (!manager || !manager->PushMenu(_giftCollectMenu, nullptr, true)) {
        // The stack is busy: the gift stays on offer behind the reclaim button.
        reclaimModule.SetMode(ReclaimMode::Unclaimed);
        return ReleaseMenu();
    }
    if (const engine::Ref<AGameContext> context = Context())
        context->FireAnalyticsEvent(eventClaimMenuOpen, {}, -1);
}

void AutoGiftMenu::GiftCollected(engine::Ref<PrizeDisplayMenu>, bool collected) {
    // Stays Unclaimed when the player declines or no progress is available to receive the prize,
    // so the reclaim button appears.
    ReclaimMode mode = ReclaimMode::Unclaimed;
    const engine::Ref<AGameContext> context = Context();
    const auto progress = context ? context->GameProgressValue() : nullptr;
    if (collected && progress) {
        const engine::Ref<BaseLevelPlayer<>> player = CurrentPlayer();
        // The score counts only when the player has save data; otherwise the prize is applied with
        // 0.
        const float score = player && player->SaveData() ? player->Score() : 0.0f;
        _prize->ApplyToData(context.Get(), *progress, score, 0, true, "");
        context->SaveProgress();
        mode = ReclaimMode::Claimed;
    }
    reclaimModule.SetMode(mode);
    // The screen is popped for either answer, after the reclaim visuals beneath it have been set.
    if (_menu && _menu->MenuManager() && _giftCollectMenu)
        (void)_menu->MenuManager()->PopMenuControlled(_giftCollectMenu, nullptr, true);
    ReleaseMenu();
}

void AutoGiftMenu::OnDestroy() {
    // The collect screen is an instance this menu created, so it has to be destroyed along with
    // it.
    if (_giftCollectMenu) engine::Object::Destroy(_giftCollectMenu->GetGameObject());
}
