// A small side-view world for the platformer tests: static blocks on layer 0, characters read
// from template JSON (on layer 8, so that their casts skip their own bodies), an animation that
// only keeps time, and a state module that counts what it is told.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/instantiate.h"
#include "engine/assets/object_template.h"
#include "engine/core/game_object.h"
#include "engine/core/json_reader.h"
#include "engine/core/test_world.h"
#include "engine/core/time.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/physics_material2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "level/animation/animation.h"
#include "modules/platformer/character2d.h"
#include "tests/modules/module_fixtures.h"

namespace platformer_test {

/// Plays animations by id with their authored durations (1 s when none is authored); time
/// moves on in physics steps at each state's speed.
class TestAnimation : public AAnimation {
public:
    class State : public AnimationState {
    public:
        float speed = 1.0f;
        float time = 0.0f;
        float duration = 1.0f;
        bool loop = false;

        float Speed() const override { return speed; }
        void SetSpeed(float value) override { speed = value; }
        float Duration() const override { return duration; }
        void SetTime(float seconds) override { time = seconds; }
        void SetRealState(engine::Any) override {}
        void SetLoop(bool value) override { loop = value; }
    };

    engine::Array<float> durations;
    /// Every animation id played, in order.
    std::vector<int32_t> played;

    engine::Array<std::string> AnimationList() const override { return {}; }
    engine::Color Color() const override { return engine::Color::White; }
    std::shared_ptr<::Animation> GetAnimation(int32_t) const override { return nullptr; }
    void QueueStop(int32_t) override {}
    void StopAnimation(int32_t track) override { _tracks.erase(track); }
    bool IsPlaying(int32_t track, int32_t animationId) const override;
    bool IsPlaying(const std::shared_ptr<AnimationState>& state) const override;
    std::shared_ptr<AnimationState> GetCurrent(int32_t track) const override;
    bool PrepareForEditor() override { return true; }
    using AAnimation::GetCurrent;
    using AAnimation::StopAnimation;
    void FixedUpdate() override;
    /// The state playing `animationId` on `track`, or null.
    std::shared_ptr<State> Playing(int32_t track, int32_t animationId) const;

    REFLECT_DERIVED(platformer_test::TestAnimation, AAnimation, durations)

protected:
    std::shared_ptr<AnimationState> SetAnimation(int32_t track, int32_t animationId, bool loop,
                                                 float crossFadeTime) override;
    std::shared_ptr<AnimationState> AddAnimation(int32_t track, int32_t animationId,
                                                 bool loop) override {
        return SetAnimation(track, animationId, loop, 0.0f);
    }

private:
    std::map<int32_t, std::shared_ptr<State>> _tracks;
};

/// A state module that accepts when told to, stays for `steps` updates (forever below 0) and
/// counts each call.
class TestState : public engine::Behaviour, public IStateModule {
public:
    bool accept = true;
    int32_t steps = -1;
    WalkMode mode = WalkMode::Normal;
    int32_t enables = 0, updates = 0, interruptions = 0, attaches = 0, detaches = 0;
    /// Also counts the detaches, outliving the module.
    int32_t* detachLog = nullptr;

    bool UpdateModule(Character2D&, CharacterInput::Button, Character2DState& state) override {
        state.walkMode = mode;
        return steps < 0 || ++updates < steps;
    }
    bool TryEnable(Character2D&, CharacterInput::Button, int32_t) override {
        ++enables;
        updates = 0;
        return accept;
    }
    void Interrupted(Character2D&) override { ++interruptions; }
    void Attached(Character2D&) override { ++attaches; }
    void Deattached() override {
        ++detaches;
        if (detachLog) ++*detachLog;
    }

    REFLECT_DERIVED(platformer_test::TestState, engine::Behaviour, accept, steps, mode)
};

/// A control module that counts its calls.
class TestControl : public AControlModule {
public:
    int32_t initializations = 0, updates = 0;

    void UpdateModule(Character2D&) override { ++updates; }
    void Initialize(Character2D&) override { ++initializations; }

