/*
 * Plays levels whose components show or sound something, such as effects, animations, audio,
 * colours, texts and lights, and checks the objects they create and how those react to inputs.
 * Templates are built in code and stored in `assets` under a name, which the level's JSON then
 * refers to, so they must be registered before the level is played. The tests mostly read the
 * instance a component made, and compare it with its template where the two could be confused. For
 * animations a journal stands in for real playback, and for colours a recorder component collects
 * what is sent.
 */
#include "level/components/presentation_components.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/text_format.h"
#include "tests/level/components/component_fixtures.h"

namespace fixtures {

/// An animation that writes what it is asked to a journal: "set <track>:<id> <fade>",
/// "add <track>:<id>", "loop <id>". Its animations last 2 s.
class JournalAnimation : public AAnimation {
public:
    // A state with no playback behind it. Of its setters, only a request to loop leaves a trace.
    class State : public AnimationState {
    public:
        // A plain pointer without ownership, set in Made. The animation has to outlive its states,
        // because SetLoop writes into its journal.
        JournalAnimation* owner = nullptr;
        float Speed() const override { return 1.0f; }
        void SetSpeed(float speed) override {}
        // A fixed length, so tests can recognise it when the component passes a duration on as its
        // answer.
        float Duration() const override { return 2.0f; }
        void SetTime(float seconds) override {}
        void SetRealState(engine::Any realState) override {}
        // Turning looping off is not recorded, so a journal without a loop entry does not tell
        // whether it was called with false.
        void SetLoop(bool loop) override {
            if (loop) owner->journal.push_back("loop " + std::to_string(AnimationId()));
        }
    };

    std::vector<std::string> journal;

    engine::Array<std::string> AnimationList() const override { return {}; }
    engine::Color Color() const override { return engine::Color::White; }
    std::shared_ptr<::Animation> GetAnimation(int32_t index) const override { return nullptr; }
    void QueueStop(int32_t track) override {}
    void StopAnimation(int32_t track) override {}
    bool IsPlaying(int32_t track, int32_t animationId) const override { return false; }
    bool IsPlaying(const std::shared_ptr<AnimationState>& state) const override { return false; }
    std::shared_ptr<AnimationState> GetCurrent(int32_t track) const override { return nullptr; }
    bool PrepareForEditor() override { return true; }

protected:
    // A loop asked for here adds " looping" to the same entry, while one asked for later on the
    // state makes an entry of its own. That lets tests tell the two ways apart.
    std::shared_ptr<AnimationState> SetAnimation(int32_t track, int32_t animationId, bool loop,
                                                 float crossFadeTime) override {
        journal.push_back("set " + std::to_string(track) + ":" + std::to_string(animationId) + " " +
                          engine::ToText(crossFadeTime) + (loop ? " looping" : ""));
        return Made(track, animationId);
    }
    // The loop flag is not journalled here, so an expected "add" entry says nothing about it.
    std::shared_ptr<AnimationState> AddAnimation(int32_t track, int32_t animationId,
                                                 bool loop) override {
        journal.push_back("add " + std::to_string(track) + ":" + std::to_string(animationId));
        return Made(track, animationId);
    }

private:
    // Makes a new state for each request. The id has to be in place before the state is handed
    // out, since a later loop entry is written with it.
    std::shared_ptr<AnimationState> Made(int32_t track, int32_t animationId) {
        auto state = std::make_shared<State>();
        state->owner = this;
        state->SetTrack(track);
        state->SetAnimationId(animationId);
        return state;
    }

    REFLECT_DERIVED(fixtures::JournalAnimation, AAnimation)
};

}  // namespace fixtures

REFLECT_DEFINE(fixtures::JournalAnimation)

