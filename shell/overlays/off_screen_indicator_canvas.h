// OffScreenIndicatorCanvas: arrows at the screen edge pointing at registered objects that the
// camera does not show (behind it, or projected outside the view). Each such object gets one
// cell, placed where the line from the canvas centre towards the object meets the canvas
// border, pulled `edgeOffset` back inside; an optional part of the cell turns to point at it.
// The level's canvas is a level-player extra.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/reflect/reflect.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "level/runtime/base_component.h"
#include "level/runtime/level_player.h"
#include "shell/menus/ui_collection.h"
#include "shell/menus/ui_item.h"

class OffScreenIndicatorCanvas : public engine::Behaviour, public IComponentExtension {
public:
    /// The level-player extra that holds the level's indicator canvas.
    static constexpr const char* ic_key = "ic_data";

    struct IndicatorData {
        engine::Ref<engine::Transform> transform;
        engine::Ref<engine::Sprite> icon;

        bool operator==(const IndicatorData& other) const {
            return transform == other.transform && icon == other.icon;
        }
    };

    engine::Ref<engine::Canvas> canvas;
    /// The indicator cells; image 0 of each shows the icon.
    UICollection<UIItem> indicators;
    /// Distance kept from the screen edge.
    float edgeOffset = 30.0f;
    /// The cell's extra reference that turns towards the target; -1 for none.
    int32_t extraIndexForRotation = -1;

    /// The level's indicator canvas; none when the level has none.
    static engine::Ref<OffScreenIndicatorCanvas> GetCanvas(const engine::Ref<LevelPlayer>& player);

    /// Points at `transform` with `icon` while it is off screen.
    void Register(const engine::Ref<engine::Transform>& transform,
                  const engine::Ref<engine::Sprite>& icon);
    /// Stops pointing at the first entry of `transform` with `icon`; false when there is none.
    bool UnRegister(const engine::Ref<engine::Transform>& transform,
                    const engine::Ref<engine::Sprite>& icon);
    const std::vector<IndicatorData>& IndicatorList() const { return _indicatorList; }

    /// Becomes the level's indicator canvas, drawn through the main camera.
    void Start(const BaseComponent::InitArgs& initData) override;
    using engine::Behaviour::Start;
    /// Shows a cell for each entry off screen, in registration order.
    void LateUpdate() override;

private:
    void Place(const UIItem& cell, const engine::Vector3& target) const;

    engine::Ref<LevelPlayer> _player;
    std::vector<IndicatorData> _indicatorList;
    std::vector<int32_t> _includedIndicators;
    engine::Ref<engine::RectTransform> _transform;

    REFLECT_DERIVED(OffScreenIndicatorCanvas, engine::Behaviour, canvas, indicators, edgeOffset,
                    extraIndexForRotation)
};