    REFLECT_DERIVED(platformer_test::TestControl, AControlModule)
};

/// The template of a character of 1 x 2 (origin at its feet) that walks, jumps and climbs 2
/// high, with more `components` (each followed by a comma) before the character, more
/// `characterFields` (each followed by a comma) and `children` (a JSON array's inside).
inline std::string HeroTemplate(const std::string& name, const std::string& components = "",
                                const std::string& characterFields = "",
                                const std::string& children = "") {
    return R"({"$type": "Template", "name": ")" + name + R"(", "layer": 8, "components": [
    {"$type": "Rigidbody2D", "_gravityScale": 3, "_constraints": "FreezeRotation"},
    {"$type": "CapsuleCollider2D", "_size": [1, 2], "_offset": [0, 1],
     "_material": {"$ref": "slick"}},
    {"$type": "platformer_test::TestAnimation", "durations": [1, 1, 0.5, 0.5]},
    {"$type": "Side2DMove"},
    {"$type": "Side2DJump"},
    {"$type": "ClimbFromCorner",
     "setups": [{"climbedOffset": [0.8, 0.5], "maxHeight": 2, "duration": 0.2}]},)" +
           components + R"(
    {"$type": "Character2D", "_body": {"$object": "", "$component": "CapsuleCollider2D"},
     "_animation": {"$object": "", "$component": "platformer_test::TestAnimation"},
     "_moveModules": [{"$object": "", "$component": "Side2DMove"},
                      {"$object": "", "$component": "ClimbFromCorner"}],
     "_jumpModules": [{"$object": "", "$component": "Side2DJump"}],)" +
           characterFields + R"(
     "_health": {"_max": 100, "_current": 100}, "_poise": {"_max": 10}}
  ], "children": [)" +
           children + "]}";
}

class PlatformerTest : public ::testing::Test {
protected:
    engine::TestWorld world{0.02f, 0.02f};
    std::map<std::string, engine::Ref<engine::Object>> assets;

    PlatformerTest() {
        auto slick = engine::Object::Create<engine::PhysicsMaterial2D>();
        slick->SetFriction(0.0f);
        assets["slick"] = slick;
    }

    /// The prototype of template `json`, kept as asset `key`.
    engine::Ref<engine::GameObject> Template(const std::string& key, const std::string& json) {
        module_test::TestAssets resolver(assets);
        const auto root = engine::ObjectTemplate::Read(
            engine::JsonReader(nlohmann::json::parse(json), key), key, resolver);
        assets[key] = root->GetTransform();
        return root;
    }
    /// A copy of template `key` at `position`, as the Character2D on its root.
    engine::Ref<Character2D> Spawn(const std::string& key, const engine::Vector2& position) {
        const auto prototype = assets.at(key).As<engine::Transform>()->GetGameObject();
        const auto copy =
            engine::Instantiate(prototype, engine::Vector3(position), engine::Quaternion::Identity);
        return copy->GetComponent<Character2D>();
    }
    engine::Ref<Character2D> Hero(const engine::Vector2& position) {
        if (!assets.count("hero")) Template("hero", HeroTemplate("Hero"));
        return Spawn("hero", position);
    }
    /// A static box of `size` centred on `center`, on layer 0.
    engine::Ref<engine::BoxCollider2D> Block(const engine::Vector2& center,
                                             const engine::Vector2& size) {
        const auto block = engine::GameObject::Create("block");
        block->GetTransform()->SetPosition(engine::Vector3(center));
        block->AddComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Static);
        const auto box = block->AddComponent<engine::BoxCollider2D>();
        box->SetSize(size);
        return box;
    }
    /// A floor whose top is at y = 0 from x = `left` to `right`.
    engine::Ref<engine::BoxCollider2D> Floor(float left = -50.0f, float right = 50.0f) {
        return Block({(left + right) / 2.0f, -0.5f}, {right - left, 1.0f});
    }
};

}  // namespace platformer_test
