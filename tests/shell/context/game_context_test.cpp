// The shell's game context: its start-up order, the start level of a new player, the active
// catalogue, the extras registry and the reward claim of this layer.
#include "shell/context/game_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "shell/flow/menu_manager.h"
#include "shell_fixture.h"

namespace {

using ID = ALevelSet::ID;
using shell_test::ProbeLoadingHandler;
using shell_test::ProbeShellContext;

// Boots the shell's context from a scene and checks in which order it becomes ready, then what it
// answers once it runs. Boot loads the scene inactive, adds listeners that write to `events`, and
// only then activates the context, so that no start-up step is missed. Activation sets the frame
// rate and collector mode at once, while the listeners are called in the next world step. Tests
// that need a started game therefore call Step after Boot.
class GameContextBoot : public shell_test::ShellTest {
protected:
    /// Boots scenes/Boot with listeners that journal what they see.
    engine::Ref<ProbeShellContext> Boot() {
        const auto context = LoadScene("scenes/Boot", false);
        // Evaluated when a listener runs, not when it is added, so each entry tells whether the
        // context had stored its flow by then.
        const auto flowState = [context] {
            return std::string(context->MenuManager() ? "flow set" : "flow not yet set");
        };
        context->NotifyOnDataReady([=, this](AGameContext::GameProgressData*) {
            events.push_back("data ready at " +
                             context->GameProgressValue()->NextLevelToPlay().ToString() + ", " +
                             flowState());
        });
        context->GetMenuManagerSafe([=, this](engine::Ref<VarivAdovovOzozu::UI::MenuManager> flow) {
            events.push_back(std::string("menu listener with ") + (flow ? "the flow" : "none") +
                             ", " + flowState());
        });
        context->NotifyOnGameStart([=, this] { events.push_back("game start, " + flowState()); });
        context->GetGameObject()->SetActive(true);
        return context;
    }

    std::vector<std::string> events;
};

}  // namespace

TEST_F(GameContextBoot, ANewPlayerStartsAtTheOverrideAndTheFlowIsSetLast) {
    const auto context = Boot();
    EXPECT_EQ(engine::Application::TargetFrameRate(), 60);
    // Outside the editor the boot turns the collector off.
    EXPECT_EQ(engine::GarbageCollector::GCMode(), engine::GarbageCollector::Mode::Disabled);
    EXPECT_TRUE(events.empty()) << "readiness waits for the routine tick";

    _world->Step();
    // The menu listener receives the flow while MenuManager() is still empty, so code called at
    // this stage has to use its argument and not ask the context.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "data ready at " + ID::New(0, 1).ToString() + ", flow not yet set",
                          "menu listener with the flow, flow not yet set",
                          "game start, flow not yet set",
                      }));
    ASSERT_TRUE(context->MenuManager());
    // The typed accessor and the one of the base class have to name the same object.
    EXPECT_EQ(context->MenuManager().As<IMenuManager>(), context->BaseGameContext<>::MenuManager());
    const auto handler = context->GetComponent<ProbeLoadingHandler>();
    EXPECT_EQ(handler->calls, 1);
    ASSERT_TRUE(handler->group);
    EXPECT_EQ(handler->group->GetOperation(0).Convert<engine::GameObject>().Result()->Name(),
              "Flow(Clone)")
        << "the handler sees the start-up group with the menu manager's object first";

    int late = 0;
    context->GetMenuManagerSafe([&](engine::Ref<VarivAdovovOzozu::UI::MenuManager> flow) {
        // Adds 1 for the right flow and 100 for a wrong one, so a total of 1 proves a single call
        // with the right object.
        late += flow == context->MenuManager() ? 1 : 100;
    });
    EXPECT_EQ(late, 1) << "a listener that comes later is called at once";
}

TEST_F(GameContextBoot, AStoredRecordKeepsItsNextLevel) {
    {
        const auto context = Boot();
        _world->Step();
        context->GameProgressValue()->SetNextLevelToPlay(ID::New(0, 5));
        // Writes the changed record to storage; the second boot has only that to read from.
        context->GameProgress()->SaveValue(context->GameProgressValue());
    }
    Restart();
    // Drops the entries of the first boot, or `front` would still show the start level of the new
    // player.
    events.clear();
    const auto context = Boot();
    _world->Step();
    // The stored level wins over the start override, which would have given level 1 as in the test
    // above.
    EXPECT_EQ(context->GameProgressValue()->NextLevelToPlay(), ID::New(0, 5));
    EXPECT_EQ(events.front(), "data ready at " + ID::New(0, 5).ToString() + ", flow not yet set");
}

