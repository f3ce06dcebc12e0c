/*
 * Checks the relay components, which pass engine messages on to a listener object or a callback.
 * The tests put relays on game objects, let the physics world step or call the message by hand,
 * and compare the text lines that one shared recorder has gathered. Because the relays of a test
 * write into the same list, the comparisons cover the order between relays as well as the content.
 * Taking the lines also empties the list, so each comparison covers only what happened since the
 * previous one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/render/camera.h"
#include "foundation/relays/contact_relays.h"
#include "foundation/relays/editor_markers.h"
#include "foundation/relays/frame_relays.h"
#include "foundation/relays/render_relays.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using Lines = std::vector<std::string>;

/// One listener of every kind that writes down what it hears and from which relay.
struct Recorder : TriggerListener,
                  Trigger2DListener,
                  TriggerStayListener,
                  CollisionListerner,
                  Collision2DListerner,
                  CollisionStayListerner,
                  JointListener,
                  Joint2DListener,
                  IOnVisibleListener,
                  OnRenderNotifier::Listener {
    Lines lines;
    // Every relay kind has its own sender type, hence the template. A null sender is written as
    // "none" instead of being dereferenced.
    template <class R>
    std::string From(const Ref<R>& sender) {
        return sender ? sender->Name() : "none";
    }
    void OnTriggerEnter(const Ref<TriggerCallbacks>& s, const Ref<engine::Collider>& c) override {
        lines.push_back(From(s) + " trigger enter " + c->Name());
    }
    void OnTriggerExit(const Ref<TriggerCallbacks>& s, const Ref<engine::Collider>& c) override {
        lines.push_back(From(s) + " trigger exit " + c->Name());
    }
    void OnTriggerEnter2D(const Ref<Trigger2DCallbacks>& s,
                          const Ref<engine::Collider2D>& c) override {
        lines.push_back(From(s) + " trigger2d enter " + c->Name());
    }
    void OnTriggerExit2D(const Ref<Trigger2DCallbacks>& s,
                         const Ref<engine::Collider2D>& c) override {
        lines.push_back(From(s) + " trigger2d exit " + c->Name());
    }
    void OnTriggerStay(const Ref<TriggerStayCallback>& s, const Ref<engine::Collider>& c) override {
        lines.push_back(From(s) + " trigger stay " + c->Name());
    }
    void OnCollisionEnter(const Ref<CollisionCallbacks>& s, const engine::Collision& c) override {
        lines.push_back(From(s) + " collision enter " + c.collider->Name());
    }
    void OnCollisionExit(const Ref<CollisionCallbacks>& s, const engine::Collision& c) override {
        lines.push_back(From(s) + " collision exit " + c.collider->Name());
    }
    void OnCollisionEnter2D(const Ref<Collision2DCallbacks>& s,
                            const engine::Collision2D& c) override {
        lines.push_back(From(s) + " collision2d enter " + c.collider->Name());
    }
    void OnCollisionExit2D(const Ref<Collision2DCallbacks>& s,
                           const engine::Collision2D& c) override {
        lines.push_back(From(s) + " collision2d exit " + c.collider->Name());
    }
    void OnCollisionStay(const Ref<CollisionStayCallback>& s, const engine::Collision& c) override {
        lines.push_back(From(s) + " collision stay " + c.collider->Name());
    }
    void OnJointBreak(const Ref<JointCallbacks>& s, float force) override {
        // The force is cut to a whole number, which keeps the line short; the test compares only
        // the text before it.
        lines.push_back(From(s) + " joint break " + std::to_string(static_cast<int>(force)));
    }
    void OnJointBreak2D(const Ref<Joint2DCallbacks>& s,
                        const Ref<engine::Joint2D>& joint) override {
        // The 2D message carries the joint itself and no force, so the line records only whether
        // the reference is still live when the message arrives.
        lines.push_back(From(s) + " joint2d break " + (joint ? "joint" : "none"));
    }
    void OnBecomeVisible(const Ref<BecomeVisibleCallback>& s) override {
        lines.push_back(From(s) + " visible");
    }
    void OnBecomeInvisible(const Ref<BecomeVisibleCallback>& s) override {
        lines.push_back(From(s) + " invisible");
    }
    void OnWillRenderObject(const Ref<engine::Camera>& cam) override {
        lines.push_back(std::string("render ") + (cam ? "camera" : "none"));
    }
    // The exchange hands out the gathered lines and leaves an empty list, so a second call
    // straight after returns nothing.
    Lines Take() { return std::exchange(lines, {}); }
};

// The physics settings are global, so both sets are reset for each test; otherwise a change made
// by one test could reach the next.
class Relays : public ::testing::Test {
protected:
    Relays() : world(0.02f, 0.02f) {
        engine::Physics::ResetSettings();
        engine::Physics2D::ResetSettings();
    }
    // A zone is a trigger without a body of its own, so it never pushes the visitor away and stays
    // where it was placed.
    static Ref<GameObject> Zone(const std::string& name, const Vector3& at) {
        auto go = GameObject::Create(name);
        go->GetTransform()->SetPosition(at);
        go->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
        return go;
    }
    // The kinematic body is not pulled by gravity, so the visitor stays in its zone until a test
    // moves it.
    static Ref<GameObject> Visitor(const Vector3& at) {
        auto go = GameObject::Create("visitor");
        go->GetTransform()->SetPosition(at);
        go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        go->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
        return go;
    }

    engine::TestWorld world;
    // Held by shared pointer because the relays keep their listeners that way.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(Relays, TriggerRelaysIgnoreContactsUntilAListenerIsSetAndTellTheirSendersApart) {
    auto a = Zone("zoneA", {0, 0, 0});
    auto b = Zone("zoneB", {10, 0, 0});
    auto relayA = a->AddComponent<TriggerCallbacks>();
    auto relayB = b->AddComponent<TriggerCallbacks>();
    auto visitor = Visitor({0, 0, 0});
    // The visitor enters zoneA in this step while no listener is set. That enter is lost and not
    // repeated later: the first line heard after the listeners are set is the exit.
    world.Step();
    EXPECT_TRUE(recorder->Take().empty()) << "no listener yet";

    relayA->listener = recorder;
    relayB->listener = recorder;
    // One jump of 10 units leaves zoneA and reaches zoneB in the same step. The exit is expected
    // before the enter, each under its own zone's name.
    visitor->GetComponent<engine::Rigidbody>()->SetPosition({10, 0, 0});
    world.Step();
    EXPECT_EQ(recorder->Take(),
              (Lines{"zoneA trigger exit visitor", "zoneB trigger enter visitor"}));

    // Staying has a relay of its own. The enter and exit relay on zoneB is still listening but has
    // nothing to report while the visitor rests, so a single line is expected.
    auto stay = b->AddComponent<TriggerStayCallback>();
    stay->listener = recorder;
    world.Step();
    EXPECT_EQ(recorder->Take(), (Lines{"zoneB trigger stay visitor"}));
}

TEST_F(Relays, RoutingATriggerReusesItsRelayAndHandsItTheNewListener) {
    auto zone = Zone("zone", {0, 0, 0});
    const auto trigger = zone->GetComponent<engine::SphereCollider>();
    const auto earlier = std::make_shared<Recorder>();
    // The first call has to add the relay, since the zone has none. The second finds it and only
    // replaces the listener, so the object does not collect one relay per call.
    TriggerCallbacks::Route(trigger, earlier);
    TriggerCallbacks::Route(trigger, recorder);
    TriggerCallbacks::Route(nullptr, recorder);  // nothing to route
    EXPECT_EQ(zone->GetComponents<TriggerCallbacks>().size(), 1u) << "one relay";
    // The visitor arrives after both calls, so its enter shows which listener the relay kept.
    Visitor({0, 0, 0});
    world.Step();
    EXPECT_EQ(recorder->Take(), (Lines{"zone trigger enter visitor"}));
    EXPECT_TRUE(earlier->Take().empty()) << "the relay serves the last listener only";
}

TEST_F(Relays, CollisionAndJointRelaysForwardTheEngineRecords) {
    auto floor = GameObject::Create("floor");
    // With a height of 1 and its centre at -0.5, the floor's top lies at y = 0, just below the
    // ball.
    floor->GetTransform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->SetSize({10, 1, 10});
    floor->AddComponent<CollisionCallbacks>()->listener = recorder;
    floor->AddComponent<CollisionStayCallback>()->listener = recorder;
    auto ball = GameObject::Create("ball");
    ball->GetTransform()->SetPosition({0, 0.6f, 0});
    ball->AddComponent<engine::SphereCollider>();
    auto body = ball->AddComponent<engine::Rigidbody>();
    world.Step(10);
    Lines heard = recorder->Take();
    // Only a lower bound is checked, because a stay line comes with every further step of contact
    // and the count depends on when the ball lands.
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0], "floor collision enter ball");
    EXPECT_EQ(heard[1], "floor collision stay ball");
    // Lifting the ball to y = 5 ends the contact. A single step is too short for it to fall back,
    // so the exit stands alone.
    body->SetPosition({0, 5, 0});
    world.Step();
    EXPECT_EQ(recorder->Take(), (Lines{"floor collision exit ball"}));

    auto hanging = GameObject::Create("hanging");
    hanging->GetTransform()->SetPosition({20, 5, 0});
    hanging->AddComponent<engine::SphereCollider>();
    // Nothing touches this object, so the load that exceeds the break force of 1 comes from
    // gravity alone.
    hanging->AddComponent<engine::FixedJoint>()->SetBreakForce(1);
    hanging->AddComponent<JointCallbacks>()->listener = recorder;
    world.Step(2);
    const Lines breaks = recorder->Take();
    ASSERT_EQ(breaks.size(), 1u);
    // A search for the last match at or before position 0 succeeds only at the very start, which
    // makes this a prefix test. The force after the prefix depends on the solver and is left open.
    EXPECT_EQ(breaks[0].rfind("hanging joint break ", 0), 0u) << breaks[0];
}

TEST_F(Relays, TwoDRelaysForwardTriggersCollisionsAndJointBreaks) {
    auto ground = GameObject::Create("ground");
    ground->GetTransform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider2D>()->SetSize({10, 1});
    ground->AddComponent<Collision2DCallbacks>()->listener = recorder;
    auto zone = GameObject::Create("zone");
    zone->GetTransform()->SetPosition({0, 2, 0});
    zone->AddComponent<engine::CircleCollider2D>()->SetIsTrigger(true);
    zone->AddComponent<Trigger2DCallbacks>()->listener = recorder;
    auto ball = GameObject::Create("ball");
    // The ball starts at the centre of the zone, so the enter comes first. It then falls out of
    // the zone and lands on the ground, whose top is at y = 0, which gives the expected order of
    // the three lines.
    ball->GetTransform()->SetPosition({0, 2, 0});
    ball->AddComponent<engine::CircleCollider2D>()->SetRadius(0.2f);
    ball->AddComponent<engine::Rigidbody2D>();
    world.Step(60);
    EXPECT_EQ(recorder->Take(), (Lines{"zone trigger2d enter ball", "zone trigger2d exit ball",
                                       "ground collision2d enter ball"}));

    auto held = GameObject::Create("held");
    held->GetTransform()->SetPosition({20, 5, 0});
    held->AddComponent<engine::CircleCollider2D>();
    held->AddComponent<engine::FixedJoint2D>()->SetBreakForce(1);
    held->AddComponent<Joint2DCallbacks>()->listener = recorder;
    world.Step(2);
    const Lines heard2 = recorder->Take();
    ASSERT_FALSE(heard2.empty());
    // Only the last line is compared, and it must name a joint, so the relay has to pass the
    // reference on while it is still live.
    EXPECT_EQ(heard2.back(), "held joint2d break joint");
}

TEST_F(Relays, FrameAndLifeRelaysCallTheirCallbacksWithThemselves) {
    auto go = GameObject::Create("thing");
    Lines heard;
    auto update = go->AddComponent<UpdateCallback>();
    // The comparison yields 1 when the callback receives the very relay it was added to. The
    // lambdas here hold the list by reference, so it has to outlive the relays' calls.
    update->onUpdate += [&](const Ref<UpdateCallback>& s) {
        heard.push_back("update " + std::to_string(s == update));
    };
    go->AddComponent<LateUpdateCallback>()->onLateUpdate +=
        [&](const Ref<LateUpdateCallback>&) { heard.push_back("late"); };
    auto toggle = go->AddComponent<OnEnableDisableNotifier>();
    // The callback is added once the component already exists, and no "on" for its first enabling
    // appears in the list after the step.
    toggle->onStateChange +=
        [&](const Ref<OnEnableDisableNotifier>&, bool on) { heard.push_back(on ? "on" : "off"); };
    go->AddComponent<OnDestroyNotifier>()->onDestroy +=
        [&](const Ref<OnDestroyNotifier>& s) { heard.push_back("destroyed " + s->Name()); };
    go->AddComponent<OnDestroyNotifier>();  // without a callback: nothing, no error
    world.Step();
    EXPECT_EQ(heard, (Lines{"update 1", "late"}));
    heard.clear();
    // Switching the whole object and switching only the component reach the same callback, so a
    // listener cannot tell the two apart.
    go->SetActive(false);
    go->SetActive(true);
    toggle->SetEnabled(false);
    EXPECT_EQ(heard, (Lines{"off", "on", "off"}));
    heard.clear();
    // The toggle relay is already disabled at this point, so destroying the object adds no further
    // "off". The sender's name can still be read inside the destroy callback.
    engine::Object::DestroyImmediate(go);
    EXPECT_EQ(heard, (Lines{"destroyed thing"}));
}

TEST_F(Relays, RenderRelaysHandTheRenderingCameraOrTheMainOne) {
    auto go = GameObject::Create("shown");
    auto notifier = go->AddComponent<OnRenderNotifier>();
    notifier->OnWillRenderObject({}, {});  // no listener: nothing, no error
    notifier->listener = recorder;
    notifier->OnWillRenderObject({}, {});
    EXPECT_EQ(recorder->Take(), (Lines{"render none"}));

    // The recorder only notes that some camera came. This listener keeps the reference, so the
    // test can tell which of the two it was.
    struct Capture : OnRenderNotifier::Listener {
        Ref<engine::Camera> seen;
        void OnWillRenderObject(const Ref<engine::Camera>& cam) override { seen = cam; }
    };
    auto capture = std::make_shared<Capture>();
    notifier->listener = capture;
    auto rendering = GameObject::Create("rendering")->AddComponent<engine::Camera>();
    auto main = GameObject::Create("main")->AddComponent<engine::Camera>();
    // The first argument is the camera now rendering and the second the main one; the first wins
    // when both are live.
    notifier->OnWillRenderObject(rendering, main);
    EXPECT_EQ(capture->seen, rendering);
    notifier->OnWillRenderObject({}, main);
    EXPECT_EQ(capture->seen, main) << "no camera rendering: the main camera";
    // The reference is still held after this call but reads as null, so the relay has to test for
    // a live object and not just for an assigned one.
    engine::Object::DestroyImmediate(rendering);
    notifier->OnWillRenderObject(rendering, main);
    EXPECT_EQ(capture->seen, main) << "a destroyed camera renders nothing";
    notifier->listener = recorder;

    auto visible = go->AddComponent<BecomeVisibleCallback>();
    // No listener is set yet, so this call leaves no line, and the list below starts with the
    // second one.
    visible->OnBecameVisible();
    visible->listener = recorder;
    visible->OnBecameVisible();
    visible->OnBecameInvisible();
    EXPECT_EQ(recorder->Take(), (Lines{"shown visible", "shown invisible"}));
}

TEST_F(Relays, ADestroyedListenerHearsNothing) {
    // The class is an engine component and a listener at once. Its overrides share their names
    // with functions of the engine base and would hide them, so the using lines keep those
    // visible.
    struct ListeningBehaviour : engine::Behaviour, TriggerListener {
        using engine::Behaviour::OnTriggerEnter;
        using engine::Behaviour::OnTriggerExit;
        int heard = 0;
        void OnTriggerEnter(const Ref<TriggerCallbacks>&, const Ref<engine::Collider>&) override {
            ++heard;
        }
        void OnTriggerExit(const Ref<TriggerCallbacks>&, const Ref<engine::Collider>&) override {
            ++heard;
        }
    };
    auto zone = Zone("zone", {0, 0, 0});
    auto relay = zone->AddComponent<TriggerCallbacks>();
    auto listener = GameObject::Create("listener")->AddComponent<ListeningBehaviour>();
    // The cast goes sideways from the component's own shared pointer to its listener side. The
    // relay thereby shares ownership, and the C++ object stays in memory after the engine has
    // destroyed it.
    relay->listener = std::dynamic_pointer_cast<TriggerListener>(listener->shared_from_this());
    engine::Object::DestroyImmediate(listener);
    Visitor({0, 0, 0});
    world.Step();
    // The engine reference already reads as null, while the relay's pointer still reaches the
    // object. A count of 0 shows that the relay checks for destruction before it calls.
    EXPECT_FALSE(listener);
    EXPECT_EQ(std::dynamic_pointer_cast<ListeningBehaviour>(relay->listener)->heard, 0);
}

TEST_F(Relays, EditorMarkersCarryTheirFieldsAndDoNothing) {
    auto go = GameObject::Create("authored");
    auto select = go->AddComponent<OnEditorSelectNotifier>();
    select->editableElement = 3;
    go->AddComponent<DeactivateDisableOnEditor>();
    go->AddComponent<TemporaryEditorObjects>();
    world.Step();
    // The object stays active after a step even with DeactivateDisableOnEditor on it, so the
    // component does not act on its object here.
    EXPECT_TRUE(go->ActiveSelf());
    EXPECT_EQ(select->editableElement.Get<int>(), 3);
}

}  // namespace
