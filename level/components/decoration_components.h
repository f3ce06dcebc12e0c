// The look of a level, authored as data: a decoration set gathers the level's visual sets, tile
// visualizers and polygon visualizers under integer keys; a decoration component places a group
// of sprite nodes, each naming a visual of a visual set by key. A visual is an engine object
// (normally a sprite) that draws itself or that a registered adapter turns into a renderer;
// anything missing or undrawable shows as a magenta square. Also the grid record that tile
// components build from painted rectangles. Main thread only; the adapter registry and the
// missing-visual sprite are process-wide.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_reference.h"
#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/dictionary.h"
#include "engine/core/list.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "foundation/containers/auto_indexed_map.h"
#include "foundation/containers/element_reference.h"
#include "level/components/polygon_model.h"
#include "level/runtime/base_component.h"
#include "level/runtime/piece.h"

class VisualSet;
class DecorationSet;
class GridInfo;
class Level;

class DecorationComponent : public ComponentDefinition<DecorationComponent> {
public:
    /// A node's local placement in its group.
    struct TransformInfo {
        engine::Vector3 position;
        engine::Quaternion rotation = engine::Quaternion::Identity;
        engine::Vector3 scale = engine::Vector3::One;

        /// A new scene object named `name` at these local values.
        engine::Ref<engine::Transform> CreateTransform(const std::string& name) const;

        REFLECT_STRUCT(DecorationComponent::TransformInfo, position, rotation, scale)
    };

    /// One sprite of a group.
    struct Node {
        TransformInfo transformInfo;
        /// Key of the visual in the set.
        int32_t decorId = 0;
        /// Key of the material in the set.
        int32_t materialId = 0;
        engine::Color32 color{255, 255, 255, 255};
        bool flipX = false;
        bool flipY = false;
        bool receiveShadows = false;

        engine::Quaternion Rotation() const { return transformInfo.rotation; }
        void SetRotation(const engine::Quaternion& value) { transformInfo.rotation = value; }
        static engine::Array<Node> NewEmptyData() { return {}; }

        REFLECT_STRUCT(DecorationComponent::Node, transformInfo, decorId, materialId, color, flipX,
                       flipY, receiveShadows)
    };

    /// What a group made: its root and one renderer per node.
    class RendererList;

    struct AssetReferenceVisualSet : engine::AssetReferenceTyped<VisualSet> {
        REFLECT_STRUCT(DecorationComponent::AssetReferenceVisualSet,
                       SERIALIZED_PROTECTED(_assetKey))
    };

    class Data : public BaseComponent, public IRotationOwner, public IChild, public IResourceOwner {
    public:
        /// Label; the data's text form.
        std::string name;
        /// Own visual set; when empty, the level's decoration set gives the set `setId`.
        AssetReferenceVisualSet visualSet;
        int32_t setId = 0;
        engine::Vector3 scale = engine::Vector3::One;
        engine::Quaternion rotation = engine::Quaternion::Identity;
        engine::Array<Node> nodes = Node::NewEmptyData();

        /// Passed to every visual as the final flag.
        bool IsFinal() const { return _isFinal; }
        /// Places the group under the start node at the component's position.
        void Start(const InitArgs& initData) override;
        /// A "_decorRenderer" object under `parent` at local `offset` with the group's rotation
        /// and scale, holding one renderer per node.
        std::shared_ptr<RendererList> CreateRenderers(const engine::Ref<Level>& level,
                                                      const engine::Vector3& offset, bool final,
                                                      const engine::Ref<engine::Transform>& parent);
        /// The own visual set when it names an asset, else the level's set `setId`; none
        /// without either.
        engine::Ref<VisualSet> GetVisualSet(const engine::Ref<Level>& level) const;
        /// The set's visual `decorId`; the missing-visual stand-in without one.
        static engine::Ref<engine::Object> GetVisual(const engine::Ref<VisualSet>& set,
                                                     int32_t decorId);

        engine::Quaternion Rotation() const override { return rotation; }
        void SetRotation(const engine::Quaternion& value) override { rotation = value; }
        ElementReference Parent() const override { return _parent; }
        int32_t ResourceCount() const override { return visualSet.RuntimeKeyIsValid() ? 1 : 0; }
        engine::AssetReference& GetResource(int32_t index) override { return visualSet; }
        std::string ToString() const { return name; }

        LEVEL_COMPONENT(DecorationComponent, BaseComponent, name, SERIALIZED(_parent),
                        SERIALIZED(_isFinal), visualSet, setId, scale, rotation, nodes)

    private:
        ElementReference _parent;
        bool _isFinal = false;
    };
};

// ---- Renderers and the interfaces of visuals ---------------------------------------------------

/// What a visual made for one node.
class IDecorationRenderer {
public:
    virtual ~IDecorationRenderer() = default;
    virtual engine::Ref<engine::Transform> Transform() const = 0;
};

