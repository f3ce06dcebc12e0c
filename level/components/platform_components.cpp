/*
 * Turns polygons into level platforms: Start has a visualizer draw them under the parent, then
 * adds a body and colliders as the work mode asks, and inputs later change the body, visibility,
 * position or tint. GetPolygons is the seam between the shared base and the platform kinds: one
 * answers authored polygons, subdivided if wanted, the other samples a path, and drawing,
 * colliders and the outline all take their shape from it. The outline gets its platform as the
 * answer of output 0 and draws the same polygons again at its own skin scale, as a child of that
 * platform.
 */
#include "level/components/platform_components.h"

#include <string>

#include "engine/core/log.h"
#include "level/components/decoration_components.h"
#include "level/runtime/level.h"

REFLECT_DEFINE(AssetReferencePolygonVisualizer)
LEVEL_COMPONENT_DEFINE(PolygonComponent)
LEVEL_COMPONENT_DEFINE(BezierPlatformComponent)
LEVEL_COMPONENT_DEFINE(PlatformOutlineComponent)

// ---- PlatformComponentData ---------------------------------------------------------------------

void PlatformComponentData::Start(const InitArgs& initData) {
    // The renderer comes first because SetupPhysics takes the game object for body, colliders and
    // layer from _renderer without a null check.
    SetupRenderer(initData);
    SetupPhysics(initData);
}

// Leaves _renderer set even when nothing can be drawn, so that physics still has an object to work
// on.
void PlatformComponentData::SetupRenderer(const InitArgs& initData) {
    const engine::Ref<Level> level =
        initData.player ? initData.player->level : engine::Ref<Level>();
    _renderer = CreateRenderer(level, initData.parentTr, position, _rotation,
                               Mode() == PlatformWorkMode::Fixed);
    // No visualizer, or one that answered null. The dummy takes the position and rotation that a
    // visualizer would have been given, so colliders added to it still land in the right place.
    if (!_renderer) {
        const engine::Ref<engine::Transform> dummy =
            engine::GameObject::Create("Dummy Platform Component")->GetTransform();
        dummy->SetParent(initData.parentTr, false);
        dummy->SetLocalPosition(position);
        dummy->SetLocalRotation(_rotation);
        _renderer = std::make_shared<DummyRenderer>(dummy);
    }
    // Fixed platforms ignore disableOnStart. For the other modes the object is already inactive
    // when SetupPhysics adds the body and colliders to it.
    if (disableOnStart && Mode() != PlatformWorkMode::Fixed)
        _renderer->Transform()->GetGameObject()->SetActive(false);
}

std::shared_ptr<IPolygonRenderer> PlatformComponentData::CreateRenderer(
    const engine::Ref<Level>& level, const engine::Ref<engine::Transform>& parentTransform,
    const engine::Vector3& offset, const engine::Quaternion& rotation, bool final) {
    const engine::Ref<IPolygonVisualizer> visualizer = GetVisualizer(level);
    if (!visualizer) return nullptr;
    return visualizer->Visualize(GetPolygons(), offset, rotation, final, parentTransform, color);
}

// The platform's own visualizer wins if its key is valid; otherwise the level's decoration set
// picks one by visualsIndex. A null level or an unloaded set gives null, which ends in the dummy
// renderer.
engine::Ref<IPolygonVisualizer> PlatformComponentData::GetVisualizer(
    const engine::Ref<Level>& level) const {
    if (polygonVisualizer.RuntimeKeyIsValid()) return polygonVisualizer.LoadedAsset();
    if (!level) return {};
    const engine::Ref<DecorationSet> decorations = level->decorationSet.LoadedAsset();
    return decorations ? decorations->GetPolygonVisualizer(visualsIndex)
                       : engine::Ref<IPolygonVisualizer>();
}

