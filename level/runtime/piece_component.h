// A component that embeds another piece: its components load with the level and start with
// the embedding component's place and rotation. Input n of the embedding component fires the
// links of output n of the embedded piece's own table; an inner link to key
// PieceComponent::kListenerKey fires the embedding component's own output.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/math/quaternion.h"
#include "level/runtime/base_component.h"
#include "level/runtime/piece.h"

class PieceComponent : public ComponentDefinition<PieceComponent> {
public:
    /// The key under which the embedded components reach the embedding component's outputs.
    static constexpr int32_t kListenerKey = 400000000;

    /// The bridge from inner links to the embedding component's outputs.
    class InputListener : public BaseComponent {
    public:
        /// The outer piece's components.
        std::shared_ptr<ComponentDictionary> Components;
        /// The embedding component's own outputs.
        std::shared_ptr<LogicConnections> _con;

        std::shared_ptr<LogicConnections> Connections() const override { return _con; }
        void SetConnections(std::shared_ptr<LogicConnections> connections) override {
            _con = std::move(connections);
        }
        void Start(const InitArgs& initData) override {}
        /// Fires output `index` of the embedding component into the outer piece; none without
        /// outputs.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
    };

    class Data : public BaseComponent, public IRotationOwner {
    public:
        engine::Ref<Piece> piece;
        engine::Quaternion rotation = engine::Quaternion::Identity;

        void Load(const LevelPlayer::LoadArgs& loadArgs) override;
        void Start(const InitArgs& initData) override;
        /// Fires the links of output `index` of the embedded piece's table into its components;
        /// answers the last link's answer.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        std::shared_ptr<LogicConnections> Connections() const override { return _connections; }
        void SetConnections(std::shared_ptr<LogicConnections> connections) override {
            _connections = std::move(connections);
        }
        engine::Quaternion Rotation() const override { return rotation; }
        void SetRotation(const engine::Quaternion& value) override { rotation = value; }

        /// The embedded components, made at load.
        const std::shared_ptr<ComponentDictionary>& InnerComponents() const { return _components; }

        LEVEL_COMPONENT(PieceComponent, BaseComponent, piece, SERIALIZED(_connections), rotation,
                        PRIVATE(_components), PRIVATE(_listener))

    private:
        std::shared_ptr<ComponentDictionary> _components;
        std::shared_ptr<LogicConnections> _connections;
        std::shared_ptr<InputListener> _listener;
    };
};