class DecorationComponent::RendererList {
public:
    explicit RendererList(engine::Ref<engine::Transform> transform)
        : _transform(std::move(transform)) {}
    const engine::Ref<engine::Transform>& Transform() const { return _transform; }
    std::vector<engine::Ref<IDecorationRenderer>> renderers;

private:
    engine::Ref<engine::Transform> _transform;
};

/// A visual object that draws itself.
class IVisual {
public:
    virtual ~IVisual() = default;
    virtual engine::Ref<IDecorationRenderer> Visualize(
        const DecorationComponent::Node& node, bool final,
        const engine::Ref<engine::Transform>& parent) = 0;
};

/// Turns visuals of one engine type into renderers.
class IAdapter {
public:
    virtual ~IAdapter() = default;
    virtual engine::Ref<IDecorationRenderer> Visualize(
        const engine::Ref<VisualSet>& set, const engine::Ref<engine::Object>& obj,
        const DecorationComponent::Node& node, bool final,
        const engine::Ref<engine::Transform>& parent) = 0;
};

/// What a tile visualizer made for one decoration index.
class IPieceRenderer {
public:
    virtual ~IPieceRenderer() = default;
    virtual engine::Ref<engine::Transform> Transform() const = 0;
};

/// Draws the cells of one decoration index of a grid.
class IPieceVisualizer {
public:
    virtual ~IPieceVisualizer() = default;
    virtual engine::Ref<IPieceRenderer> Visualize(const GridInfo& gi, const engine::Vector3& offset,
                                                  int32_t decorIndex, bool final,
                                                  const engine::Ref<engine::Transform>& parent) = 0;
};

// ---- Visuals and sets --------------------------------------------------------------------------

struct Visual {
    /// A sprite, or an object that implements IVisual.
    engine::Ref<engine::Object> _reference;

    /// Draws `node` under `parent`: the reference itself when it is an IVisual, else the
    /// adapter registered for its exact type, else the missing-visual stand-in.
    engine::Ref<IDecorationRenderer> Visualize(const engine::Ref<VisualSet>& set,
                                               const DecorationComponent::Node& node, bool final,
                                               const engine::Ref<engine::Transform>& parent) const;
    /// The magenta 64 x 64 sprite " --  Error -- Missing", made on first use (again when
    /// destroyed).
    static const engine::Ref<engine::Object>& NullVisual();
    /// A sprite over a new `size` x `size` magenta texture, pivot (0, 0).
    static engine::Ref<engine::Sprite> CreateNullSprite(int32_t size);
    /// The reference's name, or "null".
    std::string ToString() const;

    REFLECT_STRUCT(Visual, _reference)
};

class VisualSet : public engine::Object {
public:
    class VisualMap : public AutoIndexedMap<Visual> {
    public:
        REFLECT_DERIVED(VisualSet::VisualMap, AutoIndexedMap<Visual>)
    };
    class MaterialMap : public AutoIndexedMap<engine::Ref<engine::Material>> {
    public:
        REFLECT_DERIVED(VisualSet::MaterialMap, AutoIndexedMap<engine::Ref<engine::Material>>)
    };

    /// The adapters by the exact engine type of the visuals they draw.
    class AutoAdapter {
    public:
        /// The adapter registered for exactly `type`; none otherwise.
        std::shared_ptr<IAdapter> GetAdapter(const engine::Type& type) const;
        /// Adds the pair; a type registered twice is an ArgumentException.
        void RegisterAdapter(const engine::Type& type, std::shared_ptr<IAdapter> adapter);

    private:
        engine::Dictionary<const engine::Type*, std::shared_ptr<IAdapter>> _adapters;
    };

    std::shared_ptr<VisualMap> visuals;
    std::shared_ptr<MaterialMap> materials;

    /// The material under `index`; none when the map is missing or lacks the key.
    engine::Ref<engine::Material> GetMaterial(int32_t index) const;
    /// The registry; none until EnsureAdapter ran.
    static AutoAdapter* Adapters() { return s_adapters.get(); }
    /// Makes the registry with the sprite adapter when there is none.
    static void EnsureAdapter();
    /// Forgets the registry (as at start-up).
    static void ResetAdapters() { s_adapters.reset(); }
    /// A loaded set makes sure the registry exists.
    void OnAfterDeserialize() { EnsureAdapter(); }

private:
    static inline std::unique_ptr<AutoAdapter> s_adapters;

    REFLECT_DERIVED(VisualSet, engine::Object, visuals, materials)
};