namespace {

using fixtures::Recorder;

class PresentationComponents : public fixtures::AuthoredLevelTest, public ::testing::Test {};

// Builds the template outside the scenes, so it can be referred to without being part of the
// played level, and returns the component because that is what the assets hold.
template <class T>
engine::Ref<T> TemplateWith(const std::string& name) {
    return engine::GameObject::CreateOutsideScenes(name)->AddComponent<T>();
}

}  // namespace

TEST_F(PresentationComponents, EffectPlaysAtItsPositionOrAtTheGivenOneUnderItsNode) {
    const auto spark = engine::GameObject::CreateOutsideScenes("spark");
    // The template starts inactive, so the active state seen further down comes from playing the
    // effect and not from the way the template was set up.
    spark->SetActive(false);
    spark->AddComponent<BasicReusableItem>()->mainGameObject = spark;
    assets["spark"] = spark->GetComponent<BasicReusableItem>();
    PlayComponents(R"({
        "0": {"definition": "EffectComponent", "position": [1, 0, 0], "scale": [2, 2, 2],
              "rotation": [0, 90, 0], "effect": {"reference": {"$ref": "spark"}}},
        "1": {"definition": "EffectComponent"}})");
    EXPECT_TRUE(Send(1, 0).IsNone()) << "no effect template";
    EXPECT_TRUE(Send(1, 1).IsNone());

    // The sent vector takes the place of the authored position (1, 0, 0), while scale and rotation
    // still come from the level.
    const auto placed = Send(0, 3, engine::Vector3(0, 5, 0)).Get<engine::Ref<engine::Transform>>();
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->Parent(), player->GetTransform());
    EXPECT_TRUE(placed->LocalPosition() == engine::Vector3(0, 5, 0));
    EXPECT_TRUE(placed->LocalScale() == engine::Vector3(2, 2, 2));
    EXPECT_TRUE(placed->LocalRotation() == engine::Quaternion::Euler(0, 90, 0));
    const auto effect = placed->GetComponent<BasicReusableItem>();
    EXPECT_TRUE(effect->IsActive());
    // Input 2 stops the effect; input 0 then plays it again, this time at the authored position.
    Send(0, 2);
    EXPECT_FALSE(effect->IsActive());
    const auto atPosition = Send(0, 0).Get<engine::Ref<engine::Transform>>();
    EXPECT_TRUE(atPosition->LocalPosition() == engine::Vector3(1, 0, 0));
    // The component goes on reporting the template here, not the copy it placed.
    EXPECT_EQ(Get<EffectComponent::Data>(0)->PrefabReference(), spark->GetTransform());
    EXPECT_THROW(Send(0, 3, 1.0f), engine::InvalidCastException);
}

