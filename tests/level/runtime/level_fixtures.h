// Component types and helpers shared by the level runtime tests.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "level/runtime/base_component.h"
#include "level/runtime/component_definitions.h"
#include "level/runtime/component_extension_group.h"
#include "level/runtime/level.h"
#include "level/runtime/level_player.h"

namespace fixtures {

/// What a probe saw when it started.
struct StartRecord {
    std::string label;
    int32_t id = 0;
    int32_t componentId = 0;
    engine::Vector3 position;
    engine::Ref<engine::Transform> parentTr;
};

/// Every start and input of the probes, in order.
struct ProbeLog {
    std::vector<StartRecord> starts;
    std::vector<std::string> inputs;  // "label:index"
    std::vector<std::string> ends;
    std::vector<std::string> loads;
};
inline ProbeLog& Log() {
    static ProbeLog log;
    return log;
}

/// Records its start and its inputs; answers `answer` on input 1, itself otherwise.
class Probe : public ComponentDefinition<Probe> {
public:
    class Data : public BaseComponent {
    public:
        std::string label;
        int32_t answer = 0;
        bool failOnStart = false;

        void Start(const InitArgs& initData) override {
            Log().starts.push_back(
                {label, initData.id, initData.componentId, position, initData.parentTr});
            components = initData.components;
            if (failOnStart) throw engine::InvalidOperationException("probe failed: " + label);
        }
        void Load(const LevelPlayer::LoadArgs& loadArgs) override {
            Log().loads.push_back(label);
            if (loadArgs.levelPlayer != loadArgs.levelPlayer->GetComponent<LevelPlayer>())
                throw engine::InvalidOperationException("load arguments without the player");
        }
        void End() override { Log().ends.push_back(label); }
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override {
            Log().inputs.push_back(label + ":" + std::to_string(index));
            if (index == 1) return answer;
            return BaseComponent::HandleInput(sender, index, input);
        }
        std::shared_ptr<LogicConnections> Connections() const override { return _connections; }
        void SetConnections(std::shared_ptr<LogicConnections> connections) override {
            _connections = std::move(connections);
        }
        /// Fires output `output` with this component as sender.
        engine::Any Fire(int32_t output, const engine::Any& value = {}) {
            return _connections->InvokeSimple(this, output, value, *components);
        }

        std::shared_ptr<ComponentDictionary> components;

        LEVEL_COMPONENT(Probe, BaseComponent, label, answer, failOnStart, SERIALIZED(_connections))

    private:
        std::shared_ptr<LogicConnections> _connections = std::make_shared<LogicConnections>();
    };
};

/// A probe that can stand under a parent and host children: it makes a scene object under its
/// start node at its position.
class Node : public ComponentDefinition<Node> {
public:
    class Data : public Probe::Data, public IChild, public IParent, public IRotationOwner {
    public:
        ElementReference _parent;
        engine::Quaternion rotation = engine::Quaternion::Identity;

        void Start(const InitArgs& initData) override {
            Probe::Data::Start(initData);
            _object = engine::GameObject::Create(label)->GetTransform();
            _object->SetParent(initData.parentTr, false);
            _object->SetLocalPosition(position);
            _object->SetLocalRotation(rotation);
        }
        ElementReference Parent() const override { return _parent; }
        engine::Ref<engine::Transform> Transform() const override { return _object; }
        engine::Quaternion Rotation() const override { return rotation; }
        void SetRotation(const engine::Quaternion& value) override { rotation = value; }

        LEVEL_COMPONENT(Node, Probe::Data, _parent, rotation)

    private:
        engine::Ref<engine::Transform> _object;
    };
};

/// A probe that can stand under a parent but hosts nothing.
class Leaf : public ComponentDefinition<Leaf> {
public:
    class Data : public Probe::Data, public IChild, public ISaveable {
    public:
        ElementReference _parent;
        ElementReference Parent() const override { return _parent; }

