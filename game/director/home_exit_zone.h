// HomeExitZone: the house's exit, a trigger in the house scene. When the player character walks
// in, the house director opens the neighbourhood street.
#pragma once
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/base_component.h"

class HomeExitZone : public engine::Behaviour, public IComponentExtension {
public:
    /// The level's holder of its exit zone; the last zone to start is the registered one.
    class HomeManager {
    public:
        static constexpr const char* c_key = "home_exit_z";

        engine::Ref<HomeExitZone> homeExitZone;

        /// The level's holder, made on first use.
        static std::shared_ptr<HomeManager> Get(const engine::Ref<LevelPlayer>& player);
        void Register(const engine::Ref<HomeExitZone>& point) { homeExitZone = point; }
    };

    /// Keeps the level player and registers as the level's exit zone.
    void Start(const BaseComponent::InitArgs& initData) override;
    using engine::Behaviour::Start;
    /// The player character entering asks the level's director to leave the house.
    void OnTriggerEnter(const engine::Ref<engine::Collider>& other) override;

private:
    engine::Ref<LevelPlayer> _player;

    REFLECT_DERIVED(HomeExitZone, engine::Behaviour, PRIVATE(_player))
};