TEST_F(PresentationComponents, AnimationPlaysSequencesFirstThenQueued) {
    assets["rig"] = TemplateWith<fixtures::JournalAnimation>("rig");
    // The sequences are a map stored as parallel arrays: a key is an index into `elements`, and
    // `existences` tells whether it is taken. Key 3 is taken but has no animations, and key 4
    // holds data but counts as free, so the two failures can be tested apart.
    PlayComponents(R"({"0": {"definition": "AnimationComponent", "animation": {"$ref": "rig"},
        "position": [0, 1, 0], "defaultAnimation": 5,
        "sequences": {"elements": [
            {"track": 0, "animations": [4, 7, 9], "crossFadeTime": 0.1, "mode": "LoopLast"},
            {"track": 1, "animations": [4, 7, 9], "mode": "PlayStraight"},
            {"track": 2, "animations": [3], "mode": "LoopLast"},
            {"track": 0, "animations": []}, {"track": 0, "animations": [1]}],
          "existences": [true, true, true, true, false], "nextIndex": 4, "count": 4}}})");
    const auto component = Get<AnimationComponent::Data>(0);
    const auto rig = component->Instance().As<fixtures::JournalAnimation>();
    ASSERT_TRUE(rig);
    // Playing on the template itself would change the shared asset.
    EXPECT_NE(rig, assets["rig"].As<fixtures::JournalAnimation>()) << "an instance is played";
    EXPECT_TRUE(rig->GetTransform()->LocalPosition() == engine::Vector3(0, 1, 0));

    // Small input numbers name a sequence directly, while the two named inputs take the number as
    // a value. Fractions are cut off and not rounded: 2.9 plays sequence 2 and 6.5 plays animation
    // 6. In LoopLast mode only the last animation loops, even when it is also the first.
    const struct {
        int32_t input;
        engine::Any value;
        std::vector<std::string> journal;
    } cases[] = {
        {0, {}, {"set 0:4 0.1", "add 0:7", "add 0:9", "loop 9"}},
        {1, {}, {"set 1:4 0", "add 1:7", "add 1:9"}},
        {AnimationComponent::kPlaySequenceInput, 2.9f, {"set 2:3 0", "loop 3"}},
        {AnimationComponent::kPlayAnimationInput, 6.5f, {"set 0:6 0"}},
    };
    // The default animation 5 goes to track 0 without a fade and loops from the start. This must
    // be read before the loop below clears the journal.
    EXPECT_EQ(rig->journal, (std::vector<std::string>{"set 0:5 0 looping"})) << "at the start";
    for (const auto& c : cases) {
        rig->journal.clear();
        // The answer is the length of one animation, 2 s, even for a sequence of three.
        EXPECT_EQ(Send(0, c.input, c.value).Get<float>(), 2.0f) << c.input;
        EXPECT_EQ(rig->journal, c.journal) << c.input;
    }

    rig->journal.clear();
    engine::LogCapture log;
    // An empty sequence is a mistake in the level's content, so it is logged and answered with
    // nothing instead of thrown.
    EXPECT_TRUE(Send(0, 3).IsNone()) << "a sequence without animations";
    EXPECT_TRUE(log.Contains("Animation sequence 3 has no animations"));
    EXPECT_TRUE(rig->journal.empty());
    // Key 5 lies beyond the five stored elements and fails as an index, whereas key 4 is within
    // them but free and fails as a missing key.
    EXPECT_THROW(Send(0, 5), engine::ArgumentOutOfRangeException);
    // Written out as try and catch because the message is checked too, which EXPECT_THROW cannot
    // do.
    try {
        Send(0, 4);
        FAIL() << "a free key";
    } catch (const engine::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(), "There is no such key in map.");
    }
    EXPECT_EQ(Send(0, AnimationComponent::kSelfInput).Get<std::shared_ptr<BaseComponent>>(),
              component);
}

TEST_F(PresentationComponents, AudioPlaysClipsByNumberAndIgnoresNumbersItHasNot) {
    for (const char* name : {"a", "b", "c"}) assets[name] = engine::AudioClip::Create(name, 1.0f);
    // `playOnStart` is a clip number and not a flag: 1 starts the second clip, "b". The component
    // at key 1 has no clips at all and is used for the failing case at the end.
    PlayComponents(R"({
        "0": {"definition": "AudioClipPlayerComponent", "position": [0, 0, 3], "playOnStart": 1,
              "clips": [{"$ref": "a"}, {"$ref": "b"}, {"$ref": "c"}]},
        "1": {"definition": "AudioClipPlayerComponent"}})");
    const auto component = Get<AudioClipPlayerComponent::Data>(0);
    const engine::Ref<engine::AudioSource> source = component->Instance();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->GetGameObject()->Name(), "audio");
    // The component starts the clip itself, so the source must not also start on its own.
    EXPECT_FALSE(source->PlayOnAwake());
    EXPECT_EQ(source->GetTransform()->Parent(), player->GetTransform());
    EXPECT_TRUE(source->GetTransform()->LocalPosition() == engine::Vector3(0, 0, 3));
    EXPECT_EQ(source->Clip(), assets["b"]);
    EXPECT_TRUE(source->IsPlaying());

    // Inputs from 256 on are commands: 256 stops, 257 plays the clip whose number is sent, and 258
    // plays a random one. Low input numbers are clip numbers themselves.
    Send(0, 256);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->Clip(), assets["b"]) << "stopping keeps the clip";
    // The fraction is cut off, so 2.9 picks clip 2, "c".
    Send(0, 257, 2.9f);
    EXPECT_EQ(source->Clip(), assets["c"]);
    Send(0, 0);
    EXPECT_EQ(source->Clip(), assets["a"]);
    std::set<std::string> drawn;
    // With even odds, 40 draws miss a given clip with a chance of (2/3)^40, about one in ten
    // million, so all three names can be expected.
    for (int i = 0; i < 40; ++i) {
        Send(0, 258);
        drawn.insert(source->Clip()->Name());
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"a", "b", "c"}));

    engine::LogCapture log;
    // Three ways to ask for a clip that is not there: a number past the end, a negative one, and a
    // random draw from an empty list. Each should give one warning and no exception.
    Send(0, 3);
    Send(0, 257, -1.0f);
    Send(1, 258);
    EXPECT_EQ(log.Count(engine::LogType::Warning), 3u);
    EXPECT_TRUE(log.Contains("There is no audio clip 3 among 3"));
    EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception), 0u);
}

