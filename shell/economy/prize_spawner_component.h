// PrizeSpawnerComponent: a collectable prize placed in a level. At start it draws one prize of
// its pool at random and, unless told to wait for input 1, shows it: a copy of its visual
// template (or a plain "reward" object with a sprite renderer) under the start node at the
// component's position, showing the prize's icon. Collecting it (any other input) hides the
// visual, plays the collect effect there, grants the prize to the saved progress at rank 0
// (equipping an owned item) and saves; a score prize also counts in what the level can give.
// A prize is collected at most once per level load, and only once its visual has been shown.
// A spawner whose pool is empty draws nothing, and collecting it changes nothing.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/any.h"
#include "engine/core/array.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/reflect/reflect.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "foundation/containers/element_reference.h"
#include "foundation/pools/reusable_cache.h"
#include "level/runtime/base_component.h"
#include "level/runtime/logic_connections.h"
#include "shell/context/level_components.h"
#include "shell/economy/prize_data.h"

class PrizeSpawnerComponent : public ComponentDefinition<PrizeSpawnerComponent> {
public:
    class Data : public BaseComponent, public IChild {
    public:
        /// The template of the prize's visual; none makes a plain sprite object.
        engine::Ref<engine::SpriteRenderer> visualRes;
        /// Shown when the drawn prize has no icon.
        engine::Ref<engine::Sprite> customIcon;
        /// Applied over the template's local scale.
        float visualScale = 1.0f;
        /// The candidates; one is drawn per level start.
        engine::Array<std::shared_ptr<PrizeData>> prizePool = nullptr;
        /// Collecting prepares the top menu of the screen flow again, so that its money and
        /// score displays show the new amounts.
        bool updateHudWhenCollected = false;
        /// Shows the visual at start; otherwise input 1 shows it.
        bool autoSpawn = true;
        /// Played where the prize is collected.
        ReusableReference collectEffect;

        /// Input 1 shows the prize unless it is shown already; every other input collects it.
        /// Answers none.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        /// The component's links; it fires none.
        std::shared_ptr<LogicConnections> Connections() const override { return _connections; }
        void SetConnections(std::shared_ptr<LogicConnections> connections) override {
            _connections = std::move(connections);
        }
        /// The transform of the visual template; none without one.
        engine::Ref<engine::Transform> PrefabReference() const override;
        /// Draws the prize and, with autoSpawn, shows it under `initData.parentTr`; a score prize
        /// adds its amount at rank 0 to the player's TotalScore.
        void Start(const InitArgs& initData) override;
        ElementReference Parent() const override { return _parent; }

        /// A uniformly drawn prize of the pool (the engine's generator) with its position in
        /// `index`; none and -1 when the pool is none or empty.
        std::shared_ptr<PrizeData> SelectPrize(int32_t& index) const;
        /// Shows the drawn prize: the visual (a copy of visualRes, else CreateAutoVisual) under
        /// `parent` at the component's position, set by UpdateVisual.
        void InitializeVisual(const engine::Ref<engine::Transform>& parent);
        /// A new object "reward" with a sprite renderer.
        engine::Ref<engine::SpriteRenderer> CreateAutoVisual() const;
        /// Scales `renderer` by visualScale over the template's local scale; for a prize index
        /// of 0 or more it shows that prize's icon, else customIcon, else keeps its own sprite.
        void UpdateVisual(const engine::Ref<engine::SpriteRenderer>& renderer,
                          int32_t prizeIndex) const;
        /// Collects the prize: hides the visual, plays collectEffect at the component's position
        /// under the visual's parent, grants the drawn prize with the player's score, saves and,
        /// with updateHudWhenCollected, prepares the flow's top menu again. False, changing
        /// nothing, when collected already, never shown, or when no prize was drawn.
        [[nodiscard]] bool TryCollect();

        /// The prize's visual; none until it is shown.
        const engine::Ref<engine::SpriteRenderer>& Visual() const { return _visual; }
        /// The position of the drawn prize in the pool; -1 when none was drawn.
        int32_t SelectedPrize() const { return _selectedPrize; }
        bool IsCollected() const { return _collected; }

        LEVEL_COMPONENT(PrizeSpawnerComponent, BaseComponent, SERIALIZED(_connections),
                        SERIALIZED(_parent), visualRes, customIcon, visualScale, prizePool,
                        updateHudWhenCollected, autoSpawn, collectEffect, PRIVATE(_visual),
                        PRIVATE(_components), PRIVATE(_collected), PRIVATE(_parentTR),
                        PRIVATE(_selectedPrize))

    private:
        /// The drawn prize; none when none was drawn.
        std::shared_ptr<PrizeData> DrawnPrize() const;

        std::shared_ptr<LogicConnections> _connections = std::make_shared<LogicConnections>();
        ElementReference _parent;
        engine::Ref<engine::SpriteRenderer> _visual;
        std::shared_ptr<ComponentDictionary> _components;
        LevelPlayerLink _player;
        bool _collected = false;
        engine::Ref<engine::Transform> _parentTR;
        int32_t _selectedPrize = -1;
    };
};
