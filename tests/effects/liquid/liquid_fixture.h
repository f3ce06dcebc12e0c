// A liquid started directly under a level player's object, with its dispatches recorded.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/liquid/liquid_simulation_component.h"
#include "engine/compute/compute_workers.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/core/test_world.h"
#include "level/runtime/level_player.h"

namespace liquid_fixtures {

using Liquid = LiquidSimulationComponent::Data;
using Particle = LiquidSimulationComponent::Particle;
using KeyValuePair = LiquidSimulationComponent::KeyValuePair;
using Line = LiquidSimulationComponent::Line;

/// The elements of a buffer, read back.
template <class T>
std::vector<T> Read(const engine::ComputeBuffer& buffer) {
    std::vector<T> out(static_cast<size_t>(buffer.Count()));
    buffer.GetData(std::span<T>(out));
    return out;
}

/// Names of the kernels dispatched, in order.
inline std::vector<std::string> Kernels(const std::vector<engine::ComputeDispatch>& dispatches) {
    std::vector<std::string> names;
    for (const auto& dispatch : dispatches) names.push_back(dispatch.kernel);
    return names;
}

class LiquidTest : public ::testing::Test {
protected:
    LiquidTest() {
        engine::Random::InitState(11);
        shader = engine::Object::Create<engine::ComputeShader>();
        shader->program = "LiquidSimulation";
        material = engine::Object::Create<engine::Material>();
        player = engine::GameObject::Create("level")->AddComponent<LevelPlayer>();
    }
    ~LiquidTest() override {
        engine::ComputeWorkers::SetThreadCount(engine::ComputeWorkers::HardwareThreads());
        engine::Screen::Reset();
    }

    /// A liquid of the default settings with the test's shader and material.
    std::shared_ptr<Liquid> NewLiquid() const {
        auto liquid = std::make_shared<Liquid>();
        liquid->shaderControl.shader = shader;
        liquid->Renderer().material = material;
        return liquid;
    }
    /// Starts `liquid` under the player's object; its dispatches are recorded from then on.
    void Start(const std::shared_ptr<Liquid>& liquid) const {
        BaseComponent::InitArgs args;
        args.components = std::make_shared<ComponentDictionary>();
        args.parentTr = player->GetTransform();
        args.player = player;
        liquid->Start(args);
        liquid->shaderControl.Shader()->SetRecording(true);
    }
    static const std::vector<engine::ComputeDispatch>& Dispatches(const Liquid& liquid) {
        return liquid.shaderControl.Shader()->Dispatches();
    }
    static std::vector<Particle> Particles(const Liquid& liquid) {
        return Read<Particle>(*liquid.shaderControl.particleManager.Particles().buffer);
    }

    engine::TestWorld world{1.0f / 60.0f};
    engine::Ref<engine::ComputeShader> shader;
    engine::Ref<engine::Material> material;
    engine::Ref<LevelPlayer> player;
};

}  // namespace liquid_fixtures
