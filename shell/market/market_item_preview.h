// The market's live preview: a visual object (anything implementing IMarketVisual) placed far
// from the scene and filmed by its own camera into a texture that a raw image of the menu
// shows. The player turns it by dragging horizontally. MarketItem3DSimulator is the menu
// extension that makes the visual, keeps the texture matched to the image's size and tells the
// visual of every purchase and equip.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/reflect/reflect.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "shell/context/base_level_player.h"
#include "shell/economy/item_set.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/menu_extension.h"

class BaseMarketMenu;

/// What the preview films and turns.
class IMarketVisual {
public:
    virtual ~IMarketVisual() = default;
    /// The camera that films the visual.
    virtual engine::Ref<engine::Camera> Camera() const = 0;
    /// The transform that dragging turns.
    virtual engine::Ref<engine::Transform> Visual() const = 0;
    /// Called once, when the visual is made, with the level being played (none outside one).
    virtual void Init(const engine::Ref<BaseLevelPlayer<>>& player) = 0;
    /// An item of `set` changed hands or was equipped; none and -1 ask for a full refresh.
    virtual void OnVisualUpdated(const engine::Ref<ItemSet>& set, int32_t id) = 0;
};

/// A plain visual: an object and the camera that films it.
class Market3DItem : public engine::Behaviour, public IMarketVisual {
public:
    engine::Ref<engine::Camera> Camera() const override { return _previewCamera; }
    engine::Ref<engine::Transform> Visual() const override { return _visual; }
    /// The camera orders transparent objects orthographically.
    void Init(const engine::Ref<BaseLevelPlayer<>>& player) override;
    void OnVisualUpdated(const engine::Ref<ItemSet>& set, int32_t id) override {}

private:
    engine::Ref<engine::Camera> _previewCamera;
    engine::Ref<engine::Transform> _visual;

    REFLECT_DERIVED(Market3DItem, engine::Behaviour, SERIALIZED(_previewCamera),
                    SERIALIZED(_visual))
};

class MarketItem3DSimulator : public MenuExtension,
                              public BaseMenu::IExtension,
                              public engine::IDragHandler {
public:
    /// Where the visual is placed, far from the scene.
    static constexpr float c_visualDistance = 100000.0f;

    /// Template of the visual object: a component of an object with a component that implements
    /// IMarketVisual.
    engine::Ref<engine::Component> marketItem;
    std::string remote_RotateSpeed = "market_item_rotate_speed";
    std::string remote_marketRotateEnabled = "market_rotate_enabled";

    /// Makes the visual on first use, reads whether dragging turns it and how fast (when it
    /// does, the visual's first rotation is its rest, to which each later preparation turns it
    /// back), and follows the market's purchases, equips and openings. InvalidCastException when
    /// the menu is no market or the template implements no IMarketVisual.
    void Prepare(const engine::Ref<BaseMenu>& menu) override;
    /// A full refresh of the visual.
    void OnOpen(engine::Ref<BaseMenu> menu);
    void UpdateVisual();
    void OnItemBought(engine::Ref<ItemSet> set, int32_t id);
    void OnItemEquipped(engine::Ref<ItemSet> set, int32_t id);
    /// Keeps the render texture matched to the image's screen size: a new texture (16-bit
    /// depth), shown by the image and filmed into by the visual's camera, when either side
    /// differs by more than 5%. Nothing for a size outside 1 to 16384 pixels.
    void CapturePreview();
    /// The screen rectangle of `rect`: its corners through the canvas's camera, or, without
    /// one, scaled by the screen's width and height.
    static engine::Rect RectTransformToScreenSpace(const engine::RectTransform& rect,
                                                   const engine::Canvas* canvas);
    /// Turns the visual about the world up axis by -dx x the rotate speed, when allowed.
    void OnDrag(const engine::PointerEvent& eventData) override;

    const engine::Ref<IMarketVisual>& MarketVisual() const { return _marketItem; }
    const engine::Ref<engine::Component>& Instance() const { return _instance; }
    const engine::Ref<engine::RenderTexture>& Texture() const { return _texture; }
    float RotateSpeed() const { return _rotateSpeed; }
    bool PreviewEnabled() const { return _previewEnabled; }

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ShowInstance(bool shown) const;

    engine::Ref<IMarketVisual> _marketItem;
    engine::Ref<BaseMarketMenu> _menu;
    engine::Ref<engine::RawImage> _image;
    engine::Ref<engine::RectTransform> _tr;
    engine::Ref<engine::Canvas> _canvas;
    engine::Ref<engine::RenderTexture> _texture;
    float _rotateSpeed = 1.0f;
    engine::Quaternion _baseRotation = engine::Quaternion::Identity;
    bool _hasBaseRotation = false;
    bool _previewEnabled = false;
    engine::Ref<engine::Component> _instance;

    REFLECT_DERIVED(MarketItem3DSimulator, MenuExtension, marketItem, SERIALIZED(_rotateSpeed),
                    remote_RotateSpeed, remote_marketRotateEnabled)
};
