// CharacterTriggerActionDelayer: opens things by standing on them. A trigger area with a radial
// loader: when the empty-handed player enters, the loader fills over `openDelay` seconds, and
// once it is full and the player stands still the action runs. A per-level manager lets one
// delayer at a time serve a character, so that overlapping areas do not both fill.
//
// The delayer is a record embedded in its user, which hands it the trigger relay of its area
// (as the relay's listener) and activates it with the action to run.
#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/any.h"
#include "engine/core/delegate.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/image.h"
#include "foundation/pools/reusable_item.h"
#include "foundation/relays/contact_relays.h"
#include "foundation/timing/routine_manager.h"

class CharacterController;
class LevelPlayer;

class CharacterTriggerActionDelayer : public TriggerListener {
public:
    using Callback = engine::Delegate<void()>;

    /// Which delayer serves which character in one level.
    class Manager {
    public:
        /// The level-player extra that holds the manager.
        static constexpr const char* c_key = "chrTrgDly";

        /// The level's manager, made on first use; NullReferenceException without a player.
        static std::shared_ptr<Manager> Get(const engine::Ref<LevelPlayer>& player);
        /// Whether `delayer` serves `character`: its owner when it has one, else `delayer`
        /// becomes its owner.
        [[nodiscard]] bool TryOwnCharacter(const CharacterTriggerActionDelayer* delayer,
                                           const engine::Ref<CharacterController>& character);
        /// Frees `character` when `delayer` owns it.
        void ReleaseCharacter(const CharacterTriggerActionDelayer* delayer,
                              const engine::Ref<CharacterController>& character);
        /// The delayer serving `character`, or null.
        const CharacterTriggerActionDelayer* OwnerOf(
            const engine::Ref<CharacterController>& character) const;

    private:
        std::vector<
            std::pair<engine::Ref<CharacterController>, const CharacterTriggerActionDelayer*>>
            _pairs;
    };

    /// The radial loader.
    engine::Ref<engine::Image> loadingImage;
    /// Seconds to fill.
    float openDelay = 1.5f;
    /// The loader shows full at rest and empties while loading (else hidden at rest, filling).
    bool filledAtRest = false;
    /// Plays while loading; optional.
    engine::Ref<AReusableItem> loadingEffect;
    /// Runs when the served character leaves.
    Callback onCharacterExit;

    CharacterTriggerActionDelayer() = default;
    CharacterTriggerActionDelayer(const CharacterTriggerActionDelayer&) = delete;
    CharacterTriggerActionDelayer& operator=(const CharacterTriggerActionDelayer&) = delete;
    ~CharacterTriggerActionDelayer() override;

    /// Serves entries of the player's character with `doAction`; the loader goes to rest.
    void Activate(const engine::Ref<LevelPlayer>& player, Callback doAction);
    /// Acts as the served character's exit, puts the loader at rest and ignores entries until
    /// the next activation.
    void Deactivate();
    void OnTriggerEnter(const engine::Ref<TriggerCallbacks>& sender,
                        const engine::Ref<engine::Collider>& collider) override;
    void OnTriggerExit(const engine::Ref<TriggerCallbacks>& sender,
                       const engine::Ref<engine::Collider>& collider) override;
    /// The exit of `collider`; only the served character's collider counts.
    void OnTriggerExit(const engine::Ref<engine::Collider>& collider);
    /// The loading step, `time` being the seconds since loading began.
    void UpdateLoading(float time, const engine::Any& data);
    /// The end of a loading routine: the effect stops and the loader goes to rest.
    void LoadingFinished(bool complete, engine::Any data);
    /// Full and shown with `filledAtRest`, else hidden.
    void MakeLoadingRest();

    /// Game time before which entries start no loading; -1 after activation.
    float IgnoreUntil() const { return _ignoreUntil; }
    void SetIgnoreUntil(float time) { _ignoreUntil = time; }
    /// The character inside, or none.
    const engine::Ref<CharacterController>& CurrentCharacter() const { return _character; }
    /// Whether a player was given and not taken back.
    bool IsActive() const { return static_cast<bool>(_player); }
    /// Whether the loading routine runs.
    bool IsLoading() const { return !_updateRoutine.IsFinished(); }

private:
    void StopLoading();

    engine::Ref<engine::Collider> _collider;
    RoutineManager::Routine _updateRoutine;
    engine::Ref<LevelPlayer> _player;
    Callback _doAction;
    std::shared_ptr<Manager> _manager;
    float _startTime = 0.0f;
    float _ignoreUntil = 0.0f;
    engine::Ref<CharacterController> _character;

    REFLECT(CharacterTriggerActionDelayer, loadingImage, openDelay, filledAtRest, loadingEffect)
};
