// Health bars drawn on one canvas for every damaged unit whose renderer a camera sees. A unit
// embeds a HealthBarModule; enabling it puts a Notifier on the unit's renderer object, which
// lists itself with the level's Manager (a level-player extra) while the renderer is visible.
// After each frame's updates the level's HealthBarCanvas drops the entries no longer visible and
// shows one bar per listed unit that is not at full health, filled to its share of health and
// placed over its anchor point.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "foundation/containers/exposed_list.h"
#include "level/runtime/base_component.h"
#include "shell/menus/ui_collection.h"
#include "shell/menus/ui_item.h"
#include "shell/overlays/health.h"

class LevelPlayer;

/// The health bar of one unit, embedded in the unit.
class HealthBarModule {
public:
    class Notifier;

    /// The unit's main renderer: the bar shows while it is visible.
    engine::Ref<engine::Renderer> mainRenderer;
    /// Where the bar is anchored, in the renderer's local space.
    engine::Vector3 offset;

    /// Shows the unit's bar in `player`'s level from now on (a notifier joins the renderer's
    /// object on first use). Called when the unit comes to life.
    void SetEnabled(const engine::Ref<LevelPlayer>& player, const Health& health);
    /// Takes the bar away; nothing before the first SetEnabled.
    void SetDisabled();
    /// Hands the bar the unit's new health; nothing before the first SetEnabled.
    void UpdateHealth(const Health& health);

private:
    engine::Ref<Notifier> _notifier;

    REFLECT_STRUCT(HealthBarModule, mainRenderer, offset)
};

class HealthBarCanvas : public engine::Behaviour, public IComponentExtension {
public:
    /// The level-player extra that holds the level's Manager.
    static constexpr const char* c_key = "hcsHBCnv";

    struct BarRef {
        engine::Ref<HealthBarModule::Notifier> notifier;
    };

    /// The units that may show a bar in one level.
    class Manager {
    public:
        ExposedList<BarRef> healths;

        /// The level's manager, made and stored with the level player on first use.
        static std::shared_ptr<Manager> Get(const engine::Ref<LevelPlayer>& player);
        /// Lists `notifier`, once however often it is added.
        void Add(const engine::Ref<HealthBarModule::Notifier>& notifier);
    };

    /// The bar cells; image 0 of each is the filled bar.
    UICollection<UIItem> healthBars;

    static std::shared_ptr<Manager> GetManager(const engine::Ref<LevelPlayer>& player) {
        return Manager::Get(player);
    }

    /// Takes the level's manager and the canvas on this object, which draws through the main
    /// camera.
    void Start(const BaseComponent::InitArgs& initData) override;
    using engine::Behaviour::Start;
    /// Drops the entries no longer visible and lays out the bars.
    void LateUpdate() override;

private:
    std::vector<BarRef> _tempModules;
    std::shared_ptr<Manager> _manager;
    engine::Ref<engine::Canvas> _canvas;
    engine::Ref<engine::RectTransform> _tr;

    REFLECT_DERIVED(HealthBarCanvas, engine::Behaviour, healthBars)
};

/// Hears the visibility of a unit's renderer and keeps a copy of the unit's health.
class HealthBarModule::Notifier : public engine::Behaviour {
public:
    engine::Vector3 offset;
    Health health;

    /// The anchor in world space.
    engine::Vector3 WorldPoint() const { return _tr->TransformPoint(offset); }
    /// The renderer was visible at the last news of it (and the bar is enabled).
    bool Visible() const { return _visible; }
    /// Follows `renderer` with `health`; the first time after SetDisabled also joins
    /// `manager`, listing itself when the renderer is visible now.
    void SetEnabled(const engine::Ref<engine::Renderer>& renderer, const Health& health,
                    const std::shared_ptr<HealthBarCanvas::Manager>& manager);
    /// Not visible, and out of the manager.
    void SetDisabled();

    void OnBecameVisible() override;
    void OnBecameInvisible() override;

private:
    std::shared_ptr<HealthBarCanvas::Manager> _canvas;
    engine::Ref<engine::Transform> _tr;
    bool _visible = false;

    REFLECT_DERIVED(HealthBarModule::Notifier, engine::Behaviour)
};