TEST_F(PresentationComponents, AudioInstantiatesItsSourceTemplate) {
    const auto source = TemplateWith<engine::AudioSource>("voice");
    // The volume marks the template, so finding 0.25 on the instance shows that it was copied from
    // it and not made from scratch.
    source->SetVolume(0.25f);
    assets["voice"] = source;
    PlayComponents(R"({"0": {"definition": "AudioClipPlayerComponent",
                             "audioSourceRes": {"$ref": "voice"}}})");
    const auto instance = Get<AudioClipPlayerComponent::Data>(0)->Instance();
    ASSERT_TRUE(instance);
    EXPECT_NE(instance, source);
    EXPECT_FLOAT_EQ(instance->Volume(), 0.25f);
    EXPECT_EQ(instance->GetTransform()->Parent(), player->GetTransform());
}

TEST_F(PresentationComponents, SmoothColorEasesOverItsPhysicsStepsAndJumps) {
    // Output 0 is wired to the recorder, so each colour the component sends becomes one recorded
    // call.
    PlayComponents(R"({
        "0": {"definition": "SmoothColorComponent", "fireOnAwake": true, "startColor": "#000000",
              "connections": [{"output": 0, "input": 0, "target": 1}]},
        "1": {"definition": "Recorder"}})");
    Recorder::Data& recorder = RecorderAt(1);
    world.Step();
    ASSERT_EQ(recorder.calls.size(), 1u) << "the start colour at the first physics step";
    EXPECT_TRUE(recorder.calls[0].value.Get<engine::Color>() == engine::Color::Black);

    recorder.calls.clear();
    Send(0, 0, engine::Color::White);
    // More steps than the ease needs: 0.25 / 0.02 = 12.5 is rounded up to 13 calls, and the
    // remaining steps must stay silent.
    world.Step(20);
    ASSERT_EQ(recorder.calls.size(), 13u) << "0.25 s of 0.02 s steps";
    EXPECT_TRUE(recorder.calls.back().value.Get<engine::Color>().Equals(engine::Color::White));
    // The sixth call comes after 6 * 0.02 = 0.12 s, and 0.12 / 0.25 = 0.48, so the blend from
    // black to white is linear.
    const engine::Color middle = recorder.calls[5].value.Get<engine::Color>();
    EXPECT_NEAR(middle.r, 0.48f, 1e-5f);

    recorder.calls.clear();
    Send(0, 0, engine::Color::Black);
    // Three steps of the ease give three calls and the jump gives the fourth. If the ease were
    // still running, the ten steps after the jump would add more.
    world.Step(3);
    Send(0, 1, engine::Color::Red);
    world.Step(10);
    ASSERT_EQ(recorder.calls.size(), 4u) << "the jump stops the ease";
    EXPECT_TRUE(recorder.calls.back().value.Get<engine::Color>() == engine::Color::Red);
    EXPECT_TRUE(Get<SmoothColorComponent::Data>(0)->CurrentColor() == engine::Color::Red);
    EXPECT_THROW(Send(0, 0, 1.0f), engine::InvalidCastException);

    // Without a duration an ease is a jump.
    Get<SmoothColorComponent::Data>(0)->smoothTime = 0.0f;
    recorder.calls.clear();
    Send(0, 0, engine::Color::Blue);
    world.Step(3);
    // Further steps run after the jump, so a single call also shows that no ease was left behind.
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_TRUE(recorder.calls[0].value.Get<engine::Color>() == engine::Color::Blue);
}

