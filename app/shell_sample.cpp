/*
 * Drives a shell scene from level components and prints what follows. One component fires its
 * outputs by scheduling itself again after each tick, the other pushes a menu on the screen flow.
 * The watchers subscribe to events and print from the handlers, so they have to be attached before
 * the events they report. Subscriptions nest: the handler for a new player subscribes to that
 * player, and a focus handler to a screen made later. Starting a level looks its asset up in the
 * catalogue and goes through the flow, or plays the asset directly when it is not listed.
 */
#include "app/shell_sample.h"

#include <cstdio>
#include <exception>

#include "app/sample_boot.h"
#include "engine/assets/asset_database.h"
#include "engine/core/text_format.h"
#include "level/runtime/level.h"
#include "shell/challenge/open_challenge_ui_extension.h"
#include "shell/context/base_level_player.h"
#include "shell/context/game_context.h"
#include "shell/economy/ui_money_extension.h"
#include "shell/flow/menu_manager.h"
#include "shell/gift/auto_gift_menu.h"
#include "shell/intro/intro_scene_manager.h"
#include "shell/market/base_market_menu.h"

LEVEL_COMPONENT_DEFINE(SampleTickComponent)
LEVEL_COMPONENT_DEFINE(SampleShowMenuComponent)

using Flow = VarivAdovovOzozu::UI::MenuManager;
using ID = ALevelSet::ID;

void SampleTickComponent::Data::Start(const InitArgs& initData) {
    _player = initData.player;
    _components = initData.components;
    // Marking the ticks as started here also makes HandleInput ignore every later input, so only
    // one chain of ticks runs.
    if (!startOnInput) {
        _started = true;
        Schedule();
    }
}

engine::Any SampleTickComponent::Data::HandleInput(ILogicComponent*, int32_t, const engine::Any&) {
    if (!_started) {
        _started = true;
        Schedule();
    }
    return {};
}

// Asks the player's routine manager for one call of Tick after the interval. Without a player
// nothing is scheduled and the ticks never begin. The binding goes through shared_from_this, so
// the data must be owned by a shared_ptr.
void SampleTickComponent::Data::Schedule() {
    if (!_player) return;
    _player->RoutineManager().DoAction(
        RoutineManager::RoutineFinish::BindWeak(std::static_pointer_cast<Data>(shared_from_this()),
                                                &Data::Tick),
        interval);
}

void SampleTickComponent::Data::Tick(bool completed, engine::Any data) {
    // A tick that did not complete ends the chain for good, since only a completed one schedules
    // the next.
    if (!completed || !_connections || !_components) return;
    // Compared before the count goes up: with 3 ticks, counts 0, 1 and 2 fire output 0, and count
    // 3 fires output 1 and schedules nothing. At an interval of 0.5 the four calls come about 0.5,
    // 1, 1.5 and 2 seconds after the start.
    const bool last = _fired >= ticks;
    ++_fired;
    _connections->InvokeSimple(this, last ? 1 : 0, engine::Any(1.0f), *_components);
    if (!last) Schedule();
}

void SampleShowMenuComponent::Data::Start(const InitArgs& initData) { _player = initData.player; }

engine::Any SampleShowMenuComponent::Data::HandleInput(ILogicComponent*, int32_t,
                                                       const engine::Any&) {
    // Each link from the player to the flow may be missing; a null is carried down to the one test
    // below.
    const auto player = _player.As<BaseLevelPlayer<>>();
    const engine::Ref<AGameContext> context = player ? player->Context() : nullptr;
    const engine::Ref<Flow> flow = context ? context->MenuManager() : nullptr;
    // Leaving here keeps _shown false, so a later input can try again once the flow exists. With
    // two extra menus, indices 0 and 1 pass and 2 is turned away.
    if (_shown || !flow || flow->extraMenus.IsNull() || menuIndex < 0 ||
        menuIndex >= flow->extraMenus.Count())
        return {};
    // Set before the wait, so a second input that arrives while the flow is still busy does not
    // queue the menu twice.
    _shown = true;
    const engine::Ref<BaseMenu> menu = flow->extraMenus[menuIndex].InstanceSafe();
    // The callback may run much later than this input, so it tests both references again before it
    // pushes the menu.
    flow->NotifyWhenAvailable([flow, menu] {
        if (flow && menu) (void)flow->PushMenu(menu, nullptr, true);
    });
    return {};
}

