// Effect items: run numbers, each item kind's play and stops.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "foundation/pools/animation_reusable.h"
#include "foundation/pools/audio_effects.h"
#include "foundation/pools/visual_effects.h"

using engine::GameObject;
using engine::Ref;

namespace {

// Adds a T to an inactive `go`, lets `setup` wire it before Awake, then activates `go`.
template <class T>
Ref<T> Wired(const Ref<GameObject>& go, const std::function<void(T&)>& setup) {
    // AddComponent on an active object would run Awake before setup had filled in any field. When
    // go already carries other components, as audioGo does below, they are switched off and on
    // again along with it.
    go->SetActive(false);
    auto item = go->AddComponent<T>();
    setup(*item);
    go->SetActive(true);
    return item;
}

Ref<engine::AudioClip> Clip(const std::string& name, float length) {
    return engine::AudioClip::Create(name, length);
}

// The array is sized once from the list and then filled by index, so the clips keep the order they
// were given in.
engine::Array<Ref<engine::AudioClip>> Clips(std::initializer_list<Ref<engine::AudioClip>> clips) {
    engine::Array<Ref<engine::AudioClip>> out(static_cast<int32_t>(clips.size()));
    int32_t i = 0;
    for (const auto& c : clips) out[i++] = c;
    return out;
}

// The legacy flag is set before the clip is handed out, so each clip that the animation test adds
// to its component already carries it.
Ref<engine::AnimationClip> Legacy(const std::string& name, float length) {
    auto clip = engine::AnimationClip::Create(name, length);
    clip->SetLegacy(true);
    return clip;
}

}  // namespace

// The items land in a fixed order that the index checks rely on: 0 basic, 1 audio, 2 deprecated
// audio, 3 particles, 4 trail, 5 animation and 6 the group.
TEST(EffectItems, PlayRaisesTheRunNumberAndStopsOnIdleItemsAreHarmless) {
    engine::TestWorld world;
    std::vector<Ref<AReusableItem>> items;
    auto shown = GameObject::Create("shown");
    items.push_back(
        Wired<BasicReusableItem>(GameObject::Create(), [&](auto& i) { i.mainGameObject = shown; }));
    auto audioGo = GameObject::Create();
    auto source = audioGo->AddComponent<engine::AudioSource>();
    // Two audio items of different kinds share one object and one source. Stopping either of them
    // while idle must cope with that.
    items.push_back(Wired<AudioEffect>(audioGo, [&](auto& i) { i.audioSource = source; }));
    items.push_back(Wired<DeprectedAudioEffect>(audioGo, [&](auto& i) { i.audioSource = source; }));
    auto particles = GameObject::Create()->AddComponent<engine::ParticleSystem>();
    items.push_back(Wired<ParticleEffect>(GameObject::Create(), [&](auto& i) {
        i.effects = engine::Array<Ref<engine::ParticleSystem>>(1);
        i.effects[0] = particles;
    }));
    auto trail = GameObject::Create()->AddComponent<engine::TrailRenderer>();
    items.push_back(Wired<TrailEffect>(trail->GetGameObject(), [&](auto& i) { i.trail = trail; }));
    auto animation = GameObject::Create()->AddComponent<engine::Animation>();
    items.push_back(Wired<AnimationReusable>(animation->GetGameObject(),
                                             [&](auto& i) { i.animation = animation; }));
    // The group holds the same basic item as slot 0, not a copy, which is what lets the last check
    // see the group's Play through items[0]. The lambda runs before push_back adds the group, so
    // items[0] is read from a settled vector.
    items.push_back(Wired<ReusableGroup>(GameObject::Create(), [&](auto& i) {
        i.items = engine::Array<Ref<AReusableItem>>(1);
        i.items[0] = items[0];
    }));

    // Nothing has been played yet, so both kinds of stop meet an item with no run to end. The
    // number staying at 0 shows that stopping does not count as a run.
    for (const auto& item : items) {
        EXPECT_NO_THROW(item->Stop());
        EXPECT_NO_THROW(item->StopImmediately());
        EXPECT_EQ(item->RunId(), 0);
    }
    // Play returns the number of the run it has just begun. The second call comes without a stop
    // in between and still counts, so the results go from 1 to 2.
    EXPECT_EQ(items[1]->Play(), 1);
    EXPECT_EQ(items[1]->Play(), 2);
    EXPECT_EQ(items[1]->RunId(), 2);
    EXPECT_EQ(items.back()->Play(), 1);
    EXPECT_EQ(items[0]->RunId(), 1) << "a group plays its items, each with its own run number";
}

