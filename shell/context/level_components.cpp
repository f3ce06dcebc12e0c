/*
 * Turns inputs arriving at a level's components into changes on the shell level player. Each
 * component resolves the player through its own LevelPlayerLink in Start, and later inputs go
 * through that link. The score and achievement components first add their possible share to the
 * player's totals, then move the current values as inputs arrive. The manager ends the level and
 * forwards the input, while the spawn point defers its look-up to a routine callback.
 */
#include "shell/context/level_components.h"

#include <string>

#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/math/mathf.h"
#include "shell/context/game_context.h"

LEVEL_COMPONENT_DEFINE(LevelScoreComponent)
LEVEL_COMPONENT_DEFINE(LevelAchievementComponent)
LEVEL_COMPONENT_DEFINE(LevelManagerComponent)
LEVEL_COMPONENT_DEFINE(OutSpawnPointComponent)

namespace {

// Adds through unsigned because signed overflow is undefined in C++. The sum wraps instead:
// 2147483647 + 1 gives -2147483648.
int32_t WrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

void LevelPlayerLink::Start(const BaseComponent::InitArgs& initData) {
    // A player of another kind leaves the link empty without an error here; Get throws once a
    // component asks for it. The score and achievement components ask in Start, the manager at its
    // first input.
    _player = initData.player.As<BaseLevelPlayer<>>();
    _key = initData.componentId;
}

BaseLevelPlayer<>& LevelPlayerLink::Get(const char* component) const {
    if (!_player)
        throw engine::InvalidCastException(std::string(component) + " under key " +
                                           std::to_string(_key) +
                                           " is not played by a shell level player.");
    return *_player;
}

float LevelPlayerLink::Float(const engine::Any& input, const char* component, int32_t index) const {
    if (const float* value = input.Peek<float>()) return *value;
    throw engine::InvalidCastException(std::string(component) + " under key " +
                                       std::to_string(_key) + ": input " + std::to_string(index) +
                                       " takes a float.");
}

void LevelScoreComponent::Data::Start(const InitArgs& initData) {
    _player.Start(initData);
    BaseLevelPlayer<>& player = _player.Get("LevelScoreComponent");
    // Accumulates rather than assigns, so several components sum up: three with a potential of 1.0
    // raise the total by 3.0.
    player.SetTotalScore(player.TotalScore() + potentialScoreCount);
}

engine::Any LevelScoreComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                   const engine::Any& input) {
    BaseLevelPlayer<>& player = _player.Get("LevelScoreComponent");
    switch (index) {
        case 1:
            // Float throws before SetScore is called, so a wrongly typed input leaves the score as
            // it was.
            player.SetScore(player.Score() + _player.Float(input, "LevelScoreComponent", index));
            return {};
        case 2:
            player.SetScore(_player.Float(input, "LevelScoreComponent", index));
            return {};
        case 3:
            return engine::Any(player.Score());
        default:
            // The input is not read here, so a signal without a value also counts as one point.
            player.SetScore(player.Score() + 1.0f);
            return {};
    }
}

void LevelAchievementComponent::Data::Start(const InitArgs& initData) {
    _player.Start(initData);
    BaseLevelPlayer<>& player = _player.Get("LevelAchievementComponent");
    player.SetTotalChallenge(WrappingAdd(player.TotalChallenge(), maxPotentialValue));
}

engine::Any LevelAchievementComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                         const engine::Any& input) {
    BaseLevelPlayer<>& player = _player.Get("LevelAchievementComponent");
    switch (index) {
        case 1:
            // The fraction is dropped before the addition, so it never builds up across inputs:
            // 2.9 sent twice adds 4, not 5.
            player.SetLevelChallenge(WrappingAdd(player.LevelChallenge(),
                                                 engine::Mathf::TruncToInt(_player.Float(
                                                     input, "LevelAchievementComponent", index))));
            break;
        case 2:
            player.SetLevelChallenge(engine::Mathf::TruncToInt(
                _player.Float(input, "LevelAchievementComponent", index)));
            break;
        default:
            player.SetLevelChallenge(WrappingAdd(player.LevelChallenge(), 1));
            break;
    }
    return {};
}

void LevelManagerComponent::Data::Start(const InitArgs& initData) {
    _player.Start(initData);
    // Kept for HandleInput, which hands the dictionary to InvokeSimple along with the links.
    _components = initData.components;
}

engine::Any LevelManagerComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                     const engine::Any& input) {
    const bool success = index != 1;
    // FinishGame comes before the link check, so the level ends even when there are no links to
    // pass the input on.
    if (!_player.Get("LevelManagerComponent").FinishGame(success, kMenuDelay)) return {};
    if (!_connections || !_components) return {};
    return _connections->InvokeSimple(this, success ? 0 : 1, input, *_components);
}

void OutSpawnPointComponent::Data::Start(const InitArgs& initData) {
    PrefabSpawnerComponent::Data::Start(initData);
    _baseLevelPlayer.Start(initData);
    _components = initData.components;
    // Checked here because the next statement dereferences the player to reach its routine
    // manager.
    if (!initData.player) engine::ThrowNullReference();
    // The weak binding keeps the pending routine from owning this component. The cast is needed
    // because DelayedStart belongs to this Data, not to the base type.
    initData.player->FixedRoutineManager().DoAction(
        RoutineManager::RoutineFinish::BindWeak(std::static_pointer_cast<Data>(shared_from_this()),
                                                &Data::DelayedStart),
        0.0f);
}

void OutSpawnPointComponent::Data::DelayedStart(bool completed, engine::Any data) {
    if (!completed) return;
    engine::Ref<engine::Transform> linked;
    if (connections && _components) {
        // The link is asked before the stored result is looked up, so output 5 is invoked even
        // when no result exists.
        const engine::Any answer = connections->InvokeSimple(this, 5, engine::Any(), *_components);
        if (!answer.IsNone()) linked = answer.Get<engine::Ref<engine::Transform>>();
    }
    const AGameContext* context = _baseLevelPlayer.Get("OutSpawnPointComponent").Context().Get();
    if (!context || !context->GameProgressValue()) engine::ThrowNullReference();
    std::shared_ptr<LevelResult> result;
    // Leaving before the check of linked means that a missing link is an error only once the
    // watched level has a stored result.
    if (!context->GameProgressValue()->TryGetLevelResult(levelID, result)) return;
    if (!linked) engine::ThrowNullReference();
    linked->GetGameObject()->SetActive(!result->completed);
}