namespace {

/// The scene's shell game context; none (said on standard error) when there is none.
engine::Ref<AGameContext> ShellContext() {
    // When the scene holds several contexts, the first one found is used.
    const auto contexts = engine::Object::FindObjectsOfType<AGameContext>();
    if (!contexts.empty()) return contexts.front();
    std::fprintf(stderr,
                 "game: --level needs a start scene with a shell game context (such as --scene "
                 "Shell)\n");
    return {};
}

/// The identifier under which the catalogue lists the level asset `key`; false when it does
/// not.
bool TryFindLevel(const ALevelSet* catalogue, const std::string& key, ID& id) {
    // The cast also gives null for a null catalogue, so a missing catalogue and one of another
    // kind both count as not listing the level.
    const auto* sorted = dynamic_cast<const BaseLevelSet*>(catalogue);
    if (!sorted) return false;
    for (auto levels = sorted->GetAllLevels(); levels.MoveNext();) {
        if (levels.Current().value.AssetKey() == key) {
            // `id` is written only on a match; after false it still holds what the caller put
            // there.
            id = ID(levels.Current().key);
            return true;
        }
    }
    return false;
}

/// The asset key of the level `flow` last opened.
std::string LevelKey(const Flow& flow) {
    const engine::Ref<ALevelSet> catalogue = flow.Context()->LevelData();
    // The question mark stands in for the key when the context has no catalogue, so the messages
    // can still be printed.
    return catalogue ? (*catalogue)[flow.LastOpenedId()].AssetKey() : std::string("?");
}

/// What the progress holds for the level last opened.
void SayStored(const Flow& flow) {
    const auto progress = flow.Context()->GameProgressValue();
    std::shared_ptr<LevelResult> stored;
    // Prints nothing when there is no progress or it holds no result for this level.
    if (!progress || !progress->TryGetLevelResult(flow.LastOpenedId(), stored)) return;
    Say(engine::Format(
        "stored level {0}: best score {1}, tier {2}; total score {3}; next level {4}",
        flow.LastOpenedId().ToString(), stored->score, stored->levelChallenge,
        progress->TotalScore(), progress->NextLevelToPlay().ToString()));
}

/// Says what the shop shows, what it sells and what it equips.
void WatchMarket(const engine::Ref<BaseMarketMenu>& market) {
    market->onOpen += [](engine::Ref<BaseMenu> opened) {
        const auto money = opened->GetExtension<UIMoneyExtension>();
        if (money && money->costCollection.Count() > 0)
            Say("money shown: " + money->costCollection[0]->richTexts[0]->GetText());
    };
    // The progress is fetched when the purchase happens, not when the handler is attached, so the
    // total printed is the one held at that moment. The id serves as an index into the set's
    // items.
    market->onItemBought += [market](engine::Ref<ItemSet> set, int32_t id) {
        const auto progress = market->GetSaveData();
        Say(engine::Format("bought '{0}'; total score {1}", (*set->items)[id]->name,
                           progress->TotalScore()));
    };
    market->onItemEquipped += [](engine::Ref<ItemSet> set, int32_t id) {
        Say(engine::Format("equipped '{0}'", (*set->items)[id]->name));
    };
}

/// Says how the gift bar on `menu` (when it has one) moves as the menu opens, and what its collect
/// screen offers and whether the prize was taken.
void WatchGift(const engine::Ref<BaseMenu>& menu) {
    const auto gift = menu->GetExtension<AutoGiftMenu>();
    if (!gift) return;
    menu->onOpen += [gift](engine::Ref<BaseMenu>) {
        // The bar is reported only while its root object is itself active.
        if (gift->menuRoot && gift->menuRoot->GetGameObject()->ActiveSelf())
            Say(engine::Format("gift bar: {0} -> {1} %", gift->OldValue(), gift->NewValue()));
    };
    // The collect screen is made when the gift first opens it, as the menu loses the focus.
    menu->onFocusChange += [gift, watched = std::make_shared<bool>(false)](bool focused) {
        // The flag sits behind a shared_ptr so that the handler, whose captures are const, can
        // change it and copies of the handler share it. Without it, each further loss of focus
        // would subscribe again and print the collect messages several times.
        const engine::Ref<PrizeDisplayMenu>& collect = gift->GiftCollectMenu();
        if (focused || !collect || *watched) return;
        *watched = true;
        collect->onOpen += [](engine::Ref<BaseMenu> opened) {
            const auto screen = opened.As<PrizeDisplayMenu>();
            // Only the first prize is named, and the screen is expected to hold at least one when
            // it opens.
            const auto& prize = screen->Prizes()[0];
            Say(engine::Format("menu '{0}' open: the gift offers '{1}'",
                               opened->GetGameObject()->Name(),
                               (*prize->set->items)[prize->itemId]->name));
        };
        collect->onBackButtonClicked += [](engine::Ref<PrizeDisplayMenu>, bool collected) {
            Say(collected ? "gift collected" : "gift declined");
        };
    };
}

/// Says which challenge levels the challenge list of `menu` (when it has an opener) shows.
void WatchChallenges(const engine::Ref<BaseMenu>& menu) {
    const auto opener = menu->GetExtension<OpenChallengeUIExtension>();
    if (!opener) return;
    // The list is made when the opener first opens it, as the menu loses the focus.
    menu->onFocusChange += [opener, watched = std::make_shared<bool>(false)](bool focused) {
        // Until the opener has made its list this is null; the flag then stays false and the next
        // loss of focus looks again.
        const engine::Ref<ChallengeListUI> list = opener->ChallengeMenuSafe();
        if (focused || !list || *watched) return;
        *watched = true;
        list->onOpen += [](engine::Ref<BaseMenu> opened) {
            const auto shown = opened.As<ChallengeListUI>();
            std::string cells;
            for (int32_t i = 0; i < shown->collection.Count(); ++i) {
                const auto cell = shown->collection[i];
                // The state of the cell's first button decides the wording: active means free,
                // otherwise the level is said to come after an advert.
                const bool free = cell->buttons[0]->button->GetGameObject()->ActiveSelf();
                // With texts "A" and "5", two rewards and an active first button, the cell reads
                // 'A' 5, 2 tiers, free. Later cells are preceded by a semicolon.
                cells +=
                    engine::Format("{0}'{1}' {2}, {3} tiers, {4}", i > 0 ? "; " : "",
                                   cell->richTexts[0]->GetText(), cell->richTexts[1]->GetText(),
                                   cell->rewards.Count(), free ? "free" : "after an advert");
            }
            Say("menu '" + opened->GetGameObject()->Name() +
                "' open: " + (cells.empty() ? std::string("no challenge open") : cells));
        };
    };
}

void WatchPlayer(const engine::Ref<Flow>& flow, const engine::Ref<BaseLevelPlayer<>>& player) {
    // Read once, when the player is created, and copied into the handlers, so their messages keep
    // this level's key even after the flow has opened another one.
    const std::string key = LevelKey(*flow);
    player->OnGameStart += [key](engine::Ref<LevelPlayer> started) {
        const auto shell = started.As<BaseLevelPlayer<>>();
        Say(engine::Format("level '{0}' started: {1} points and {2} tiers to win", key,
                           shell->TotalScore(), shell->TotalChallenge()));
    };
    player->OnScoreChange += [](engine::Ref<BaseLevelPlayer<>>, float score) {
        Say(engine::Format("score {0}", score));
    };
    player->OnLevelFinish += [key](engine::Ref<BaseLevelPlayer<>> finished,
                                   BaseLevelPlayer<>::LevelFinishParams params) {
        Say(engine::Format("level '{0}' {1}: score {2}, tier {3}", key,
                           params.success ? "won" : "lost", finished->Score(),
                           finished->LevelChallenge()));
    };
}

// Needs a flow whose context already has its progress, as both are read at once. Call it once for
// each flow: a second call would subscribe everything again and double the messages.
void Watch(const engine::Ref<Flow>& flow) {
    const auto progress = flow->Context()->GameProgressValue();
    Say(engine::Format("shell context ready: next level {0}, total score {1}",
                       progress->NextLevelToPlay().ToString(), progress->TotalScore()));
    flow->onStepStarted += [](engine::Ref<Flow> running, const Flow::Action& step) {
        Say("flow " + step.ToString());
        // The game-over screen follows a win, which the flow stored before.
        if (step.type == Flow::ActionType::GameOver) SayStored(*running);
    };
    flow->onPlayerCreated += [](engine::Ref<Flow> running, engine::Ref<LevelPlayer> player) {
        // Players of another type are left unwatched, since the score and finish events belong to
        // BaseLevelPlayer.
        if (const auto shell = player.As<BaseLevelPlayer<>>()) WatchPlayer(running, shell);
    };
    // Pointers are listed so that the loop works on the flow's own references rather than on
    // copies. A reference without an instance is skipped.
    for (auto* reference : {&flow->mainMenu, &flow->gameHud, &flow->pauseMenu, &flow->gameOverMenu,
                            &flow->marketMenu}) {
        if (const engine::Ref<BaseMenu>& menu = reference->Instance()) {
            menu->onOpen += [](engine::Ref<BaseMenu> opened) {
                Say("menu '" + opened->GetGameObject()->Name() + "' open");
            };
        }
    }
    // The market menu was already given an open handler in the loop above; this adds a second one
    // for the money, along with those for buying and equipping.
    if (const auto market = flow->marketMenu.GetTyped<BaseMarketMenu>()) WatchMarket(market);
    if (const engine::Ref<BaseMenu>& gameOver = flow->gameOverMenu.Instance()) WatchGift(gameOver);
    if (const engine::Ref<BaseMenu>& main = flow->mainMenu.Instance()) WatchChallenges(main);
    // The null test comes before Count in the loop condition, so a missing list gives no passes.
    for (int32_t i = 0; !flow->extraMenus.IsNull() && i < flow->extraMenus.Count(); ++i) {
        if (const engine::Ref<BaseMenu>& menu = flow->extraMenus[i].InstanceSafe()) {
            menu->onOpen += [](engine::Ref<BaseMenu> opened) {
                Say("menu '" + opened->GetGameObject()->Name() + "' open");
            };
            if (const auto shop = menu.As<BaseMarketMenu>()) WatchMarket(shop);
        }
    }
}

/// A level the catalogue does not list (a sample of one kind of component) plays on its own,
/// without the screen flow's loading screen and results; a shell level reports its start and end.
bool PlayOutsideCatalogue(const engine::Ref<AGameContext>& context, const std::string& key) {
    engine::Ref<Level> level;
    try {
        // Loaded before the wait for the menu manager, so that a bad key can still be reported
        // through the return value.
        level = engine::AssetDatabase::Load<Level>(key);
    } catch (const std::exception& error) {
        std::fprintf(stderr,
                     "game: the shell catalogue lists no level '%s', and it cannot be loaded: %s\n",
                     key.c_str(), error.what());
        return false;
    }
    // The flow itself is not used; the call only holds the level back until the menu manager is
    // there. True can therefore be returned before the level has started.
    context->GetMenuManagerSafe([context, level, key](engine::Ref<Flow>) {
        Say("level '" + key + "' is not in the catalogue: it plays outside the screen flow");
        const engine::Ref<LevelPlayer> player = level->PlayLevel();
        const auto shell = player.As<BaseLevelPlayer<>>();
        // A player of another type still plays the level, but gets no context and reports no end.
        if (!shell) return;
        shell->SetContext(context);
        shell->OnLevelFinish += [key](engine::Ref<BaseLevelPlayer<>> finished,
                                      BaseLevelPlayer<>::LevelFinishParams params) {
            Say(engine::Format("level '{0}' {1}: score {2}", key, params.success ? "won" : "lost",
                               finished->Score()));
        };
    });
    return true;
}

}  // namespace