// Dynamic and Kinematic platforms put their colliders on their own visual object, Fixed ones on
// the player's shared physics root, Visual ones nowhere.
void PlatformComponentData::SetupPhysics(const InitArgs& initData) {
    // Anything not directly under the player's transform counts as a child, as does a platform
    // started without a player. In the Dynamic and Kinematic modes a child gets colliders but no
    // body, so _rb stays null and the body inputs only warn.
    const bool child = !initData.player || initData.parentTr != initData.player->GetTransform();
    const PlatformWorkMode mode = Mode();
    const engine::Ref<engine::GameObject> visual = _renderer->Transform()->GetGameObject();
    const bool ownBody = mode == PlatformWorkMode::Dynamic || mode == PlatformWorkMode::Kinematic;
    engine::Ref<engine::GameObject> target;
    if (ownBody) {
        target = visual;
        if (!child) {
            _rb = target->AddComponent<engine::Rigidbody2D>();
            _rb->SetMass(mass);
            _rb->SetGravityScale(gravityScale);
            _rb->SetBodyType(mode == PlatformWorkMode::Dynamic
                                 ? engine::RigidbodyType2D::Dynamic
                                 : engine::RigidbodyType2D::Kinematic);
            _rb->SetInterpolation(engine::RigidbodyInterpolation2D::Interpolate);
            _rb->SetConstraints(bodyConstrainst);
            _rb->SetCollisionDetectionMode(collisionDetectionMode);
            _rb->SetDrag(drag);
        }
    } else if (initData.player && initData.player->PhysicsRoot()) {
        target = initData.player->PhysicsRoot()->GetGameObject();
    }
    if (mode != PlatformWorkMode::Fixed) {
        visual->SetLayer(layer);
        const engine::Ref<engine::Transform> tr = visual->GetTransform();
        // Reaches the visual and its direct children; deeper descendants keep their layer.
        for (int32_t i = 0; i < tr->ChildCount(); ++i)
            tr->GetChild(i)->GetGameObject()->SetLayer(layer);
    }
    // The layer is set before this exit, so Visual platforms get it too. A Fixed platform without
    // a physics root also ends here, with no colliders.
    if (mode == PlatformWorkMode::Visual || !target) return;
    const engine::Array<Polygon>& polygons = GetPolygons();
    for (const Polygon& polygon : polygons) {
        if (polygon.noCollider) continue;
        // The visual object already carries the platform's pose, but the shared root does not:
        // there the rotation goes into the collider's shape and the position into its offset. A
        // Fixed platform at (3, 2, 5) gets the offset (3, 2); z is dropped.
        const engine::Ref<engine::PolygonCollider2D> collider =
            ownBody ? PolygonUtilities::AddCollider(target, polygon, 0.0f)
                    : PolygonUtilities::AddCollider(target, polygon, _rotation, 0.0f);
        collider->SetSharedMaterial(physicsMaterial);
        if (!ownBody) collider->SetOffset({position.x, position.y});
    }
}

// Guards the inputs that write to _rb, which is null for Fixed, Visual and child platforms. A
// missing body is logged and the input dropped, not thrown.
bool PlatformComponentData::HasBody(int32_t index) const {
    if (_rb) return true;
    engine::Debug::LogWarning("The platform has no body of its own; input " +
                              std::to_string(index) + " is ignored " +
                              ComponentInput::Place(*this, index) + ".");
    return false;
}

// 0 answers the body, 1 makes it dynamic, 2 kinematic, 3 shows the platform, 4 hides it, 5 moves
// the body to a Vector3 (z ignored), 6 tints, 7 answers the transform, -1024 the component itself.
// Inputs 0 and 7 answer an empty value when there is nothing to give; unknown inputs do nothing.
engine::Any PlatformComponentData::HandleInput(ILogicComponent* sender, int32_t index,
                                               const engine::Any& input) {
    switch (index) {
        case 0:
            return _rb ? engine::Any(_rb) : engine::Any();
        case 1:
        case 2:
            if (HasBody(index))
                _rb->SetBodyType(index == 1 ? engine::RigidbodyType2D::Dynamic
                                            : engine::RigidbodyType2D::Kinematic);
            return {};
        case 3:
        case 4:
            if (_renderer && _renderer->Transform())
                _renderer->Transform()->GetGameObject()->SetActive(index == 3);
            return {};
        case 5: {
            const auto at = ComponentInput::Read<engine::Vector3>(*this, index, input);
            if (HasBody(index)) _rb->SetPosition({at.x, at.y});
            return {};
        }
        case 6: {
            const auto tint = ComponentInput::Read<engine::Color>(*this, index, input);
            if (_renderer) _renderer->SetColor(tint);
            return {};
        }
        case 7:
            return Transform() ? engine::Any(Transform()) : engine::Any();
        case -1024:
            return Boxed();
        default:
            return {};
    }
}

// ---- PolygonComponent --------------------------------------------------------------------------

PolygonComponent::Data::PolygonRasterizer& PolygonComponent::Data::Rasterizer() {
    static PolygonRasterizer rasterizer;
    return rasterizer;
}

PolygonComponent::Data::~Data() {
    // A later platform at the same address must not take this one's cached shape.
    if (Rasterizer()._owner == this) Rasterizer() = PolygonRasterizer{};
}

