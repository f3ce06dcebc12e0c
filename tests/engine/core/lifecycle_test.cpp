/*
 * Pins down when the engine calls a behaviour's callbacks and how objects, hierarchies and scenes
 * are built, moved and destroyed. The callback tests attach a Recorder that writes lines such as
 * a:Awake to a Journal, advance a TestWorld by whole frames, and compare Take, which returns the
 * lines gathered so far and empties the journal. A bare j.Take() after setup therefore discards
 * the waking lines, so that only what follows is compared. The last test covers process exit by
 * running a second copy of the program.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "recorder.h"

using engine::GameObject;
using engine::Ref;
using testing_support::AddRecorder;
using testing_support::Journal;
using testing_support::Recorder;
using Lines = std::vector<std::string>;

TEST(Lifecycle, AwakeAndEnableAtOnceStartBeforeFirstUpdateThenFrameOrder) {
    Journal j;
    // Frame and fixed step are both 0.02 s, so from the second frame on each one shows a single
    // FixedUpdate.
    engine::TestWorld world(0.02f, 0.02f);
    auto go = GameObject::Create("a");
    AddRecorder(go, j, "a");
    EXPECT_EQ(j.Take(), (Lines{"a:Awake", "a:OnEnable"}));
    world.Step();
    EXPECT_EQ(j.Take(), (Lines{"a:Start", "a:Update", "a:LateUpdate"}))
        << "a behaviour does not get FixedUpdate before it has started";
    world.Step();
    EXPECT_EQ(j.Take(), (Lines{"a:FixedUpdate", "a:Update", "a:LateUpdate"}));
    engine::Object::Destroy(go);
    EXPECT_TRUE(go) << "destruction waits for the end of the frame";
    // The object marked for destruction still gets this whole frame of callbacks; OnDisable and
    // OnDestroy follow after LateUpdate.
    world.Step();
    EXPECT_EQ(j.Take(),
              (Lines{"a:FixedUpdate", "a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
    EXPECT_FALSE(go);
}

TEST(Lifecycle, InactiveObjectsWaitForActivationAndChildrenFollowTheirParent) {
    Journal j;
    engine::TestWorld world;
    auto parent = GameObject::Create("p");
    auto child = GameObject::Create("c");
    child->GetTransform()->SetParent(parent->GetTransform());
    parent->SetActive(false);
    // Awake is held back here, so the journal and id can be set after AddComponent and still be in
    // place for the first line.
    auto r = child->AddComponent<Recorder>();
    r->journal = &j;
    r->id = "c";
    EXPECT_TRUE(j.Take().empty()) << "no Awake on an inactive hierarchy";
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    parent->SetActive(true);
    EXPECT_EQ(j.Take(), (Lines{"c:Awake", "c:OnEnable"}));
    r->SetEnabled(false);
    // The repeated call changes nothing, so only one OnDisable is recorded.
    r->SetEnabled(false);
    EXPECT_EQ(j.Take(), (Lines{"c:OnDisable"}));
    world.Step();
    EXPECT_TRUE(j.Take().empty()) << "a disabled behaviour gets no callbacks and does not start";
    // Enabling calls OnEnable at once, while Start, which the behaviour has not had yet, waits for
    // the next step.
    r->SetEnabled(true);
    world.Step();
    EXPECT_EQ(j.Take(), (Lines{"c:OnEnable", "c:Start", "c:Update", "c:LateUpdate"}));
    parent->SetActive(false);
    EXPECT_EQ(j.Take(), (Lines{"c:OnDisable"}));
    // OnDisable already ran on deactivation, so destroying the parent brings only the child's
    // OnDestroy.
    engine::Object::DestroyImmediate(parent);
    EXPECT_EQ(j.Take(), (Lines{"c:OnDestroy"}));
    EXPECT_FALSE(child);
}

TEST(Lifecycle, ErrorsInCallbacksAreLoggedAndTheLoopGoesOn) {
    Journal j;
    engine::TestWorld world;
    engine::LogCapture log;
    auto a = AddRecorder(GameObject::Create("a"), j, "a");
    auto b = AddRecorder(GameObject::Create("b"), j, "b");
    // The throw ends only this callback: b still gets its Update, and a itself still gets
    // LateUpdate in the same frame.
    a->onUpdate = [](Recorder&) { throw engine::InvalidOperationException("boom"); };
    j.Take();
    world.Step();
    EXPECT_EQ(j.Take(), (Lines{"a:Start", "b:Start", "a:Update", "b:Update", "a:LateUpdate",
                               "b:LateUpdate"}));
    EXPECT_TRUE(log.Contains("boom"));
}

TEST(Lifecycle, BehavioursMadeDuringUpdateStartNextFrame) {
    Journal j;
    engine::TestWorld world;
    auto a = AddRecorder(GameObject::Create("a"), j, "a");
    bool made = false;
    a->onUpdate = [&](Recorder&) {
        // The callback runs in both frames below, and the flag keeps the second one from making
        // another object.
        if (made) return;
        made = true;
        AddRecorder(GameObject::Create("n"), j, "n");
    };
    j.Take();
    world.Step();
    // n wakes inside a's Update but gets no Start, Update or LateUpdate in that frame.
    EXPECT_EQ(j.Take(), (Lines{"a:Start", "a:Update", "n:Awake", "n:OnEnable", "a:LateUpdate"}));
    world.Step();
    // n starts only after the fixed step of this frame, which is why FixedUpdate appears for a
    // alone.
    EXPECT_EQ(j.Take(), (Lines{"a:FixedUpdate", "n:Start", "a:Update", "n:Update", "a:LateUpdate",
                               "n:LateUpdate"}));
}

TEST(Hierarchy, AChildMovedOutWhileItsParentIsBeingDestroyedLivesOn) {
    engine::TestWorld world;
    auto root = GameObject::Create("root");
    auto host = GameObject::Create("host");
    host->GetTransform()->SetParent(root->GetTransform());
    auto rescued = GameObject::Create("rescued");
    rescued->GetTransform()->SetParent(host->GetTransform());
    auto lost = GameObject::Create("lost");
    lost->GetTransform()->SetParent(host->GetTransform());
    int calls = 0;
    // The event fires while the host still has its children, so a listener can move one out in
    // time. Here rescued becomes a root of the scene, while lost goes down with the host.
    host->Destroying += [&](const Ref<GameObject>& going) {
        ++calls;
        EXPECT_TRUE(going == host);
        EXPECT_EQ(going->GetTransform()->ChildrenRaw().size(), 2u) << "children still there";
        rescued->GetTransform()->SetParent(nullptr);
    };
    // Only root is passed to Destroy; the host is reached through it and must raise its event
    // exactly once.
    GameObject::Destroy(root);
    world.Step();
    EXPECT_EQ(calls, 1) << "destroyed with its root";
    EXPECT_FALSE(host);
    EXPECT_FALSE(lost);
    ASSERT_TRUE(rescued);
    EXPECT_TRUE(rescued->ActiveInHierarchy());

    // A failing listener is logged and the destruction goes on.
    const engine::LogCapture log;
    auto failing = GameObject::Create("failing");
    failing->Destroying += [](const Ref<GameObject>&) { throw std::runtime_error("no"); };
    GameObject::Destroy(failing);
    world.Step();
    EXPECT_FALSE(failing);
    EXPECT_EQ(log.Count(engine::LogType::Exception), 1u);
}

TEST(Hierarchy, SetParentRejectsCyclesAndFindWalksPaths) {
    engine::TestWorld world;
    auto root = GameObject::Create("root");
    auto mid = GameObject::Create("mid");
    auto leaf = GameObject::Create("leaf");
    mid->GetTransform()->SetParent(root->GetTransform());
    leaf->GetTransform()->SetParent(mid->GetTransform());
    // leaf sits below mid, which sits below root, so this would close a loop.
    EXPECT_THROW(root->GetTransform()->SetParent(leaf->GetTransform()), engine::ArgumentException);
    EXPECT_EQ(root->GetTransform()->Find("mid/leaf"), leaf->GetTransform());
    EXPECT_FALSE(root->GetTransform()->Find("mid/none"));
    // Only objects without a parent count as roots: one now, two after leaf is detached below.
    EXPECT_EQ(engine::SceneManager::GetActiveScene().RootCount(), 1);
    EXPECT_EQ(leaf->GetTransform()->Root(), root->GetTransform());
    // mid is the only direct child, so index 0 is the last valid one.
    EXPECT_THROW(root->GetTransform()->GetChild(1), engine::ArgumentOutOfRangeException);
    leaf->GetTransform()->SetParent(nullptr);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().RootCount(), 2);
}

namespace {
// A plain interface with no engine base class, so component lookup has to find it through the
// second base of Marked.
struct IMarker {
    virtual ~IMarker() = default;
    virtual int Mark() const = 0;
};
class Marked : public engine::Behaviour, public IMarker {
public:
    int Mark() const override { return 7; }
};
}  // namespace

TEST(Hierarchy, ComponentsAreFoundByClassAndInterfaceAcrossTheTree) {
    engine::TestWorld world;
    auto root = GameObject::Create("root");
    auto child = GameObject::Create("child");
    child->GetTransform()->SetParent(root->GetTransform());
    child->AddComponent<Marked>();
    // GetComponent looks at root alone, while the InChildren form descends to the child.
    EXPECT_FALSE(root->GetComponent<IMarker>());
    ASSERT_TRUE(root->GetComponentInChildren<IMarker>());
    EXPECT_EQ(root->GetComponentInChildren<IMarker>()->Mark(), 7);
    EXPECT_TRUE(child->GetComponentInParent<engine::Transform>());
    child->SetActive(false);
    // Inactive children are skipped unless the argument is true.
    EXPECT_FALSE(root->GetComponentInChildren<IMarker>());
    EXPECT_TRUE(root->GetComponentInChildren<IMarker>(true));
}

TEST(Scenes, UnloadingDestroysItsObjectsButNotPersistentOnes) {
    engine::TestWorld world;
    auto kept = GameObject::Create("kept");
    auto gone = GameObject::Create("gone");
    engine::Object::DontDestroyOnLoad(kept);
    auto& next = engine::SceneManager::CreateScene("Next");
    // Unloading destroys gone without waiting for a frame, and since the active scene is the one
    // removed, Next takes its place.
    engine::SceneManager::UnloadScene(engine::SceneManager::GetActiveScene());
    EXPECT_TRUE(kept);
    EXPECT_FALSE(gone);
    EXPECT_EQ(&engine::SceneManager::GetActiveScene(), &next);
}

TEST(ApplicationEvents, ReachLiveBehaviours) {
    Journal j;
    engine::TestWorld world;
    auto a = AddRecorder(GameObject::Create("a"), j, "a");
    auto b = AddRecorder(GameObject::Create("b"), j, "b");
    // b has woken but is disabled, so the pause reaches a alone.
    b->SetEnabled(false);
    j.Take();
    engine::PlayerLoop::SendApplicationPause(true);
    EXPECT_EQ(j.Take(), (Lines{"a:Pause"}));
}

TEST(Lifecycle, ObjectsOutsideScenesSleepUntilTheyArePlacedInOne) {
    Journal j;
    engine::TestWorld world;
    auto root = GameObject::CreateOutsideScenes("root");
    auto child = GameObject::CreateOutsideScenes("child");
    child->GetTransform()->SetParent(root->GetTransform());
    AddRecorder(root, j, "root");
    AddRecorder(child, j, "child");
    world.Step();
    EXPECT_TRUE(j.Take().empty()) << "nothing outside a scene wakes or ticks";
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->InNoScene());
    EXPECT_TRUE(engine::Object::FindObjectsOfType<Recorder>().empty());
    EXPECT_FALSE(GameObject::Find("root"));

    // Parented under a scene object, the whole subtree joins that scene and wakes in order.
    auto holder = GameObject::Create("holder");
    root->GetTransform()->SetParent(holder->GetTransform(), false);
    EXPECT_EQ(j.Take(), (Lines{"root:Awake", "root:OnEnable", "child:Awake", "child:OnEnable"}));
    EXPECT_EQ(child->GetScene(), holder->GetScene());
    EXPECT_EQ(engine::Object::FindObjectsOfType<Recorder>().size(), 2u);

    auto other = GameObject::CreateOutsideScenes("other");
    AddRecorder(other, j, "other");
    engine::SceneManager::MoveGameObjectToScene(other, engine::SceneManager::GetActiveScene());
    EXPECT_EQ(j.Take(), (Lines{"other:Awake", "other:OnEnable"}));

    // A component created without an object wakes when it is attached to the active holder. It
    // belongs to that object from then on, so attaching it to another is refused.
    auto loose = engine::Object::Create<Recorder>();
    holder->AttachComponent(loose);
    EXPECT_TRUE(loose->IsAwake());
    EXPECT_THROW(other->AttachComponent(loose), engine::ArgumentException);
}

namespace {

// Its coroutine has no end, so one is still suspended when the exit probe leaves.
class Waiter : public engine::Behaviour {
public:
    static engine::Coroutine WaitForever() {
        for (;;) co_yield engine::WaitForEndOfFrame();
    }
    void Start() override { StartCoroutine(WaitForever()); }
};

}  // namespace

// The process exits while objects live: nothing of the engine runs on state that is gone (the
// sanitizer build sees any such access). The exit happens in a fresh copy of this program, in
// which the probe is the engine's first user, so its states are made in the probe's order.
TEST(Lifecycle, TheProcessExitsCleanlyWithObjectsAlive) {
    constexpr const char* kProbe = "ENGINE_EXIT_PROBE";
    // The variable is set only for the re-executed copy, so the same test body acts as the probe
    // there and as the launcher here, and the copy does not launch another.
    if (std::getenv(kProbe)) {
        auto go = GameObject::Create("alive");
        go->AddComponent<Waiter>();
        GameObject::Create("child")->GetTransform()->SetParent(go->GetTransform());
        // One frame lets Waiter run Start, so the exit finds live objects and a suspended
        // coroutine.
        engine::PlayerLoop::Step(0.02f);
        // std::exit destroys static objects while the game objects are still alive, which _exit
        // would skip.
        std::exit(0);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // execl returns only on failure. Status 127 then fails the final check, and _exit keeps the
    // forked child from running the exit handlers it inherited.
    if (child == 0) {
        ::setenv(kProbe, "1", 1);
        ::execl("/proc/self/exe", "probe",
                "--gtest_filter=Lifecycle.TheProcessExitsCleanlyWithObjectsAlive", nullptr);
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A crash during exit ends the probe by a signal, and WEXITSTATUS has meaning only after a
    // normal exit, so this must hold first.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
