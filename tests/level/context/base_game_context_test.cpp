// The boot of the start scene: the root context reads the save file, makes the menu manager and
// the start-up objects from content and hands control over; the volumes it applies and saves;
// the saves it forces when the application pauses, loses focus or quits.
#include "level/context/base_game_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/scene_loader.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/test_world.h"
#include "engine/files/files.h"
#include "engine/files/temporary_folder.h"
#include "foundation/serialization/binary_object_data.h"
#include "level/context/audio_mixer_control.h"

namespace {

// One ordered record shared by the contexts, probes and listeners, so a test can compare the order
// of calls across objects. It outlives a single test; Restart empties it.
std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// The visits field is listed for reflection, which lets a test follow a value of its own through
// the save file and back.
class TestProgress : public BaseGameProgress {
public:
    int32_t visits = 0;
    REFLECT_DERIVED(TestProgress, BaseGameProgress, visits)
};

// Records two steps of the boot. Each override writes its entry before it calls the base class, so
// the entry stands ahead of whatever the base step sets off, such as the menu manager's start.
class TestContext : public BaseGameContext<TestProgress> {
protected:
    void OnGameDataReady(bool dataNewlyCreated) override {
        Events().push_back(dataNewlyCreated ? "data newly created" : "data read");
        BaseGameContext<TestProgress>::OnGameDataReady(dataNewlyCreated);
    }
    void StartGame(std::shared_ptr<AsyncOperationGroup> group) override {
        // The status has to be read before the group is moved into the base call, because the
        // moved-from pointer no longer holds it.
        Events().push_back(
            std::string("start game, group ") +
            (group->Status() == engine::AsyncOperationStatus::Succeeded ? "succeeded" : "failed"));
        BaseGameContext<TestProgress>::StartGame(std::move(group));
    }

    REFLECT_DERIVED(TestContext, BaseGameContext<TestProgress>)
};

// Shares the progress type with TestContext but is a different class, so asking for it must find
// nothing although a context exists.
class ProbeContext : public BaseGameContext<TestProgress> {
    REFLECT_DERIVED(ProbeContext, BaseGameContext<TestProgress>)
};

// Stands in for the game's menus: it notes that it was started, keeps the context it was given and
// answers through the testMode reference. With reportTestMode left at false, a boot that reaches
// it turns test mode off.
class ProbeMenuManager : public engine::Behaviour, public IMenuManager {
public:
    bool reportTestMode = false;
    engine::Ref<BaseGameContext<>> context;

    void StartGame(const engine::Ref<BaseGameContext<>>& gameContext, bool& testMode) override {
        Events().push_back("menu manager start");
        context = gameContext;
        testMode = reportTestMode;
    }

    REFLECT_DERIVED(ProbeMenuManager, engine::Behaviour, reportTestMode)
};

// Notes whether the menu manager was already there at the moment of Init, which fixes the order of
// extensions and menus in the event list.
class ProbeExtension : public engine::Behaviour, public BaseGameContext<>::IGameContextExtension {
public:
    void Init(const engine::Ref<BaseGameContext<>>& context) override {
        Events().push_back("extension init, menu manager " +
                           std::string(context->MenuManager() ? "set" : "not yet set"));
    }

    REFLECT_DERIVED(ProbeExtension, engine::Behaviour)
};

// The value starts as NaN, which equals nothing, so a parameter the mixer does not know also fails
// the caller's comparison instead of passing as 0.
float MixerValue(const char* mixer, const char* name) {
    float value = NAN;
    EXPECT_TRUE(engine::AssetDatabase::Load<engine::AudioMixer>(mixer)->GetFloat(name, value));
    return value;
}

// Has to run before a scene is loaded, since it points the asset database at the test content that
// the scene paths refer to.
void KnowTestTypes() {
    engine::AssetDatabase::SetContentRoot(CONTEXT_FIXTURES);
    engine::TypeOf<TestContext>();
    engine::TypeOf<ProbeMenuManager>();
    engine::TypeOf<ProbeExtension>();
    engine::TypeOf<AudioMixerControl>();
}

// Each test starts with an empty persistent folder and a new world. Restart replaces only the
// world, so a second boot finds the save file of the first.
class Boot : public ::testing::Test {
protected:
    Boot() { Restart(); }

