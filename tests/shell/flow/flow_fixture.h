// The screen flow booted from a test scene: a context with the flow's templates (main menu,
// in-game display, pause, loading, game over, and the level-start and fail screens among the
// extra menus) over a catalogue of two plain levels and one with a level-start screen. Every
// step the flow starts, every level player it makes and every level end is journaled.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../context/shell_fixture.h"
#include "engine/assets/asset_database.h"
#include "engine/core/time.h"
#include "shell/context/level_components.h"
#include "shell/flow/menu_manager.h"

namespace flow_test {

using engine::Ref;
using Flow = VarivAdovovOzozu::UI::MenuManager;
using ID = ALevelSet::ID;
using Player = BaseLevelPlayer<>;

class FlowTest : public shell_test::ShellTest {
protected:
    FlowTest() { engine::AssetDatabase::SetContentRoot(SHELL_FLOW_FIXTURES); }

    /// A fresh engine on the same data folder.
    void Reboot() {
        flow = nullptr;
        context = nullptr;
        journal.clear();
        Restart();
        engine::AssetDatabase::SetContentRoot(SHELL_FLOW_FIXTURES);
    }

    /// Boots `scene` and runs until the flow rests.
    Ref<Flow> Boot(const std::string& scene = "scenes/Flow") {
        context = LoadScene(scene, false);
        context->GetMenuManagerSafe([this](Ref<Flow> started) { Watch(started); });
        context->GetGameObject()->SetActive(true);
        _world->Step();
        Settle();
        return flow;
    }

    /// Journals what `started` does from now on.
    void Watch(const Ref<Flow>& started) {
        flow = started;
        flow->onStepStarted +=
            [this](Ref<Flow>, const Flow::Action& a) { journal.push_back(a.ToString()); };
        flow->onPlayerCreated += [this](Ref<Flow>, Ref<LevelPlayer> player) {
            const auto shell = player.As<Player>();
            journal.push_back(std::string("player created") +
                              (player->IsLevelStarted() ? ", started" : "") +
                              (shell && shell->Context() ? ", with context" : ""));
            shell->OnLevelFinish += [this](Ref<Player>, Player::LevelFinishParams params) {
                journal.push_back(params.success ? "level won" : "level lost");
            };
        };
    }

    /// Runs frames until the flow is idle and its top menu (if any) is open; at most `limit`.
    void Settle(int limit = 40) {
        for (int i = 0; i < limit && !Rests(); ++i) _world->Step();
        EXPECT_TRUE(Rests()) << "the flow did not come to rest";
    }
    bool Rests() const {
        const Ref<BaseMenu> top = flow ? flow->TopMenu() : nullptr;
        return flow && !flow->IsBusy() && (!top || top->CurrentState() == BaseMenu::State::Open);
    }
    /// Runs frames for `seconds` of frame time.
    void Run(float seconds) { _world->RunFor(seconds); }

    std::vector<std::string> Take() { return std::exchange(journal, {}); }

    template <class T>
    static std::shared_ptr<T> Component(const Ref<Player>& player, int32_t key) {
        return std::dynamic_pointer_cast<T>(player->RootComponents->At(key));
    }
    /// Sends `input` to component `key` of the current level, as its links would.
    engine::Any Input(int32_t key, int32_t index, engine::Any input = {}) {
        return player()->RootComponents->At(key)->HandleInput(nullptr, index, input);
    }
    /// Scores `score` and reaches tier `tier` in the current level, then wins it.
    void Win(float score, float tier) {
        Input(0, 2, engine::Any(score));
        Input(1, 2, engine::Any(tier));
        Input(2, 0);
    }

    Ref<Player> player() const { return flow->CurrentPlayer(); }
    std::shared_ptr<AGameContext::Progress> progress() const {
        return context->GameProgressValue();
    }
    template <class T>
    Ref<T> Menu(Flow::MenuReference& reference) const {
        return reference.Instance().template As<T>();
    }
    std::vector<std::string> StackNames() const {
        std::vector<std::string> names;
        for (const auto& menu : flow->MenuStack()) names.push_back(menu->GetGameObject()->Name());
        return names;
    }

    Ref<shell_test::ProbeShellContext> context;
    Ref<Flow> flow;
    std::vector<std::string> journal;
};

}  // namespace flow_test
