// What the components of a house level share: the level's identifier as saved keys spell it, its
// progress store and save request, and the error that names a fault of the level's data.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/errors.h"
#include "engine/core/any.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "level/runtime/level_player.h"

class AGameContext;
class BaseGameProgress;
template <class T>
class BaseLevelPlayer;

namespace CargoLevel {

/// The player as a shell level player; InvalidCastException when it is another player.
engine::Ref<BaseLevelPlayer<void>> ShellPlayer(const engine::Ref<LevelPlayer>& player);
/// The game context of `player`; none without one.
engine::Ref<AGameContext> Context(const LevelPlayer& player);
/// The decimal packed identifier of the level the screen flow opened last ("0" without a flow).
std::string Id(const LevelPlayer& player);
/// The context's keyed progress; none before the save file exists.
std::shared_ptr<BaseGameProgress> Progress(const LevelPlayer& player);
/// Asks the save file to save; nothing without one.
void Save(const LevelPlayer& player);
/// `value` to the nearest whole number, a half going to the even neighbour, held at the int
/// range (not-a-number gives 0): how money computed from a factor is rounded.
int32_t RoundMoney(double value);
/// The level's shared T kept in its extras under `key`, made with `make()` on first use.
template <class T, class Make>
std::shared_ptr<T> SharedExtra(const engine::Ref<LevelPlayer>& player, const std::string& key,
                               Make make) {
    if (!player) engine::ThrowNullReference();
    const engine::Any name(key);
    std::shared_ptr<T> shared;
    if (player->TryGetExtra(name, shared) && shared) return shared;
    shared = make();
    player->SetExtra(name, engine::Any(shared));
    return shared;
}
/// The T on the object a link answered with (its transform, game object or a component of it);
/// none for another answer.
template <class T>
engine::Ref<T> ComponentIn(const engine::Any& answer) {
    engine::Ref<engine::Transform> transform;
    engine::Ref<engine::GameObject> gameObject;
    engine::Ref<engine::Component> component;
    if (answer.TryGet(transform) && transform) return transform->GetComponent<T>();
    if (answer.TryGet(gameObject) && gameObject) return gameObject->GetComponent<T>();
    if (answer.TryGet(component) && component) return component->GetComponent<T>();
    return {};
}
/// InvalidOperationException "Level '<level>': <component> <key>: <problem>".
[[noreturn]] void Fail(const LevelPlayer& player, const std::string& component, int32_t key,
                       const std::string& problem);

}  // namespace CargoLevel