TEST_F(PresentationComponents, TextShowsItsTextAndColoursTheMeshesThatTakeIt) {
    const engine::Ref<TextMeshVisual> visual = TemplateWith<TextMeshVisual>("label");
    // Both meshes show the text, but only the first is flagged to take the colour.
    engine::Array<TextMeshVisual::TextReference> texts(2);
    for (int32_t i = 0; i < 2; ++i) {
        const auto child = engine::GameObject::Create("mesh " + std::to_string(i));
        // The meshes are made children of the template so that they belong to the tree that gets
        // instantiated.
        child->GetTransform()->SetParent(visual->GetTransform(), false);
        texts[i] = {child->AddComponent<engine::TextMesh>(), i == 0};
    }
    // The field is set through reflection by its name, so renaming `_texts` breaks this test when
    // it runs and not when it is compiled.
    engine::TypeOf<TextMeshVisual>()
        .FindField("_texts")
        ->Get<engine::Array<TextMeshVisual::TextReference>>(visual.Get()) = texts;
    assets["label"] = visual;
    PlayComponents(R"({"0": {"definition": "TextMeshComponent", "text": "Hello",
        "textMeshRes": {"$ref": "label"}, "position": [0, 2, 0], "rotation": [0, 180, 0],
        "scale": [3, 3, 3], "color": "#FF0000"}})");
    const engine::Ref<TextMeshVisual> text = Get<TextMeshComponent::Data>(0)->Instance();
    ASSERT_TRUE(text);
    EXPECT_NE(text, visual);
    EXPECT_EQ(text->Text(), "Hello");
    EXPECT_EQ(text->Texts()[1].text->Text(), "Hello");
    EXPECT_TRUE(text->Color() == engine::Color::Red);
    // The second mesh keeps white although the component's colour is red, because its flag is
    // false.
    EXPECT_TRUE(text->Texts()[1].text->Color() == engine::Color::White) << "takes no colour";
    const engine::Ref<engine::Transform> transform = text->GetTransform();
    EXPECT_TRUE(transform->LocalPosition() == engine::Vector3(0, 2, 0));
    EXPECT_TRUE(transform->LocalScale() == engine::Vector3(3, 3, 3));
    EXPECT_TRUE(transform->LocalRotation() == engine::Quaternion::Euler(0, 180, 0));

    Send(0, 7, std::string("Bye"));
    EXPECT_EQ(text->Text(), "Bye");
    // An input without a value clears the text, whereas a value that is not a string throws.
    Send(0, 0);
    EXPECT_EQ(text->Text(), "");
    EXPECT_THROW(Send(0, 0, 3.0f), engine::InvalidCastException);
}

