// BaseSelectable: a clickable that a click selects (or toggles) through its level's
// SelectionManager, playing an effect while selected.
#pragma once
#include <memory>

#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "foundation/pools/reusable_item.h"
#include "idle/clicks/clickable.h"
#include "idle/clicks/selection_manager.h"

class BaseSelectable : public AClickable {
public:
    enum class OnClickBehaviour { Select = 0, Toggle = 1, None = 2 };

    OnClickBehaviour onClickBehaviour = OnClickBehaviour::Select;
    /// Played while selected; optional.
    engine::Ref<AReusableItem> selectedEffect;
    /// Raised with the selectable when it is selected or deselected.
    engine::Action<engine::Ref<BaseSelectable>> onSelectionStateChanged;

    bool Selected() const { return _selected; }
    /// Selects it through the manager (deselecting the rest) or removes it from the selection.
    void SetSelected(bool value);
    /// Disabling a selected selectable also deselects it.
    void SetEnabled(bool value) override;
    /// Selects or toggles by onClickBehaviour; onClick is not raised.
    void HandleClick() override;
    virtual void OnSelected();
    virtual void OnDeselected();

    /// Starts as a clickable, then becomes the selection when it starts selected.
    void Start() override;

private:
    bool _selected = false;
    std::shared_ptr<SelectionManager> _selectionManager;

    REFLECT_MEMBER_ENUM(OnClickBehaviour, Select, Toggle, None)
    REFLECT_DERIVED(BaseSelectable, AClickable, SERIALIZED(_selected), onClickBehaviour,
                    selectedEffect)
};
