// UIItem: a cell of a menu list. It holds arrays of labels, images, effects, further references
// and buttons for its owner to fill, and selects animator states by index. A state asked for
// before the animator is ready is played on the first frame it is.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/anim/animator.h"
#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "foundation/pools/reusable_item.h"

class UIItem : public engine::Behaviour {
public:
    /// A clickable part of the cell; its clicks name the cell and the part's index.
    class Button : public std::enable_shared_from_this<Button> {
    public:
        using ClickAction = engine::Action<engine::Ref<UIItem>, int32_t>;

        engine::Ref<engine::Button> button;
        ClickAction OnClick;

        /// Listens to the button's clicks as part `index` of `item`.
        void Initialize(int32_t index, const engine::Ref<UIItem>& item);
        /// Raises OnClick with the cell and the index.
        void ButtonAction();

    private:
        int32_t _index = 0;
        engine::Ref<UIItem> _item;

        REFLECT(UIItem::Button, button)
    };

    engine::Array<engine::Ref<engine::Text>> texts = nullptr;
    engine::Array<engine::Ref<engine::Text>> richTexts = nullptr;
    engine::Ref<engine::Animator> animator;
    engine::Array<engine::Ref<engine::Image>> images = nullptr;
    engine::Array<engine::Ref<AReusableItem>> effects = nullptr;
    engine::Array<engine::Ref<engine::Component>> extraReferences = nullptr;
    /// Animator state-name hashes; a state index selects one.
    engine::Array<int32_t> states = nullptr;
    /// Default cross-fade time of SetState.
    float stateTransitionTime = 0.0f;
    int32_t extraAnimLayer = 1;
    engine::Array<int32_t> extraAnims = nullptr;
    engine::Array<std::shared_ptr<Button>> buttons = nullptr;
    /// Free for owners; collections store the cell's index here.
    int32_t tag = 0;

    /// The state index last asked for.
    int32_t CurrentState() const { return _currentState; }
    /// The object's own active flag; set changes the object only when the value differs.
    bool ActiveSelf() const;
    void SetActiveSelf(bool active);

    /// The entry at `index` when the array exists, holds the index and the entry is set; else
    /// false with none.
    [[nodiscard]] bool TryGetText(int32_t index, engine::Ref<engine::Text>& text) const;
    [[nodiscard]] bool TryGetRichText(int32_t index, engine::Ref<engine::Text>& text) const;
    [[nodiscard]] bool TryGetEffect(int32_t index, engine::Ref<AReusableItem>& effect) const;

    /// Plays extra animation `index` on the extra layer at `normalizedTime`.
    void PlayExtraAnim(int32_t index, float normalizedTime);
    /// SetState with the default transition time.
    void SetState(int32_t stateIndex);
    /// Selects state `stateIndex`: played at once (time 0 or less) or cross-faded over
    /// `overrideTransitionTime`; kept until the animator is ready when it is not yet.
    /// IndexOutOfRangeException for an index outside `states` once the animator is ready.
    void SetState(int32_t stateIndex, float overrideTransitionTime);

    void Awake() override;
    /// Plays a waiting state once the animator is ready, then switches itself off.
    void Update() override;

private:
    int32_t _currentState = 0;
    /// The state index waiting to be applied; its bitwise complement once applied.
    int32_t _nextState = 0;

    REFLECT_DERIVED(UIItem, engine::Behaviour, texts, richTexts, animator, images, effects,
                    extraReferences, states, stateTransitionTime, extraAnimLayer, extraAnims,
                    buttons, tag, PRIVATE(_currentState), PRIVATE(_nextState))
};