TEST_F(PresentationComponents, LightTakesItsSettingsByKindAndItsInputs) {
    // Each light is given settings that do not fit its kind: a spot angle of 0 for the spot, range
    // and angle for the directional one, and an angle of 400 for the one without a type.
    PlayComponents(R"({
        "0": {"definition": "LightComponent", "type": "Spot", "spotAngle": 0, "range": 4,
              "color": "#FF8000", "intensity": 2, "indirectMultiplier": 0.5, "shadows": "Soft",
              "renderMode": "NotImportant", "position": [0, 3, 0]},
        "1": {"definition": "LightComponent", "type": "Directional", "range": 3,
              "spotAngle": 50, "renderMode": "Important", "enabled": false},
        "2": {"definition": "LightComponent", "spotAngle": 400, "range": 6}})");
    const auto spot = Get<LightComponent::Data>(0)->Renderer();
    const engine::Ref<engine::Light> light = spot.Light();
    // The name is built from the colour as eight hex digits, with the alpha added that "#FF8000"
    // leaves out.
    EXPECT_EQ(spot.Transform()->GetGameObject()->Name(), "Light | Color: FF8000FF");
    EXPECT_EQ(spot.Transform()->Parent(), player->GetTransform());
    EXPECT_TRUE(spot.Transform()->LocalPosition() == engine::Vector3(0, 3, 0));
    EXPECT_EQ(light->Type(), engine::LightType::Spot);
    // The authored angle of 0 is raised to 1, the smallest a spot light takes here.
    EXPECT_EQ(light->SpotAngle(), 1.0f);
    EXPECT_EQ(light->Range(), 4.0f);
    EXPECT_EQ(light->Intensity(), 2.0f);
    EXPECT_EQ(light->BounceIntensity(), 0.5f);
    EXPECT_EQ(light->Shadows(), engine::LightShadows::Soft);
    // NotImportant maps to per-vertex lighting and Important to per-pixel; without a setting the
    // mode stays Auto.
    EXPECT_EQ(light->RenderMode(), engine::LightRenderMode::ForceVertex);
    EXPECT_TRUE(light->Enabled());

    const engine::Ref<engine::Light> directional = Get<LightComponent::Data>(1)->Renderer().Light();
    // The authored range of 3 and angle of 50 are not passed on to a directional light, so the
    // defaults 10 and 30 remain.
    EXPECT_EQ(directional->Range(), 10.0f) << "the engine's own range";
    EXPECT_EQ(directional->SpotAngle(), 30.0f);
    EXPECT_EQ(directional->RenderMode(), engine::LightRenderMode::ForcePixel);
    EXPECT_FALSE(directional->Enabled());
    EXPECT_EQ(directional->GetGameObject()->Name(), "Light | Color: FFFFFFFF");
    // Without a type the light is a point light: its range of 6 is used, but the angle of 400 is
    // dropped and not clamped.
    const engine::Ref<engine::Light> point = Get<LightComponent::Data>(2)->Renderer().Light();
    EXPECT_EQ(point->Range(), 6.0f);
    EXPECT_EQ(point->SpotAngle(), 30.0f);
    EXPECT_EQ(point->RenderMode(), engine::LightRenderMode::Auto);

    // Input 1 switches the light off and input 0 switches it on.
    Send(0, 1);
    EXPECT_FALSE(light->Enabled());
    Send(0, 0);
    EXPECT_TRUE(light->Enabled());
    Send(0, 2, engine::Color::Blue);
    EXPECT_TRUE(light->Color() == engine::Color::Blue);
    EXPECT_EQ(light->GetGameObject()->Name(), "Light | Color: FF8000FF") << "keeps its name";
    Send(0, 3, 0.75f);
    EXPECT_EQ(light->Intensity(), 0.75f);
    // An input number the light does not know is answered with nothing and does not throw.
    EXPECT_TRUE(Send(0, 9).IsNone());
    EXPECT_THROW(Send(0, 3, engine::Color::Blue), engine::InvalidCastException);
    // A missing value fails differently from one of the wrong type: no colour at all is a null
    // reference, a colour in place of a number a bad cast.
    EXPECT_THROW(Send(0, 2), engine::NullReferenceException);
}
