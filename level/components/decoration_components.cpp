#include "level/components/decoration_components.h"

#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/render/texture2d.h"
#include "level/runtime/level.h"

REFLECT_DEFINE(DecorationComponent::TransformInfo)
REFLECT_DEFINE(DecorationComponent::Node)
REFLECT_DEFINE(DecorationComponent::AssetReferenceVisualSet)
LEVEL_COMPONENT_DEFINE(DecorationComponent)
REFLECT_DEFINE(Visual)
REFLECT_DEFINE(VisualSet::VisualMap)
REFLECT_DEFINE(VisualSet::MaterialMap)
REFLECT_DEFINE(VisualSet)
REFLECT_DEFINE(DecorationSet::PieceVisualizerReference)
REFLECT_DEFINE(DecorationSet::PolygonVisualizerReference)
REFLECT_DEFINE(DecorationSet::PieceVisualizerRefMap)
REFLECT_DEFINE(DecorationSet::PolygonVisualizerRefMap)
REFLECT_DEFINE(DecorationSet::VisualSetMap)
REFLECT_DEFINE(DecorationSet)
REFLECT_DEFINE(SpriteRendererAdapter)
REFLECT_DEFINE(SpriteAdapter)

namespace {

// The element under `key` of a map that may be missing; T's default when absent.
template <class T, class Map>
T DecorationMapEntry(const std::shared_ptr<Map>& map, int32_t key) {
    T element{};
    if (map) (void)map->TryGetElement(key, element);
    return element;
}

// Shared by creating and updating, so both give a renderer the same state. Without a set the
// renderer keeps the material it has; with a set that lacks the id, the empty answer of
// GetMaterial is assigned.
void DecorationApplyNode(const engine::Ref<engine::SpriteRenderer>& renderer,
                         const engine::Ref<VisualSet>& set, const engine::Ref<engine::Object>& obj,
                         const DecorationComponent::Node& node) {
    renderer->SetSprite(obj.As<engine::Sprite>());
    if (set) renderer->SetSharedMaterial(set->GetMaterial(node.materialId));
    renderer->SetColor(engine::Color(node.color));
    renderer->SetFlipX(node.flipX);
    renderer->SetFlipY(node.flipY);
    renderer->SetReceiveShadows(node.receiveShadows);
}

}  // namespace

// ---- DecorationComponent -----------------------------------------------------------------------

engine::Ref<engine::Transform> DecorationComponent::TransformInfo::CreateTransform(
    const std::string& name) const {
    const engine::Ref<engine::Transform> transform =
        engine::GameObject::Create(name)->GetTransform();
    // The object has no parent yet. The caller must attach it without keeping its world placement,
    // or these local values would be recomputed.
    transform->SetLocalPosition(position);
    transform->SetLocalRotation(rotation);
    transform->SetLocalScale(scale);
    return transform;
}

// Without a player there is no level to ask, so only the component's own visual set can supply
// art.
void DecorationComponent::Data::Start(const InitArgs& initData) {
    (void)CreateRenderers(initData.player ? initData.player->level : engine::Ref<Level>(), position,
                          false, initData.parentTr);
}

std::shared_ptr<DecorationComponent::RendererList> DecorationComponent::Data::CreateRenderers(
    const engine::Ref<Level>& level, const engine::Vector3& offset, bool final,
    const engine::Ref<engine::Transform>& parent) {
    const engine::Ref<engine::Transform> root =
        engine::GameObject::Create("_decorRenderer")->GetTransform();
    auto list = std::make_shared<RendererList>(root);
    root->SetParent(parent, false);
    root->SetLocalPosition(offset);
    root->SetLocalRotation(rotation);
    root->SetLocalScale(scale);
    const engine::Ref<VisualSet> set = GetVisualSet(level);
    for (const Node& node : nodes) {
        const Visual visual{GetVisual(set, node.decorId)};
        // One entry is added per node, even an empty one for a visual that could not be drawn, so
        // the entries follow the order of the nodes.
        list->renderers.push_back(visual.Visualize(set, node, _isFinal, root));
    }
    return list;
}

engine::Ref<VisualSet> DecorationComponent::Data::GetVisualSet(
    const engine::Ref<Level>& level) const {
    // A valid key of the component's own settles the choice: if its asset answers none, the
    // level's set is not tried.
    if (visualSet.RuntimeKeyIsValid()) return visualSet.LoadedAsset();
    if (!level) return {};
    const engine::Ref<DecorationSet> decorations = level->decorationSet.LoadedAsset();
    return decorations ? decorations->GetVisualSet(setId) : engine::Ref<VisualSet>();
}