    /// A fresh engine on the same persistent data folder.
    void Restart() {
        // The old world is gone before the new one is built, and the events are cleared after
        // that, so entries written during its teardown do not leak into the next boot.
        _world.reset();
        _world.emplace();
        Events().clear();
        KnowTestTypes();
    }

    // Loads the scene, hooks up the two listeners and only then activates the context. The boot
    // itself has not run on return; the caller steps the world for that.
    engine::Ref<TestContext> LoadBoot(const char* scene = "scenes/Boot") {
        engine::SceneLoader::LoadScene(scene);
        // The scene's context object starts inactive, so that listeners come before its creation.
        const auto contexts = engine::Object::FindObjectsOfType<TestContext>();
        EXPECT_EQ(contexts.size(), 1u);
        const engine::Ref<TestContext> context = contexts.front();
        context->NotifyOnDataReady([context](TestContext::GameProgressData* file) {
            Events().push_back(std::string("data ready, menu manager ") +
                               (context->MenuManager() ? "set" : "not yet set"));
        });
        context->GetMenuManagerSafe(
            [](engine::Ref<IMenuManager>) { Events().push_back("menu listener"); });
        context->GetGameObject()->SetActive(true);
        return context;
    }

    /// The record in the save file on disk.
    std::shared_ptr<TestProgress> OnDisk() const {
        const std::filesystem::path file = _folder.Path() / "Progress/data";
        if (!std::filesystem::exists(file)) return nullptr;
        const std::vector<uint8_t> bytes = engine::Files::ReadAllBytes(file);
        BinaryObjectData data;
        data.data = engine::Array<uint8_t>(bytes.begin(), bytes.end());
        return data.GetObject<std::shared_ptr<TestProgress>>();
    }

    // Declared before the world, so it is built first and destroyed last: the folder exists for as
    // long as a world may write to it.
    engine::TemporaryPersistentFolder _folder{"/tmp", "boot_test"};
    std::optional<engine::TestWorld> _world;
};

}  // namespace

// Follows one clean boot from activation to quitting. A single step carries it from data readiness
// to the running menus.
TEST_F(Boot, AFreshStartMakesTheDataAndHandsControlToTheMenuManagerInOrder) {
    const engine::Ref<TestContext> context = LoadBoot();
    ASSERT_NE(context->GameProgress(), nullptr) << "the save file is made with the context";
    EXPECT_TRUE(context->TestMode());
    EXPECT_TRUE(Events().empty()) << "readiness waits for the routine tick";

    _world->Step();
    // Data listeners and extensions run before the menu manager exists, so neither may rely on it.
    // Code that needs the menus uses GetMenuManagerSafe, whose listener comes after the manager
    // has started.
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            "data newly created",
                            "data ready, menu manager not yet set",
                            "extension init, menu manager not yet set",
                            "start game, group succeeded",
                            "menu manager start",
                            "menu listener",
                        }));
    const auto manager = context->MenuManager().As<ProbeMenuManager>();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->context, context.As<BaseGameContext<>>());
    EXPECT_FALSE(context->TestMode()) << "as the menu manager reported";
    EXPECT_EQ(engine::Object::FindObjectsOfType<engine::GameObject>().size(), 4u)
        << "the context's object, the menus, the plain object and the helper";

    // A level player placed in the scene with its level finds the context when it is made.
    const auto playerObject = engine::GameObject::Create("player");
    // The object stays inactive until the level is assigned, so the player already has its level
    // when it is activated.
    playerObject->SetActive(false);
    const auto player = playerObject->AddComponent<LevelPlayer>();
    player->level = engine::Object::Create<Level>();
    playerObject->SetActive(true);
    EXPECT_EQ(BaseGameContext<>::Get<TestContext>(player), context);
    EXPECT_FALSE(BaseGameContext<>::Get<ProbeContext>(player)) << "a context of another type";

    // Listeners that come late run at once.
    Events().clear();
    // No step follows these two calls, so the events show that both callbacks ran inside the call
    // itself.
    context->GetMenuManagerSafe([](engine::Ref<IMenuManager>) { Events().push_back("late menu"); });
    context->NotifyOnGameStart([] { Events().push_back("late start"); });
    EXPECT_EQ(Events(), (std::vector<std::string>{"late menu", "late start"}));

    // The volumes of a fresh record read as 1 and are kept as 1, pending the save cooldown.
    const auto audio = context->audioControl;
    EXPECT_EQ(audio->Music(), 1.0f);
    EXPECT_EQ(audio->FX(), 1.0f);
    EXPECT_EQ(audio->Master(), 1.0f);
    // The fallback passed here is 0, so reading 1 proves that the key was stored in the record and
    // not merely defaulted.
    EXPECT_EQ(context->BaseGameProgressValue()->GetFloat("audio:Music", 0), 1.0f);
    // The mixer holds decibels, where full volume is 0 and not 1.
    EXPECT_EQ(MixerValue("audio/mixer", "Master"), 0.0f);
    EXPECT_TRUE(audio->IsLoaded());
    EXPECT_EQ(OnDisk(), nullptr) << "the first save waits for the 30 s cooldown";

    engine::PlayerLoop::SendApplicationQuit();
    const auto saved = OnDisk();
    ASSERT_TRUE(saved) << "quitting forces the pending save";
    for (const char* key : {"audio:Music", "audio:FX", "audio:Master"})
        EXPECT_EQ(saved->GetFloat(key, 0), 1.0f) << key;
}

