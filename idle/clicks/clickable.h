// AClickable: a world object the player can tap. It tags its object "ClickableUnit", belongs to
// the level player on its hierarchy root, and while enabled is registered with that level's
// ClickControls, which call its pointer operations; a click raises onClick.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/level_player.h"

class AClickable : public engine::Behaviour {
public:
    static constexpr const char* c_tag = "ClickableUnit";

    /// Raised with the clickable on each click.
    engine::Action<engine::Ref<AClickable>> onClick;
    /// Whether the clickable takes clicks (not the behaviour's own switch).
    bool enabled = true;

    /// The `T` on `c`'s object when it belongs to `player`; false with none otherwise.
    template <class T>
    [[nodiscard]] static bool TryGet(const engine::Ref<engine::Collider>& c,
                                     const engine::Ref<LevelPlayer>& player,
                                     engine::Ref<T>& clickable) {
        clickable = nullptr;
        if (!c) return false;
        engine::Ref<T> found = c->GetGameObject()->GetComponent<T>();
        if (!found || !player || found->Player().RawObject() != player.RawObject()) return false;
        clickable = found;
        return true;
    }

    /// The level player it belongs to; none before its first update.
    const engine::Ref<LevelPlayer>& Player() const { return _player; }

    virtual bool Enabled() const { return enabled; }
    /// Stores a change and, once the level is known, registers or unregisters for clicks.
    virtual void SetEnabled(bool value);
    /// A pointer went down on it; nothing by default.
    virtual void HandlePointerDown() {}
    /// A pointer went down and up on it: raises onClick.
    virtual void HandleClick();
    /// The pointer that went down on it went up, wherever; nothing by default.
    virtual void HandlePointerUp() {}

    /// Tags the object.
    void Awake() override;
    /// Finds the level player and registers with its controls when enabled.
    void Start() override;

protected:
    engine::Ref<LevelPlayer> _player;

private:
    void UpdateRegistration();

    REFLECT_DERIVED(AClickable, engine::Behaviour, enabled)
};