// Below 2 subdivisions the authored array itself is returned, so a caller's writes reach the
// authored data. Otherwise the result lives in the shared cache, keyed by owner alone: calls from
// A, B, then A subdivide three times, and A's reference shows B's shape after B's call. Finish
// with the result before another platform asks.
engine::Array<Polygon>& PolygonComponent::Data::GetPolygons() {
    if (subdivisionCount < 2) return polygons;
    PolygonRasterizer& cache = Rasterizer();
    if (cache._owner != this) {
        cache._polygons =
            PolygonUtilities::GetSubdividedPolygon(polygons, subdivisionCount, cubicness);
        cache._owner = this;
    }
    return cache._polygons;
}

// ---- BezierPlatformComponent -------------------------------------------------------------------

engine::Array<Polygon>& BezierPlatformComponent::Data::GetPolygons() {
    // The path is sampled anew on each call. The result is kept in _sampled because the function
    // returns a reference, which a local array could not outlive.
    engine::Array<Corner> corners =
        bezierData ? PolygonUtilities::SamplePath(*bezierData, subdivisionCount)
                   : engine::Array<Corner>();
    _sampled = engine::Array<Polygon>{Polygon(std::move(corners), 1.0f, false, false, false, 0.0f)};
    return _sampled;
}

// ---- PlatformOutlineComponent ------------------------------------------------------------------

void PlatformOutlineComponent::Data::Start(const InitArgs& initData) {
    // Draw is handed to the fixed routine manager instead of being called here. A colour that
    // arrives before it runs is kept in _currentColor, which Draw passes to the visualizer.
    _renderers.clear();
    _currentColor = color;
    _player = initData.player;
    _components = initData.components;
    std::shared_ptr<BaseComponent> answer;
    // _platform is set from the answer of output 0; an answer that is a component but no platform
    // casts to null, and Draw then warns and stops.
    if (Fire(0).TryGet(answer))
        _platform = std::dynamic_pointer_cast<IPlatformComponentData>(answer);
    initData.player->FixedRoutineManager().DoAction(
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::Draw));
}

void PlatformOutlineComponent::Data::Draw(bool complete, engine::Any data) {
    if (!_platform) {
        engine::Debug::LogWarning("The outline found no platform on output 0 and draws nothing " +
                                  ComponentInput::Place(*this) + ".");
        return;
    }
    const engine::Ref<IPolygonVisualizer> visualizer = polygonVisualizer.LoadedAsset();
    if (!visualizer) {
        engine::Debug::LogWarning("The outline has no polygon visualizer and draws nothing " +
                                  ComponentInput::Place(*this) + ".");
        return;
    }
    // This is the platform's own array, not a copy, so the outline's skin scale is only lent to it
    // for the Visualize call. With a platform scale of 1 and an outline scale of 1.2, the
    // visualizer sees 1.2 and the platform has 1 again afterwards.
    engine::Array<Polygon>& polygons = _platform->GetPolygons();
    _backupScales.clear();
    for (Polygon& polygon : polygons) {
        _backupScales.push_back(polygon.skinScale);
        polygon.skinScale = skinScale;
    }
    std::shared_ptr<IPolygonRenderer> renderer;
    try {
        // Parented to the platform's transform with no rotation and only a z offset, so the
        // outline follows the platform and zOffset sets its depth relative to it.
        renderer =
            visualizer->Visualize(polygons, {0.0f, 0.0f, zOffset}, engine::Quaternion::Identity,
                                  false, _platform->Transform(), _currentColor);
    } catch (...) {
        // The scales must go back on failure too, or the platform's polygons would keep the
        // outline's scale; the exception then travels on.
        for (int32_t i = 0; i < polygons.LengthOrZero(); ++i)
            polygons[i].skinScale = _backupScales[static_cast<size_t>(i)];
        throw;
    }
    for (int32_t i = 0; i < polygons.LengthOrZero(); ++i)
        polygons[i].skinScale = _backupScales[static_cast<size_t>(i)];
    // May be null if the visualizer drew nothing, which is why SetColor checks each entry.
    _renderers.push_back(renderer);
}

// Input 1 answers the platform's body, or an empty value without one. Every other index is read as
// a colour.
engine::Any PlatformOutlineComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                        const engine::Any& input) {
    if (index == 1) {
        const engine::Ref<engine::Rigidbody2D> body =
            _platform ? _platform->Rigidbody() : engine::Ref<engine::Rigidbody2D>();
        return body ? engine::Any(body) : engine::Any();
    }
    SetColor(ComponentInput::Read<engine::Color>(*this, index, input));
    return {};
}

void PlatformOutlineComponent::Data::SetColor(const engine::Color& c) {
    // An unchanged colour is skipped, so repeated inputs don't touch the renderers.
    if (c == _currentColor) return;
    _currentColor = c;
    for (const auto& renderer : _renderers)
        if (renderer) renderer->SetColor(c);
}
