// Block-grid terrain painted as rectangles of cells: a tilemap component draws every decoration
// index its cells use through the level's tile visualizers, one merged mesh per index, and gives
// each rectangle a static 2D box collider on the level's physics root. The rule tile is the tile
// visualizer: it stamps its default sprite's mesh at every cell of an index.
#pragma once
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/dictionary.h"
#include "engine/core/list.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"
#include "level/components/decoration_components.h"
#include "level/runtime/base_component.h"
#include "level/runtime/piece.h"

class RuleTile;

class TilemapComponent : public ComponentDefinition<TilemapComponent> {
public:
    /// What a tilemap made: its root and one renderer per decoration index.
    class RendererList {
    public:
        explicit RendererList(engine::Ref<engine::Transform> transform)
            : _transform(std::move(transform)) {}
        const engine::Ref<engine::Transform>& Transform() const { return _transform; }
        engine::Dictionary<int32_t, engine::Ref<IPieceRenderer>>& Data() { return _data; }
        void SetData(engine::Dictionary<int32_t, engine::Ref<IPieceRenderer>> data) {
            _data = std::move(data);
        }

    private:
        engine::Ref<engine::Transform> _transform;
        engine::Dictionary<int32_t, engine::Ref<IPieceRenderer>> _data;
    };

    class Data : public BaseComponent {
    public:
        /// The painted rectangles.
        engine::Array<Piece::Atom> atoms;

        /// The grid shared by every tilemap; each tilemap fills it afresh.
        static GridInfo& TempGridInfo();

        /// Draws the cells under the level's decoration root and adds the colliders.
        void Start(const InitArgs& initData) override;
        /// A "renderer" object under `parent` with one tile object per decoration index of the
        /// cells, each drawn by the level's tile visualizer of that index; an index without a
        /// visualizer is left out and logged.
        std::shared_ptr<RendererList> CreateRenderer(const engine::Ref<Level>& level,
                                                     const engine::Ref<engine::Transform>& parent,
                                                     const engine::Vector3& offset, bool final);
        /// One box collider per atom on `root`'s object, cell (x, y) spanning x - 0.5 to
        /// x + 0.5 from `offset`; nothing without a root.
        void GenerateColliders(const engine::Ref<engine::Transform>& root,
                               const engine::Vector3& offset) const;

        LEVEL_COMPONENT(TilemapComponent, BaseComponent, atoms)
    };
};

/// Marks the collider shapes of a tile rule (flags).
class TileCollider {
public:
    enum class ColliderTypes : int32_t {
        Collider1 = 1,
        Collider2 = 2,
        Collider3 = 4,
        Collider4 = 8,
        Collider5 = 16,
        Collider6 = 32,
        Collider7 = 64,
        Collider8 = 128,
    };
    REFLECT_MEMBER_ENUM(ColliderTypes, Collider1, Collider2, Collider3, Collider4, Collider5,
                        Collider6, Collider7, Collider8)
};

/// The merged mesh of one decoration index of a grid.
class Tilemesh : public engine::Behaviour, public IPieceRenderer {
public:
    /// Half the extents of the last stamped sprite's bounds.
    engine::Vector2 spriteSize;
    /// The sprite last stamped.
    engine::Ref<engine::Sprite> sprite;

    engine::Ref<engine::Transform> Transform() const override { return GetTransform(); }
    /// Rebuilds from the cells of `decorIndex` with `rule`'s default sprite and `mat`, placed at
    /// local `offset`; the sprite's texture goes to the renderer's property block.
    void UpdateMesh(const GridInfo& gi, const engine::Ref<engine::Material>& mat,
                    int32_t decorIndex, const RuleTile& rule, const engine::Vector3& offset);
    /// Rebuilds from every cell with the sprite already stamped.
    void UpdateMesh(const GridInfo& gi, const engine::Ref<engine::Material>& mat);
    /// The sprite's quad at every cell of `index` in one mesh (the filter's mesh reused).
    engine::Ref<engine::Mesh> PrepareMeshFromGridInfo(const GridInfo& gi, int32_t index,
                                                      const RuleTile& rule);
    engine::Ref<engine::Mesh> PrepareMeshFromGridInfo(const GridInfo& gi);
    engine::Ref<engine::Mesh> GenerateMeshObj(const std::vector<engine::Vector3>& vertices,
                                              const std::vector<int32_t>& triangles,
                                              const std::vector<engine::Vector2>& uvs);
    const engine::Ref<engine::MeshFilter>& MeshFilter() const { return _mf; }
    const engine::Ref<engine::MeshRenderer>& MeshRenderer() const { return _mr; }