// Boots twice on the same folder. The first run changes the record and a volume, the second must
// find both.
TEST_F(Boot, ASecondStartReadsTheSavedRecordAndItsVolumes) {
    {
        const auto context = LoadBoot();
        _world->Step();
        context->GameProgress()->ValueUnsafe()->visits = 7;
        context->audioControl->SetMusic(0.5f);
        // The pause writes the record at once. Without it the changes would still be waiting for
        // the cooldown when the world is replaced.
        engine::PlayerLoop::SendApplicationPause(true);
    }
    Restart();
    const auto context = LoadBoot();
    EXPECT_EQ(context->GameProgress()->ValueUnsafe()->visits, 7) << "read when the context is made";
    _world->Step();
    ASSERT_FALSE(Events().empty());
    EXPECT_EQ(Events().front(), "data read");

    const auto audio = context->audioControl;
    // The volume is scaled into the range 0.0001 to 1 before the logarithm, so 0.5 becomes 0.0001
    // + 0.9999 * 0.5 = 0.50005.
    EXPECT_NEAR(audio->MusicRaw(), 20.0f * std::log10(0.50005f), 1e-4f) << "about -6.0197 dB";
    EXPECT_NEAR(audio->Music(), 0.5f, 1e-6f);
    EXPECT_NEAR(MixerValue("audio/mixer", "Music"), audio->MusicRaw(), 1e-6f);
    EXPECT_NEAR(MixerValue("audio/later", "Music"), audio->MusicRaw(), 1e-6f)
        << "the mixer loaded at start receives the values set before it came";
    EXPECT_EQ(audio->FX(), 1.0f);
}

// Runs the application events one after another on the same context, so each round first makes a
// new pending change and removes the file left by the round before.
TEST_F(Boot, PauseFocusLossAndQuitEachWriteWhatIsPendingAndNothingElse) {
    const auto context = LoadBoot();
    _world->Step();
    const std::filesystem::path file = _folder.Path() / "Progress/data";

    struct Case {
        const char* what;
        void (*send)();
        // Whether the event alone is expected to write the file.
        bool writes;
    };
    const Case cases[] = {
        {"focus lost", [] { engine::PlayerLoop::SendApplicationFocus(false); }, true},
        {"focus gained", [] { engine::PlayerLoop::SendApplicationFocus(true); }, false},
        {"paused", [] { engine::PlayerLoop::SendApplicationPause(true); }, true},
        {"resumed", [] { engine::PlayerLoop::SendApplicationPause(false); }, false},
        {"quit", [] { engine::PlayerLoop::SendApplicationQuit(); }, true},
    };
    for (const Case& c : cases) {
        // The value is the same in each round, yet from the second round on it must still leave a
        // save pending: setting an unchanged volume counts as a change.
        context->audioControl->SetFX(0.25f);  // a change waiting for the cooldown
        // With the file removed, its mere existence after the event shows that a write took place.
        // Removing a file that is not there is no error.
        std::filesystem::remove(file);
        c.send();
        EXPECT_EQ(std::filesystem::exists(file), c.writes) << c.what;
        if (c.writes) {
            EXPECT_NEAR(OnDisk()->GetFloat("audio:FX", 0), 0.25f, 1e-6f) << c.what;
        }
        // A pause in the same frame writes only what is still pending.
        std::filesystem::remove(file);
        // The counterpart of the first check: after an event that saved, nothing is pending and
        // the pause writes nothing, while after one that did not, such as regaining focus, the
        // pause writes the change.
        engine::PlayerLoop::SendApplicationPause(true);
        EXPECT_EQ(std::filesystem::exists(file), !c.writes) << c.what << ", then paused";
    }
}