class DecorationSet : public engine::Object {
public:
    struct PieceVisualizerReference {
        engine::Ref<engine::Object> _reference;
        /// The object as a tile visualizer; none when it is not one.
        engine::Ref<IPieceVisualizer> Visualizer() const {
            return _reference.As<IPieceVisualizer>();
        }
        std::string ToString() const { return _reference ? _reference->ToString() : "null"; }
        REFLECT_STRUCT(DecorationSet::PieceVisualizerReference, _reference)
    };
    struct PolygonVisualizerReference {
        engine::Ref<engine::Object> _reference;
        engine::Ref<IPolygonVisualizer> Visualizer() const {
            return _reference.As<IPolygonVisualizer>();
        }
        std::string ToString() const { return _reference ? _reference->ToString() : "null"; }
        REFLECT_STRUCT(DecorationSet::PolygonVisualizerReference, _reference)
    };
    class PieceVisualizerRefMap : public AutoIndexedMap<PieceVisualizerReference> {
    public:
        REFLECT_DERIVED(DecorationSet::PieceVisualizerRefMap,
                        AutoIndexedMap<DecorationSet::PieceVisualizerReference>)
    };
    class PolygonVisualizerRefMap : public AutoIndexedMap<PolygonVisualizerReference> {
    public:
        REFLECT_DERIVED(DecorationSet::PolygonVisualizerRefMap,
                        AutoIndexedMap<DecorationSet::PolygonVisualizerReference>)
    };
    class VisualSetMap : public AutoIndexedMap<engine::Ref<VisualSet>> {
    public:
        REFLECT_DERIVED(DecorationSet::VisualSetMap, AutoIndexedMap<engine::Ref<VisualSet>>)
    };
    using MaterialMap = VisualSet::MaterialMap;

    engine::Ref<VisualSet> GetVisualSet(int32_t setId) const;
    engine::Ref<IPieceVisualizer> GetPieceVisualizer(int32_t index) const;
    engine::Ref<IPolygonVisualizer> GetPolygonVisualizer(int32_t index) const;

    /// The maps, for authoring tools and tests.
    std::shared_ptr<PieceVisualizerRefMap> _tileSets;
    std::shared_ptr<PolygonVisualizerRefMap> _polygonVisualizers;
    std::shared_ptr<VisualSetMap> _visualSets;

    REFLECT_DERIVED(DecorationSet, engine::Object, _tileSets, _polygonVisualizers, _visualSets)
};

/// The sprite renderer behind a node.
class SpriteRendererAdapter : public engine::Behaviour, public IDecorationRenderer {
public:
    engine::Ref<engine::SpriteRenderer> spriteRenderer;

    engine::Ref<engine::Transform> Transform() const override { return GetTransform(); }

    REFLECT_DERIVED(SpriteRendererAdapter, engine::Behaviour, spriteRenderer)
};

/// Draws sprites: one sprite renderer per node.
class SpriteAdapter : public engine::Object, public IAdapter {
public:
    /// A node object named after the sprite under `parent` (its local placement kept) with a
    /// sprite renderer set from the node; `final` is not used.
    engine::Ref<IDecorationRenderer> Visualize(
        const engine::Ref<VisualSet>& set, const engine::Ref<engine::Object>& obj,
        const DecorationComponent::Node& node, bool final,
        const engine::Ref<engine::Transform>& parent) override;
    /// Sets a sprite renderer's values again in place; any other renderer is destroyed at once
    /// and replaced by a fresh one.
    void UpdateVisualization(const engine::Ref<VisualSet>& set,
                             engine::Ref<IDecorationRenderer>& renderer,
                             const engine::Ref<engine::Object>& obj,
                             const DecorationComponent::Node& node,
                             const engine::Ref<engine::Transform>& parent);

    REFLECT_DERIVED(SpriteAdapter, engine::Object)
};

/// The cells of a grid painted by a piece's rectangles.
class GridInfo {
public:
    struct Int2 {
        int32_t x = 0;
        int32_t y = 0;

        /// x + (y << 16).
        size_t Hash() const;
        friend bool operator==(const Int2& a, const Int2& b) { return a.x == b.x && a.y == b.y; }
        /// By y, then by x: below 0, 0 or above 0.
        int32_t CompareTo(const Int2& other) const;
    };
    struct Int2Hash {
        size_t operator()(const Int2& v) const { return v.Hash(); }
    };
    struct RuntimeAtom {
        int32_t decorID = 0;
    };
    using CellMap = engine::Dictionary<Int2, RuntimeAtom, Int2Hash>;

    const CellMap& Data() const { return _data; }
    /// Paints every cell of each atom's rectangle with its decoration index, later atoms over
    /// earlier ones; none or an empty array adds nothing.
    void Init(const engine::Array<Piece::Atom>& atoms);
    /// Forgets every cell and index.
    void Clear();
    /// Every decoration index some cell uses, ascending.
    std::vector<int32_t> GetExistingIndexes() const;

private:
    CellMap _data;
    std::vector<bool> _existingIndexes;
};