void WatchShellFlow() {
    const auto contexts = engine::Object::FindObjectsOfType<AGameContext>();
    if (contexts.empty()) return;
    // Only the first context found is watched, and its subscriptions are made when its menu
    // manager is handed over.
    contexts.front()->GetMenuManagerSafe([](engine::Ref<Flow> flow) {
        if (flow) Watch(flow);
    });
}

void WatchIntro() {
    // Every intro manager found is watched, except those without a video player. Events raised
    // before this call are not reported.
    for (const auto& intro : engine::Object::FindObjectsOfType<IntroSceneManager>()) {
        const engine::Ref<engine::VideoPlayer>& video = intro->introVideoPlayer;
        if (!video) continue;
        video->prepareCompleted += [](engine::Ref<engine::VideoPlayer> prepared) {
            Say(engine::Format("intro video prepared: {0} frames at {1} a second",
                               prepared->FrameCount(), prepared->FrameRate()));
        };
        video->loopPointReached += [](engine::Ref<engine::VideoPlayer> ended) {
            Say(engine::Format("intro video ended at {0:F2} s", ended->Time()));
        };
        video->errorReceived += [](engine::Ref<engine::VideoPlayer>, const std::string& message) {
            Say("intro video failed: " + message);
        };
    }
}

bool StartShellLevel(const std::string& key) {
    const engine::Ref<AGameContext> context = ShellContext();
    if (!context) return false;
    ID id;
    // The raw pointer is used only during the lookup. An unlisted key takes the direct path, whose
    // result becomes the answer here.
    if (!TryFindLevel(context->LevelData().Get(), key, id))
        return PlayOutsideCatalogue(context, key);
    // There are two waits: first for the menu manager, then for the flow to be idle. The id is
    // copied into both callbacks because this function may have returned by then.
    context->GetMenuManagerSafe([id](engine::Ref<Flow> flow) {
        if (!flow) return;
        flow->NotifyWhenAvailable([flow, id] {
            // A refusal comes too late for the return value, so it is only printed; true means
            // that the request was passed on, not that the level opened.
            if (flow && !flow->TryOpenLevel(id)) Say("the flow refused to open the level");
        });
    });
    return true;
}
