#include "app/shell_sample.h"

#include <cstdio>
#include <exception>

#include "app/sample_boot.h"
#include "engine/assets/asset_database.h"
#include "engine/core/text_format.h"
#include "shell/context/base_level_player.h"
#include "shell/context/game_context.h"
#include "shell/flow/menu_manager.h"

LEVEL_COMPONENT_DEFINE(SampleTickComponent)

void SampleTickComponent::Data::Start(const InitArgs& initData) {
    _player = initData.player;
    _components = initData.components;
    Schedule();
}

void SampleTickComponent::Data::Schedule() {
    if (!_player) return;
    _player->RoutineManager().DoAction(
        RoutineManager::RoutineFinish::BindWeak(std::static_pointer_cast<Data>(shared_from_this()),
                                                &Data::Tick),
        interval);
}

void SampleTickComponent::Data::Tick(bool completed, engine::Any data) {
    if (!completed || !_connections || !_components) return;
    const bool last = _fired >= ticks;
    ++_fired;
    _connections->InvokeSimple(this, last ? 1 : 0, engine::Any(1.0f), *_components);
    if (!last) Schedule();
}

namespace {

using ID = ALevelSet::ID;

/// The identifier under which the catalogue lists the level asset `key`; false when it does
/// not.
bool TryFindLevel(const ALevelSet* catalogue, const std::string& key, ID& id) {
    const auto* sorted = dynamic_cast<const BaseLevelSet*>(catalogue);
    if (!sorted) return false;
    for (auto levels = sorted->GetAllLevels(); levels.MoveNext();) {
        if (levels.Current().value.AssetKey() == key) {
            id = ID(levels.Current().key);
            return true;
        }
    }
    return false;
}

/// Merges a win into the progress as the screen flow does, advances the next level and saves.
void StoreWin(const engine::Ref<AGameContext>& context,
              const engine::Ref<BaseLevelPlayer<>>& player, const std::string& key) {
    const auto progress = context->GameProgressValue();
    const engine::Ref<ALevelSet> catalogue = context->LevelData();
    ID id;
    if (!progress || !TryFindLevel(catalogue.Get(), key, id)) {
        Say("the level is not in the context's catalogue: its result is not stored");
        return;
    }
    progress->SetLevelResult(context.Get(), id, progress->MergeLevelResult(id, player->SaveData()));
    ID next = id;
    if (catalogue->TryIncreaseLevel(next)) progress->SetNextLevelToPlay(next);
    context->GameProgress()->SaveValue(progress);
    std::shared_ptr<LevelResult> stored;
    progress->TryGetLevelResult(id, stored);
    Say(engine::Format(
        "stored level {0}: best score {1}, tier {2}; total score {3}; next level {4}",
        id.ToString(), stored->score, stored->levelChallenge, progress->TotalScore(),
        progress->NextLevelToPlay().ToString()));
}

void Play(const engine::Ref<AGameContext>& context, const engine::Ref<Level>& level,
          const std::string& key) {
    const auto progress = context->GameProgressValue();
    Say(engine::Format("shell context ready: next level {0}, total score {1}",
                       progress->NextLevelToPlay().ToString(), progress->TotalScore()));
    const engine::Ref<BaseLevelPlayer<>> player = level->PlayLevel().As<BaseLevelPlayer<>>();
    if (!player) {
        Say("level '" + key + "' is not a shell level (BaseLevel); it plays without a result");
        return;
    }
    player->SetContext(context);
    player->OnGameStart += [key](engine::Ref<LevelPlayer> started) {
        const auto shell = started.As<BaseLevelPlayer<>>();
        Say(engine::Format("level '{0}' started: {1} points and {2} tiers to win", key,
                           shell->TotalScore(), shell->TotalChallenge()));
    };
    player->OnScoreChange += [](engine::Ref<BaseLevelPlayer<>>, float score) {
        Say(engine::Format("score {0}", score));
    };
    player->OnLevelFinish += [context, key](engine::Ref<BaseLevelPlayer<>> finished,
                                            BaseLevelPlayer<>::LevelFinishParams params) {
        Say(engine::Format("level '{0}' {1}: score {2}, tier {3}", key,
                           params.success ? "won" : "lost", finished->Score(),
                           finished->LevelChallenge()));
        if (params.success) StoreWin(context, finished, key);
    };
}

}  // namespace

bool StartShellLevel(const std::string& key) {
    const auto contexts = engine::Object::FindObjectsOfType<AGameContext>();
    if (contexts.empty()) {
        std::fprintf(stderr,
                     "game: --level needs a start scene with a shell game context (such as "
                     "--scene Shell)\n");
        return false;
    }
    engine::Ref<Level> level;
    try {
        level = engine::AssetDatabase::Load<Level>(key);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "game: cannot load level '%s': %s\n", key.c_str(), error.what());
        return false;
    }
    const engine::Ref<AGameContext> context = contexts.front();
    context->GetMenuManagerSafe(
        [context, level, key](engine::Ref<VarivAdovovOzozu::UI::MenuManager>) {
            Play(context, level, key);
        });
    return true;
}