        LEVEL_COMPONENT(Leaf, Probe::Data, _parent)
    };
};

/// A behaviour of templates that keeps the start arguments its spawner hands on.
class ExtensionProbe : public engine::Behaviour, public IComponentExtension {
public:
    std::string note;
    BaseComponent::InitArgs received;
    int32_t starts = 0;

    void Start(const BaseComponent::InitArgs& initData) override {
        received = initData;
        ++starts;
    }
    using engine::Behaviour::Start;

    REFLECT_DERIVED(ExtensionProbe, engine::Behaviour, note)
};

/// A template behaviour that editors do not show.
class HiddenProbe : public engine::Behaviour, public HiddenOnEditorAttribute {
public:
    REFLECT_DERIVED(HiddenProbe, engine::Behaviour)
};

/// A component whose asset loads with the level.
class Loader : public ComponentDefinition<Loader> {
public:
    class Data : public Probe::Data, public IResourceOwner {
    public:
        engine::AssetReference resource;

        int32_t ResourceCount() const override { return 1; }
        engine::AssetReference& GetResource(int32_t index) override { return resource; }

        LEVEL_COMPONENT(Loader, Probe::Data, resource)
    };
};

/// A second definition of the probe's data class.
class ProbeAlias : public ComponentDefinition<ProbeAlias, Probe::Data> {
public:
    COMPONENT_DEFINITION(ProbeAlias)
};

/// A stored record type that is not a component, and a definition that names it.
class Settings {
public:
    int32_t value = 0;
    REFLECT(Settings, value)
};
class SettingsDefinition : public ComponentDefinition<> {
public:
    const engine::Type& DataType() const override { return engine::TypeOf<Settings>(); }
};

inline std::shared_ptr<Probe::Data> MakeProbe(std::string label, engine::Vector3 position = {}) {
    auto probe = std::make_shared<Probe::Data>();
    probe->label = std::move(label);
    probe->position = position;
    return probe;
}

/// Builds the component map of a piece from component objects, each stored as its record.
class PieceBuilder {
public:
    template <class D>
    PieceBuilder& Add(int32_t key, const std::shared_ptr<typename D::Data>& component) {
        _map->SetElementAt(
            key, LevelComponentData::Write(ComponentDefinitions::Get<D>(), component->Boxed()));
        return *this;
    }
    PieceBuilder& Link(int32_t output, int32_t input, int32_t target) {
        if (!_connections) _connections = std::make_shared<LogicConnections>();
        _connections->AddConnection({input, output, target});
        return *this;
    }
    template <class P = Level>
    engine::Ref<P> Build(const std::string& name = "test level") const {
        engine::Ref<P> piece = engine::Object::Create<P>();
        piece->SetName(name);
        piece->SetComponents(std::make_shared<Piece::LevelComponentMap>(*_map));
        piece->SetConnections(_connections);
        return piece;
    }

private:
    std::shared_ptr<Piece::LevelComponentMap> _map = std::make_shared<Piece::LevelComponentMap>();
    std::shared_ptr<LogicConnections> _connections;
};

/// A clean engine with the test content folder, a clean probe log, and level players on
/// fresh scene objects.
class LevelTest {
public:
    LevelTest() {
        Log() = {};
        engine::AssetDatabase::SetContentRoot(LEVEL_FIXTURES);
    }

    engine::Ref<LevelPlayer> NewPlayer(engine::Vector3 at = {}) {
        engine::Ref<engine::GameObject> object = engine::GameObject::Create("player");
        object->GetTransform()->SetPosition(at);
        return object->AddComponent<LevelPlayer>();
    }
    /// Loads `level` on `player` and runs the frame in which it starts.
    void Play(const engine::Ref<LevelPlayer>& player, const engine::Ref<Level>& level) {
        ASSERT_TRUE(player->LoadLevel(level, nullptr, true, nullptr));
        world.Step();
    }
    static std::vector<std::string> StartedLabels() {
        std::vector<std::string> labels;
        for (const auto& start : Log().starts) labels.push_back(start.label);
        return labels;
    }

    engine::TestWorld world;
};

}  // namespace fixtures