// Failures among the start-up objects must not stop the boot: the game still starts, with a failed
// group and without menus.
TEST_F(Boot, StartUpObjectsThatFailOrCarryNoExtensionLeaveTheBootGoing) {
    // Capturing begins before the scene is loaded, so messages from the whole boot are held.
    engine::LogCapture log;
    const auto context = LoadBoot("scenes/BrokenBoot");
    _world->Step();
    // Neither the menu manager's start nor the menu listener added by LoadBoot appears, since no
    // manager came. The extension is still initialised.
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            "data newly created",
                            "data ready, menu manager not yet set",
                            "extension init, menu manager not yet set",
                            "start game, group failed",
                        }));
    EXPECT_FALSE(context->MenuManager());
    EXPECT_TRUE(context->TestMode()) << "no menu manager reported otherwise";
    EXPECT_TRUE(log.Contains(
        "The menu manager's object \"templates/plain\" carries no menu manager; the game "
        "starts without menus."));
    EXPECT_TRUE(log.Contains("audio/mixer"));

    bool started = false;
    // The game counts as started even without menus, so a late listener runs within the call.
    context->NotifyOnGameStart([&] { started = true; });
    EXPECT_TRUE(started);
}

// Uses a scene of its own in which a save reaches the disk within the call, so the file can be
// checked without stepping the world or forcing a save.
TEST(AudioMixerControl, VolumesConvertToDecibelsAndSaveAsAutoSaveSays) {
    engine::TestWorld world;
    engine::TemporaryPersistentFolder folder{"/tmp", "audio_test"};
    KnowTestTypes();
    engine::SceneLoader::LoadScene("scenes/QuickSave");
    world.Step();
    const auto context = engine::Object::FindObjectsOfType<TestContext>().front();
    const auto audio = context->audioControl;
    const std::filesystem::path file = folder.Path() / "Progress/data";

    struct Case {
        float linear;
        float dB;
    };
    // The expected decibels follow 20 * log10(0.0001 + 0.9999 * v). The small offset keeps 0
    // finite, at -80 dB, and explains why 0.1 gives -19.9922 and not -20.
    for (const Case& c : {Case{1, 0}, Case{0, -80}, Case{0.5f, -6.0197f}, Case{0.1f, -19.9922f}}) {
        audio->SetMaster(c.linear);
        EXPECT_NEAR(audio->MasterRaw(), c.dB, 1e-3f) << c.linear;
        // Reading the volume back has to undo the offset as well, so that -80 dB returns as 0 and
        // not as 0.0001.
        EXPECT_NEAR(audio->Master(), c.linear, 1e-6f) << c.linear;
    }

    audio->SetAutoSave(false);
    // Clears away what the volume changes above may have saved while AutoSave was on, so that the
    // next check sees only the three setters that follow.
    std::filesystem::remove(file);
    audio->SetMusic(0.2f);
    audio->SetFX(0.3f);
    audio->SetMaster(0.4f);
    EXPECT_FALSE(std::filesystem::exists(file)) << "no save while AutoSave is off";
    audio->SetAutoSave(true);
    ASSERT_TRUE(std::filesystem::exists(file)) << "switching it on saves all";

    audio->SetMusicRaw(-3.0f);
    // AutoSave is on again here, so a file appearing after the next call could only come from the
    // raw setter.
    std::filesystem::remove(file);
    audio->SetFXRaw(-4.0f);
    EXPECT_FALSE(std::filesystem::exists(file)) << "raw values are never saved";
    EXPECT_EQ(audio->MusicRaw(), -3.0f);
    // Although it is not saved, a raw value does reach the mixer, and unconverted.
    EXPECT_EQ(MixerValue("audio/mixer", "FX"), -4.0f);
}

// Each class above that carries REFLECT_DERIVED has its matching definition here, outside the
// unnamed namespace.
REFLECT_DEFINE(TestProgress)
REFLECT_DEFINE(TestContext)
REFLECT_DEFINE(ProbeContext)
REFLECT_DEFINE(ProbeMenuManager)
REFLECT_DEFINE(ProbeExtension)