TEST(EffectItems, BasicItemShowsItsObjectOnlyWhilePlaying) {
    engine::TestWorld world;
    auto shown = GameObject::Create("shown");
    auto item =
        Wired<BasicReusableItem>(GameObject::Create(), [&](auto& i) { i.mainGameObject = shown; });
    // Wiring alone must hide the object: no Play or Stop has been called on the item by this
    // point.
    EXPECT_FALSE(shown->ActiveSelf()) << "hidden when created";
    item->Play();
    EXPECT_TRUE(item->IsActive());
    item->Stop();
    EXPECT_FALSE(item->IsActive());
}

TEST(EffectItems, AudioEffectPlaysItsStartClipThenLoopsACycleClipUntilStopped) {
    // With a fixed step of 0.1 s, clip lengths can be counted in steps.
    engine::TestWorld world(0.1f);
    auto go = GameObject::Create();
    auto source = go->AddComponent<engine::AudioSource>();
    // The volume has to be set before Wired activates the effect, because that is when the effect
    // takes note of it. Changing it to 1.0 later shows that Play puts 0.4 back.
    source->SetVolume(0.4f);
    auto start = Clip("start", 0.25f), cycleA = Clip("a", 1.0f), cycleB = Clip("b", 1.0f);
    auto effect = Wired<AudioEffect>(go, [&](auto& e) {
        e.audioSource = source;
        e.startClips = Clips({start});
        e.cycleClips = Clips({cycleA, cycleB});
    });
    EXPECT_FALSE(effect->Enabled()) << "the per-frame step is off until played";
    source->SetVolume(1.0f);
    effect->Play();
    EXPECT_FLOAT_EQ(source->Volume(), 0.4f) << "the volume found when created";
    EXPECT_TRUE(source->Clip() == start);
    EXPECT_FALSE(source->Loop());
    // Four steps make 0.4 s, which is past the 0.25 s start clip, so the effect must have moved on
    // to a cycle clip.
    world.Step(4);
    // Which of the two cycle clips gets picked is left open, so the test accepts either.
    EXPECT_TRUE(source->Clip() == cycleA || source->Clip() == cycleB);
    EXPECT_TRUE(source->Loop());
    EXPECT_TRUE(effect->IsActive());
    // Another 2.0 s is twice the length of a cycle clip. Without looping, the sound would have run
    // out by now.
    world.Step(20);
    EXPECT_TRUE(effect->IsActive()) << "the cycle clip loops";
    effect->Stop();
    EXPECT_FALSE(effect->IsActive()) << "no end clip: the sound stops";
    EXPECT_FALSE(effect->Enabled());

    // This effect reuses the object and source of the first one, which was stopped above so that
    // the two do not compete for the source.
    auto single = Wired<DeprectedAudioEffect>(go, [&](auto& e) {
        e.audioSource = source;
        e.cycleClip = cycleA;
    });
    single->Play();
    // The source was last seen at 0.4, so a reading of 1.0 means that this kind sets its own
    // volume on Play and does not keep the one it found.
    EXPECT_FLOAT_EQ(source->Volume(), 1.0f);
    world.Step();
    EXPECT_TRUE(source->Clip() == cycleA)
        << "without a start clip the cycle starts on the first frame";
    single->StopImmediately();
    EXPECT_FALSE(single->IsActive());
}

TEST(EffectItems, ParticleStopLetsParticlesRunOutWhileStopImmediatelyClearsThem) {
    engine::TestWorld world(0.1f);
    auto system = GameObject::Create()->AddComponent<engine::ParticleSystem>();
    // Clearing the system first means that any particles counted later come from the effect's
    // Play.
    system->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    auto effect = Wired<ParticleEffect>(GameObject::Create(), [&](auto& e) {
        e.effects = engine::Array<Ref<engine::ParticleSystem>>(1);
        e.effects[0] = system;
    });
    effect->Play();
    world.Step(5);
    // This is an assertion because the checks after Stop mean nothing unless live particles exist
    // at that moment.
    ASSERT_GT(system->ParticleCount(), 0);
    EXPECT_TRUE(effect->IsActive());
    effect->Stop();
    // Activity ends with Stop even though particles are still in the air, so IsActive does not
    // wait for them.
    EXPECT_FALSE(effect->IsActive());
    EXPECT_GT(system->ParticleCount(), 0) << "live particles finish";
    EXPECT_FALSE(system->Emission().enabled);
    // The second run starts with emission switched off by Stop. After StopImmediately the count is
    // read without another step, so the clearing must happen within the call.
    effect->Play();
    world.Step(2);
    effect->StopImmediately();
    EXPECT_EQ(system->ParticleCount(), 0);
}