TEST_F(GameContextBoot, TheEditorKeepsTheCollectorModeButTakesTheFrameRate) {
    // Has to be set before Boot, because the collector mode is chosen during activation.
    engine::Application::SetIsEditor(true);
    Boot();
    EXPECT_EQ(engine::GarbageCollector::GCMode(), engine::GarbageCollector::Mode::Enabled);
    EXPECT_EQ(engine::Application::TargetFrameRate(), 60);
}

TEST_F(GameContextBoot, AMenuManagerThatIsNoScreenFlowIsAnInvalidCast) {
    // Created before the scene loads, so it catches what is logged in the first step.
    engine::LogCapture log;
    const auto context = LoadScene("scenes/PlainBoot");
    _world->Step();
    EXPECT_TRUE(log.Contains("Specified cast is not valid.")) << "raised at game start";
    EXPECT_FALSE(context->MenuManager());
    // At game start the bad cast ends up in the log, but here it reaches the caller as an
    // exception.
    EXPECT_THROW(context->GetMenuManagerSafe([](engine::Ref<VarivAdovovOzozu::UI::MenuManager>) {}),
                 engine::InvalidCastException);
}

TEST_F(GameContextBoot, TheActiveCatalogueIsTheReplacementWhileOneIsSet) {
    const auto context = Boot();
    const auto configured = shell_test::MakeCatalogue<BaseLevelSet>({{ID::New(0, 0)}});
    const auto replacement = shell_test::MakeCatalogue<BaseLevelSet>({{ID::New(1, 0)}});
    context->levelData = configured;
    EXPECT_EQ(context->LevelData(), configured);
    context->SetModifiedLevelSet(replacement);
    EXPECT_EQ(context->LevelData(), replacement);
    // Passing null takes the replacement away; the configured catalogue in levelData was not
    // touched meanwhile.
    context->SetModifiedLevelSet(nullptr);
    EXPECT_EQ(context->LevelData(), configured);
}

TEST_F(GameContextBoot, ExtrasKeepTheLastValueOfAKey) {
    const auto context = Boot();
    int32_t number = -1;
    EXPECT_FALSE(context->TryGetExtra(std::string("count"), number)) << "no registry yet";
    // A failed lookup still overwrites the output with the default value, so the earlier -1 is
    // gone.
    EXPECT_EQ(number, 0);
    context->SetExtra(std::string("count"), engine::Any(1));
    context->SetExtra(std::string("count"), engine::Any(2));
    EXPECT_TRUE(context->TryGetExtra(std::string("count"), number));
    EXPECT_EQ(number, 2);
    std::string text = "x";
    // The result tells only that the key exists. A number read as a string gives true and an empty
    // text, so the caller has to know the type.
    EXPECT_TRUE(context->TryGetExtra(std::string("count"), text)) << "present, of another type";
    EXPECT_EQ(text, "");
    EXPECT_FALSE(context->TryGetExtra(std::string("other"), number));
}

TEST_F(GameContextBoot, ARewardClaimFailsAfterAThirdOfASecondOfRealTimeEvenWhenTimeStands) {
    const auto context = Boot();
    _world->Step();
    // Stops scaled time, so the claim can only finish if it waits on real time.
    engine::Time::SetTimeScale(0.0f);
    std::vector<AGameContext::ClaimResult> answers;
    context->ClaimReward("rw_skin",
                         [&](AGameContext::ClaimResult result) { answers.push_back(result); });
    // A step is 0.125 s: the claim is still open after two steps and answered by the third.
    _world->Step(2);  // 0.25 s
    EXPECT_TRUE(answers.empty());
    _world->Step();  // 0.375 s
    EXPECT_EQ(answers, (std::vector<AGameContext::ClaimResult>{AGameContext::ClaimResult::Failed}));
    // Another second passes, in which a repeated answer would show up.
    _world->Step(8);
    EXPECT_EQ(answers.size(), 1u) << "answered once";
}
