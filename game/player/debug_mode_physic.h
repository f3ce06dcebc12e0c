// DebugModePhysic: the debug menu's handles on the player. A saved physics mode in which the
// player (outside the street) and placed furniture become solid bodies, the player's box-take
// delay, the player's carry stack and a debug money stack. Each level keeps its instance in the
// level player's registry.
#pragma once
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/level_player.h"

class CharacterController;
class GridItemStack;
template <class T>
class BaseLevelPlayer;

class DebugModePhysic : public engine::Behaviour {
public:
    /// The saved progress flag of the mode.
    static constexpr const char* c_saveKey = "dModeP";
    /// The take delay while the debug menu speeds taking up.
    static constexpr float kFastTakeDelay = 0.01f;

    /// The level's instance.
    class Manager {
    public:
        static constexpr const char* c_key = "debug_physic";

        engine::Ref<DebugModePhysic> debugModePhysic;

        /// The level's registry, made on first use; NullReferenceException without a player.
        static std::shared_ptr<Manager> Get(const engine::Ref<LevelPlayer>& player);
        void Register(const engine::Ref<DebugModePhysic>& point) { debugModePhysic = point; }
    };

    /// The debug money stack the debug menu shows or hides.
    engine::Ref<engine::GameObject> moneyWalletStack;
    /// The player's carry stack, whose capacity the debug menu sets.
    engine::Ref<GridItemStack> gridItemStack;

    /// The mode of this level, read when it started.
    bool IsPhysic() const { return _isPhysic; }
    const engine::Ref<engine::GameObject>& MoneyWalletStack() const { return moneyWalletStack; }
    const engine::Ref<GridItemStack>& GetGridItemStack() const { return gridItemStack; }
    /// The character's level player; none before it started.
    engine::Ref<BaseLevelPlayer<void>> Player() const;
    /// The trigger that stands in for the player's solid collider in physics mode; none otherwise.
    const engine::Ref<engine::BoxCollider>& StandInTrigger() const { return _standInTrigger; }

    /// Saves the mode for the next level start; the running level keeps its mode.
    void SetData(bool value);
    /// The carry manager's take delay: the one read at start when `value`, else kFastTakeDelay.
    void SetCargoTakeDelay(bool value);

    /// Reads the mode, makes the player solid in physics mode outside the street (keeping a
    /// trigger of the same shape, so trigger areas still find the player), registers itself and
    /// remembers the take delay.
    void Start() override;

private:
    float* TakeDelay() const;

    engine::Ref<CharacterController> _characterController;
    float _defaultTakeDelay = 0.0f;
    bool _isPhysic = false;
    engine::Ref<engine::BoxCollider> _standInTrigger;

    REFLECT_DERIVED(DebugModePhysic, engine::Behaviour, moneyWalletStack, gridItemStack,
                    PRIVATE(_characterController), PRIVATE(_defaultTakeDelay))
};