TEST(EffectItems, TrailEmitsWhilePlayingAndStopImmediatelyClearsItsPoints) {
    engine::TestWorld world;
    auto trail = GameObject::Create()->AddComponent<engine::TrailRenderer>();
    auto effect = Wired<TrailEffect>(trail->GetGameObject(), [&](auto& e) { e.trail = trail; });
    EXPECT_FALSE(trail->Emitting());
    effect->Play();
    EXPECT_TRUE(trail->Emitting());
    // The object does not move and the world is not stepped, so a point is added by hand to give
    // Stop something to leave behind.
    trail->AddPosition({1, 0, 0});
    EXPECT_TRUE(effect->IsActive());
    effect->Stop();
    // This differs from the particle effect, which reports itself inactive as soon as Stop is
    // called.
    EXPECT_TRUE(effect->IsActive()) << "the points stay until they fade";
    effect->StopImmediately();
    EXPECT_FALSE(effect->IsActive());
}

TEST(EffectItems, AGroupIsActiveWhileAnyItemIs) {
    engine::TestWorld world;
    auto a = GameObject::Create("a"), b = GameObject::Create("b");
    auto first =
        Wired<BasicReusableItem>(GameObject::Create(), [&](auto& i) { i.mainGameObject = a; });
    auto second =
        Wired<BasicReusableItem>(GameObject::Create(), [&](auto& i) { i.mainGameObject = b; });
    auto group = Wired<ReusableGroup>(GameObject::Create(), [&](auto& g) {
        g.items = engine::Array<Ref<AReusableItem>>(2);
        g.items[0] = first;
        g.items[1] = second;
    });
    group->Play();
    // The first item is stopped directly, behind the group's back. The group still reports active
    // because the second item runs, so its answer comes from its items and not from a flag of its
    // own.
    first->Stop();
    EXPECT_TRUE(group->IsActive());
    group->StopImmediately();
    EXPECT_FALSE(group->IsActive());
}

TEST(EffectItems, AnimationItemPlaysStartThenLoopAndItsEndClipStopsTheLoop) {
    engine::TestWorld world(0.1f);
    auto animation = GameObject::Create()->AddComponent<engine::Animation>();
    auto start = Legacy("start", 0.5f), loop = Legacy("loop", 1.0f), end = Legacy("end", 0.5f);
    // Each clip is added under its own name, which is the key that IsPlaying("loop") uses later.
    for (const auto& clip : {start, loop, end}) animation->AddClip(clip, clip->Name());

    // Without an action manager and without a start clip: the loop starts on Play.
    auto plain = Wired<AnimationReusable>(animation->GetGameObject(), [&](auto& i) {
        i.animation = animation;
        i.loopClip = loop;
    });
    plain->Play();
    world.Step();
    EXPECT_TRUE(animation->IsPlaying("loop"));
    EXPECT_TRUE(plain->IsActive());
    // This also leaves the shared Animation component quiet for the second item. IsPlaying without
    // a name then checks that no clip at all is running.
    plain->StopImmediately();
    EXPECT_FALSE(animation->IsPlaying());

    // With a manager: the start clip's action, then the loop's; an end clip ends the run.
    auto manager = std::make_shared<ActionManager>();
    auto driven = Wired<AnimationReusable>(animation->GetGameObject(), [&](auto& i) {
        i.animation = animation;
        i.startClip = start;
        i.loopClip = loop;
        i.endClip = end;
    });
    // The manager has to be in place before Play, which hands it the action for the start clip.
    driven->SetActionManager(manager);
    driven->Play();
    EXPECT_TRUE(driven->IsActive());
    // Six ticks make 0.6 s, past the 0.5 s start clip. The world is not stepped in this half, so
    // the manager's clock alone drives the change to the loop.
    for (int i = 0; i < 6; ++i) manager->Update(0.1f);
    EXPECT_TRUE(animation->IsPlaying("loop")) << "the loop follows the start clip";
    EXPECT_TRUE(driven->IsActive());

    // Stop arrives 0.1 s into the new run, while the start clip still has 0.4 s to go and the loop
    // is pending.
    driven->Play();
    manager->Update(0.1f);
    driven->Stop();
    // One second outlasts both the 0.5 s end clip and the 0.4 s left of the start clip, so a loop
    // that was still pending would have shown up by the final check.
    for (int i = 0; i < 10; ++i) manager->Update(0.1f);
    EXPECT_FALSE(driven->IsActive()) << "the end clip ran out";
    EXPECT_FALSE(animation->IsPlaying("loop"))
        << "a loop waiting for the start clip does not begin after Stop";
}