engine::Ref<engine::Object> DecorationComponent::Data::GetVisual(const engine::Ref<VisualSet>& set,
                                                                 int32_t decorId) {
    if (!set || !set->visuals || !set->visuals->ContainsKey(decorId)) return Visual::NullVisual();
    return set->visuals->Get(decorId)._reference;
}

// ---- Visual ------------------------------------------------------------------------------------

engine::Ref<IDecorationRenderer> Visual::Visualize(
    const engine::Ref<VisualSet>& set, const DecorationComponent::Node& node, bool final,
    const engine::Ref<engine::Transform>& parent) const {
    // An asset that can draw itself takes precedence over an adapter.
    if (const engine::Ref<IVisual> own = _reference.As<IVisual>())
        return own->Visualize(node, final, parent);
    if (_reference) {
        // A visual drawn before any set was loaded still finds the registry.
        VisualSet::EnsureAdapter();
        // Dereferencing gives typeid the object's dynamic class, not the static Object. The
        // registry matches exactly that class, so an adapter for a base class is not found for a
        // derived one.
        const engine::Object& object = *_reference.Get();
        const engine::Type* type = engine::Type::FindClass(typeid(object));
        if (const std::shared_ptr<IAdapter> adapter =
                type ? VisualSet::Adapters()->GetAdapter(*type) : nullptr)
            return adapter->Visualize(set, _reference, node, final, parent);
    }
    const engine::Ref<engine::Object>& stand_in = NullVisual();
    if (_reference == stand_in) return {};  // the stand-in itself cannot be drawn
    return Visual{stand_in}.Visualize(set, node, false, parent);
}

// Answers the same shared sprite to all callers, which lets Visualize recognise it by comparing
// references.
const engine::Ref<engine::Object>& Visual::NullVisual() {
    static engine::Ref<engine::Object> visual;
    if (!visual) visual = CreateNullSprite(64);
    return visual;
}

engine::Ref<engine::Sprite> Visual::CreateNullSprite(int32_t size) {
    const auto texture = engine::Object::Create<engine::Texture2D>(size, size);
    // Each side is widened before multiplying, so the product is not computed in 32 bits; a size
    // of 64 gives 4096 pixels.
    const std::vector<engine::Color32> magenta(
        static_cast<size_t>(size) * static_cast<size_t>(size), engine::Color32(255, 0, 255, 255));
    texture->SetPixels32(magenta);
    // SetPixels32 changes only the texture's copy in main memory; Apply uploads it for rendering.
    texture->Apply();
    const engine::Ref<engine::Sprite> sprite = engine::Sprite::Create(
        engine::Rect(0, 0, static_cast<float>(size), static_cast<float>(size)), {0, 0}, 100.0f,
        texture);
    sprite->SetName(" --  Error -- Missing");
    return sprite;
}

std::string Visual::ToString() const { return _reference ? _reference->Name() : "null"; }

// ---- VisualSet and DecorationSet ---------------------------------------------------------------

std::shared_ptr<IAdapter> VisualSet::AutoAdapter::GetAdapter(const engine::Type& type) const {
    std::shared_ptr<IAdapter> adapter;
    (void)_adapters.TryGetValue(&type, adapter);
    return adapter;
}

void VisualSet::AutoAdapter::RegisterAdapter(const engine::Type& type,
                                             std::shared_ptr<IAdapter> adapter) {
    // The key is the address of the type object, so that object must outlive the registry, and a
    // lookup must pass the same one.
    _adapters.Add(&type, std::move(adapter));
}

engine::Ref<engine::Material> VisualSet::GetMaterial(int32_t index) const {
    return DecorationMapEntry<engine::Ref<engine::Material>>(materials, index);
}

void VisualSet::EnsureAdapter() {
    // An existing registry is left alone, so adapters added to it later survive further calls.
    if (s_adapters) return;
    s_adapters = std::make_unique<AutoAdapter>();
    // The adapter is an asset of its own kind, kept alive by the registry.
    s_adapters->RegisterAdapter(engine::TypeOf<engine::Sprite>(),
                                std::make_shared<SpriteAdapter>());
}

engine::Ref<VisualSet> DecorationSet::GetVisualSet(int32_t setId) const {
    return DecorationMapEntry<engine::Ref<VisualSet>>(_visualSets, setId);
}

engine::Ref<IPieceVisualizer> DecorationSet::GetPieceVisualizer(int32_t index) const {
    // A missing map or index yields a default reference by value, so Visualizer can be called on
    // it without a null check.
    return DecorationMapEntry<PieceVisualizerReference>(_tileSets, index).Visualizer();
}