    /// The stored component while it exists, else one already on the object, else a new one.
    template <class T>
    engine::Ref<T> EnsureComponent(engine::Ref<T>& field) {
        if (!field) field = GetGameObject()->GetComponent<T>();
        if (!field) field = GetGameObject()->AddComponent<T>();
        return field;
    }

private:
    engine::Ref<engine::Mesh> Stamp(const GridInfo& gi, bool anyIndex, int32_t index);

    engine::Ref<engine::MeshFilter> _mf;
    engine::Ref<engine::MeshRenderer> _mr;

    REFLECT_DERIVED(Tilemesh, engine::Behaviour, spriteSize, SERIALIZED(_mf), SERIALIZED(_mr),
                    sprite)
};

/// The tile visualizer: its default sprite at every cell. The rules are authored data that the
/// run time does not read.
class RuleTile : public engine::Object, public IPieceVisualizer {
public:
    static constexpr int32_t c_Neighbor = 8;

    class Rule {
    public:
        /// Marker type of the neighbour slots, for editing tools.
        class Neighbor {};
        enum class OutputSprite : int32_t { Single = 0, Random = 1, Animation = 2 };
        enum class Transform : int32_t { Fixed = 0, Rotated = 1, MirrorX = 2, MirrorY = 3 };

        engine::Ref<engine::Sprite> sprite;
        engine::Array<int32_t> neighbors = engine::Array<int32_t>(c_Neighbor);
        engine::Array<engine::Ref<engine::Sprite>> sprites =
            engine::Array<engine::Ref<engine::Sprite>>(1);
        OutputSprite outputSprite = OutputSprite::Single;
        float m_PerlinScale = 0.0f;
        Transform m_RuleTransform = Transform::Fixed;
        Transform m_RandomTransform = Transform::Fixed;
        float m_AnimationSpeed = 0.0f;
        TileCollider::ColliderTypes m_ColliderType{};

        REFLECT_STRUCT(RuleTile::Rule, sprite, neighbors, sprites, outputSprite, m_PerlinScale,
                       m_RuleTransform, m_RandomTransform, m_AnimationSpeed, m_ColliderType)
        REFLECT_MEMBER_ENUM(OutputSprite, Single, Random, Animation)
        REFLECT_MEMBER_ENUM(Transform, Fixed, Rotated, MirrorX, MirrorY)
    };

    engine::List<Rule> rules;
    engine::Ref<engine::Material> material;
    engine::Ref<engine::Sprite> m_DefaultSprite;

    /// A "tile" object under `parent` with a Tilemesh of the cells of `decorIndex`; `final` is
    /// not used.
    engine::Ref<IPieceRenderer> Visualize(const GridInfo& gi, const engine::Vector3& offset,
                                          int32_t decorIndex, bool final,
                                          const engine::Ref<engine::Transform>& parent) override;
    /// The marker type of the neighbour slots.
    virtual const std::type_info& m_NeighborType() const { return typeid(Rule::Neighbor); }
    /// Rule tiles make no colliders of their own.
    virtual bool SupportCollider() const { return false; }
    /// The Tilemesh of `obj` rebuilds from every cell of `gi` with its sprite and material.
    virtual void UpdateVisuals(const engine::Ref<engine::Object>& obj, const GridInfo& gi);
    /// Not implemented: NotImplementedException.
    void UpdateVisuals(const engine::Ref<engine::Object>& obj, const GridInfo& gi,
                       int32_t decorIndex);
    /// Rebuilds `renderer` (a Tilemesh) as Visualize would, in place.
    void UpdateData(const engine::Ref<IPieceRenderer>& renderer, const GridInfo& gi,
                    const engine::Vector3& offset, int32_t decorIndex, bool final);

    REFLECT_DERIVED(RuleTile, engine::Object, rules, material, m_DefaultSprite)
};
