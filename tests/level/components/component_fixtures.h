// Levels authored as JSON inside the component tests, and a component that records what links
// hand it.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "tests/level/runtime/level_fixtures.h"

namespace fixtures {

/// Records every input with its value and the frame it came in; answers `answer`.
class Recorder : public ComponentDefinition<Recorder> {
public:
    class Data : public BaseComponent {
    public:
        struct Call {
            int32_t index = 0;
            engine::Any value;
            int32_t frame = 0;
        };
        std::vector<Call> calls;
        engine::Any answer;

        void Start(const InitArgs& initData) override {}
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override {
            calls.push_back({index, input, engine::Time::FrameCount()});
            return answer;
        }
        /// The input numbers received, in order.
        std::vector<int32_t> Indices() const {
            std::vector<int32_t> indices;
            for (const Call& call : calls) indices.push_back(call.index);
            return indices;
        }
        /// The float values received, in order.
        std::vector<float> Floats() const {
            std::vector<float> values;
            for (const Call& call : calls) values.push_back(call.value.Get<float>());
            return values;
        }

        LEVEL_COMPONENT(Recorder, BaseComponent)
    };
};

/// Plays levels whose component map is given as JSON; `assets` answers their {"$ref"}s.
class AuthoredLevelTest : public LevelTest {
public:
    std::map<std::string, engine::Ref<engine::Object>> assets;
    engine::Ref<LevelPlayer> player;

    /// The level whose "components" object is `components`, read as a level file is.
    engine::Ref<Level> ReadLevel(const std::string& components);
    /// Reads `components` (the "components" object of a level) and plays the level on a new
    /// player; runs the frame in which it starts.
    void PlayComponents(const std::string& components);
    /// The started component under `key`, as a T.
    template <class T>
    std::shared_ptr<T> Get(int32_t key) const {
        auto component = std::dynamic_pointer_cast<T>(player->RootComponents->At(key));
        EXPECT_TRUE(component) << "component " << key;
        return component;
    }
    Recorder::Data& RecorderAt(int32_t key) const { return *Get<Recorder::Data>(key); }
    /// Hands `value` to input `index` of the component under `key`; answers its answer.
    engine::Any Send(int32_t key, int32_t index, const engine::Any& value = {}) const {
        return Get<BaseComponent>(key)->HandleInput(nullptr, index, value);
    }
};

}  // namespace fixtures
