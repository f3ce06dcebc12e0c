// A level piece: an asset that holds no scene objects, only a map of stored component records,
// and the input table by which an embedding component reaches into it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "foundation/containers/auto_indexed_map.h"
#include "level/runtime/level_component_data.h"
#include "level/runtime/logic_connections.h"

class Piece : public engine::Object {
public:
    /// Key -> component record; the key is the component's identity inside the piece.
    class LevelComponentMap : public AutoIndexedMap<std::shared_ptr<LevelComponentData>> {
    public:
        /// Stores `record` under `key` (0 or more), adding free slots below it as needed; the
        /// next key handed out stays the lowest free one.
        void SetElementAt(int32_t key, std::shared_ptr<LevelComponentData> record);
        /// Whether the stored slots and their flags agree (damaged data may not).
        bool IsConsistent() const {
            return !_elements.IsNull() && !_existences.IsNull() &&
                   _elements.Count() == _existences.Count();
        }
        REFLECT_DERIVED(Piece::LevelComponentMap,
                        AutoIndexedMap<std::shared_ptr<LevelComponentData>>)
    };

    /// A rectangle of grid cells.
    struct RectInt {
        int32_t m_XMin = 0;
        int32_t m_YMin = 0;
        int32_t m_Width = 0;
        int32_t m_Height = 0;

        int32_t x() const { return m_XMin; }
        int32_t y() const { return m_YMin; }
        engine::Vector2 size() const {
            return {static_cast<float>(m_Width), static_cast<float>(m_Height)};
        }
        engine::Vector2 center() const {
            return {static_cast<float>(m_XMin) + static_cast<float>(m_Width) * 0.5f,
                    static_cast<float>(m_YMin) + static_cast<float>(m_Height) * 0.5f};
        }
        int32_t xMin() const { return std::min(m_XMin, m_XMin + m_Width); }
        int32_t xMax() const { return std::max(m_XMin, m_XMin + m_Width); }
        int32_t yMin() const { return std::min(m_YMin, m_YMin + m_Height); }
        int32_t yMax() const { return std::max(m_YMin, m_YMin + m_Height); }

        REFLECT_STRUCT(Piece::RectInt, m_XMin, m_YMin, m_Width, m_Height)
    };

    /// One rectangle of grid cells painted with one decoration index.
    struct Atom {
        RectInt rectangle;
        int32_t decorationID = 0;

        REFLECT_STRUCT(Piece::Atom, rectangle, decorationID)
    };

    /// The kinds of value that travel through links.
    enum class SlotType : int32_t {
        Void = 0,
        Transform = 1,
        RigidBody2D = 2,
        RigidBody3D = 9,
        Float = 3,
        Collider = 4,
        String = 5,
        Vector3 = 6,
        Bool = 7,
        Color = 8,
    };
    REFLECT_MEMBER_ENUM(SlotType, Void, Transform, RigidBody2D, RigidBody3D, Float, Collider,
                        String, Vector3, Bool, Color)

    /// One input or output slot, as editing tools show it.
    class SlotInfo {
    public:
        std::string name;
        SlotType type = SlotType::Void;
        SlotType returnType = SlotType::Void;
        int32_t outputSlot = 0;

        /// name, a tab, the type's name, " | ", the return type's name.
        std::string ToString() const;

        REFLECT(Piece::SlotInfo, name, type, returnType, outputSlot)
    };

    /// The component map; an empty one is made first when the piece has none.
    const std::shared_ptr<LevelComponentMap>& Components();
    /// The component map as stored (may be none).
    const std::shared_ptr<LevelComponentMap>& StoredComponents() const { return _components; }
    void SetComponents(std::shared_ptr<LevelComponentMap> components) {
        _components = std::move(components);
    }
    /// The input table used when the piece is embedded; may be none.
    const std::shared_ptr<LogicConnections>& Connections() const { return _connections; }
    void SetConnections(std::shared_ptr<LogicConnections> connections) {
        _connections = std::move(connections);
    }
    /// Always the all-zero rectangle.
    RectInt SelfRect() const { return {}; }
    /// Always the all-zero rectangle.
    RectInt Rect() const { return {}; }

private:
    std::shared_ptr<LevelComponentMap> _components;
    std::shared_ptr<LogicConnections> _connections;

    REFLECT_DERIVED(Piece, engine::Object, SERIALIZED(_components), SERIALIZED(_connections))
};