engine::Ref<IPolygonVisualizer> DecorationSet::GetPolygonVisualizer(int32_t index) const {
    return DecorationMapEntry<PolygonVisualizerReference>(_polygonVisualizers, index).Visualizer();
}

// ---- SpriteAdapter -----------------------------------------------------------------------------

engine::Ref<IDecorationRenderer> SpriteAdapter::Visualize(
    const engine::Ref<VisualSet>& set, const engine::Ref<engine::Object>& obj,
    const DecorationComponent::Node& node, bool final,
    const engine::Ref<engine::Transform>& parent) {
    const engine::Ref<engine::Transform> transform =
        node.transformInfo.CreateTransform(obj ? obj->Name() : "null");
    // False keeps the node's local placement, now relative to the parent.
    transform->SetParent(parent, false);
    const engine::Ref<engine::GameObject> object = transform->GetGameObject();
    const auto renderer = object->AddComponent<engine::SpriteRenderer>();
    const auto adapter = object->AddComponent<SpriteRendererAdapter>();
    // UpdateVisualization finds the sprite renderer again through this field.
    adapter->spriteRenderer = renderer;
    DecorationApplyNode(renderer, set, obj, node);
    return adapter;
}

void SpriteAdapter::UpdateVisualization(const engine::Ref<VisualSet>& set,
                                        engine::Ref<IDecorationRenderer>& renderer,
                                        const engine::Ref<engine::Object>& obj,
                                        const DecorationComponent::Node& node,
                                        const engine::Ref<engine::Transform>& parent) {
    // A renderer made by this adapter is reused: only its drawing properties are rewritten, while
    // the object keeps its name and transform.
    if (const auto adapter = renderer.As<SpriteRendererAdapter>();
        adapter && adapter->spriteRenderer) {
        DecorationApplyNode(adapter->spriteRenderer, set, obj, node);
        return;
    }
    // Another kind of renderer, or an adapter that lost its sprite renderer, is destroyed at once
    // with its whole object. The caller's reference is then replaced, so copies of the old one
    // must not be used.
    if (renderer) engine::Object::DestroyImmediate(renderer->Transform()->GetGameObject());
    renderer = Visualize(set, obj, node, false, parent);
}

// ---- GridInfo ----------------------------------------------------------------------------------

size_t GridInfo::Int2::Hash() const {
    // Unsigned arithmetic keeps negative coordinates and overflow well defined. (3, 2) gives 3 +
    // 131072 = 131075; (65536, 0) and (0, 1) share 65536, which a hash may do.
    return static_cast<size_t>(static_cast<uint32_t>(x) + (static_cast<uint32_t>(y) << 16));
}

int32_t GridInfo::Int2::CompareTo(const Int2& other) const {
    // Orders by row first, then by column: (5, 1) comes before (0, 2). Comparing instead of
    // subtracting avoids overflow for distant values.
    if (y != other.y) return y < other.y ? -1 : 1;
    if (x != other.x) return x < other.x ? -1 : 1;
    return 0;
}

// Adds to what is already stored, so a fresh grid needs Clear first. Where rectangles overlap, the
// later atom takes the cell, but the earlier atom's id stays marked as existing.
void GridInfo::Init(const engine::Array<Piece::Atom>& atoms) {
    for (const Piece::Atom& atom : atoms) {
        const Piece::RectInt& r = atom.rectangle;
        // The upper bounds are excluded: xMin 2 and xMax 5 cover columns 2, 3 and 4, and an empty
        // rectangle adds nothing.
        for (int32_t x = r.xMin(); x < r.xMax(); ++x) {
            for (int32_t y = r.yMin(); y < r.yMax(); ++y) {
                _data[Int2{x, y}] = RuntimeAtom{atom.decorationID};
                if (atom.decorationID < 0) continue;  // no index to record
                const auto index = static_cast<size_t>(atom.decorationID);
                // The flags grow only as far as the highest id met: id 5 on an empty list makes
                // six slots, with 0 to 4 false.
                if (_existingIndexes.size() <= index) _existingIndexes.resize(index + 1, false);
                _existingIndexes[index] = true;
            }
        }
    }
}

void GridInfo::Clear() {
    _data.Clear();
    _existingIndexes.clear();
}

// The ids come out ascending and without duplicates: atoms with ids 5, 2 and 5 that cover cells
// give 2, 5.
std::vector<int32_t> GridInfo::GetExistingIndexes() const {
    std::vector<int32_t> indexes;
    for (size_t i = 0; i < _existingIndexes.size(); ++i)
        if (_existingIndexes[i]) indexes.push_back(static_cast<int32_t>(i));
    return indexes;
}
