/*
 * Builds a chain of hinged 2D bodies and keeps a drawn strip on the same points. The order of a
 * build matters: the strip's Initialize provides the pieces, Construct makes those pieces the
 * links and sets the link count, and UpdatePoints then checks the points against that count and
 * poses the links. Rope holds the point list that feeds both sides, while RopePhysics can also
 * create links of its own.
 */
#include "effects/physics/rope.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "foundation/relays/engine_extensions.h"

REFLECT_DEFINE(RopePhysics)
REFLECT_DEFINE(Rope)

using engine::Vector2;
using engine::Vector3;

namespace {

// The span only borrows the array's storage, so it must not outlive it; a null array gives an
// empty span.
template <class T>
std::span<const T> RopeSpan(const engine::Array<T>& values) {
    return {values.Data(), static_cast<size_t>(values.LengthOrZero())};
}

}  // namespace

// ---- RopePhysics -------------------------------------------------------------------------------

void RopePhysics::Construct(std::span<const engine::Ref<engine::Transform>> transforms) {
    if (useExternalTransforms) {
        const engine::Ref<engine::Transform> own = GetTransform();
        const std::vector<engine::Transform*> children = own->ChildrenRaw();
        // The children were gathered into a vector beforehand, so destroying one does not disturb
        // the walk. Links that sit under this object are recognised by pointer and spared.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            const bool isLink = std::any_of(transforms.begin(), transforms.end(),
                                            [&](const auto& t) { return t.Raw() == *it; });
            if (!isLink) EngineExtensions::DestroySelf((*it)->GetGameObject());
        }
    }
    const auto count = static_cast<int32_t>(transforms.size());
    linkCount = count;
    linkObjects = engine::Array<engine::Ref<engine::GameObject>>(count);
    linkTransforms = engine::Array<engine::Ref<engine::Transform>>(count);
    linkBodies = engine::Array<engine::Ref<engine::Rigidbody2D>>(count);
    linkCapsules = engine::Array<engine::Ref<engine::CapsuleCollider2D>>(count);
    // Without the lower bound an empty chain would ask for an array of length -1.
    linkHinges = engine::Array<engine::Ref<engine::HingeJoint2D>>(std::max(count - 1, 0));
    for (int32_t i = 0; i < count; ++i) {
        const engine::Ref<engine::GameObject> object = transforms[i]->GetGameObject();
        linkObjects[i] = object;
        linkTransforms[i] = transforms[i];
        linkBodies[i] = EngineExtensions::GetOrAddComponent<engine::Rigidbody2D>(object);
        linkCapsules[i] = EngineExtensions::GetOrAddComponent<engine::CapsuleCollider2D>(object);
    }
    // A second pass is needed because hinge i connects to body i + 1, which the first pass has to
    // fetch or add.
    for (int32_t i = 0; i + 1 < count; ++i) {
        linkHinges[i] = EngineExtensions::GetOrAddComponent<engine::HingeJoint2D>(linkObjects[i]);
        linkHinges[i]->SetConnectedBody(linkBodies[i + 1]);
    }
}

void RopePhysics::Construct(int32_t count) {
    if (useExternalTransforms) {
        engine::Debug::LogError(
            "RopePhysics is in external transform mode, cannot Construct without transform array");
        return;
    }
    count = std::max(count, 0);
    const engine::Ref<engine::Transform> own = GetTransform();
    EngineExtensions::DestroyAllChildren(own);
    // One point more than the links: each link spans two neighbouring points. With length 2 and
    // thickness 1 they lie at x = 0, 2, 4 and so on.
    std::vector<Vector2> points(static_cast<size_t>(count) + 1);
    for (int32_t i = 0; i <= count; ++i)
        points[static_cast<size_t>(i)] = {length * static_cast<float>(i) * thickness, 0.0f};
    std::vector<engine::Ref<engine::Transform>> links(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const auto piece = engine::GameObject::Create("piece " + std::to_string(i));
        links[static_cast<size_t>(i)] = piece->GetTransform();
        links[static_cast<size_t>(i)]->SetParent(own, false);
    }
    // This sets linkCount to the new number, without which UpdatePoints would refuse the points.
    Construct(links);
    (void)UpdatePoints(points, thickness);
}

bool RopePhysics::UpdatePoints(std::span<const Vector2> points, float width) {
    // The second test catches a call before Construct, when linkCount already has its default but
    // there are no links yet.
    if (static_cast<int32_t>(points.size()) != linkCount + 1 ||
        linkTransforms.LengthOrZero() != linkCount) {
        engine::Debug::LogError(
            "RopePhysics UpdatePoints cannot update point data if array size wont match");
        return false;
    }
    // Written as a negation so that NaN is refused too. The width is used for this call and not
    // stored in `thickness`.
    if (!(width > 0.0f)) {
        engine::Debug::LogError("RopePhysics thickness cannot be less or equal than 0");
        return false;
    }
    for (int32_t i = 0; i < linkCount; ++i) {
        const Vector2 along = points[i + 1] - points[i];
        const float d = along.Magnitude();
        const engine::Ref<engine::Transform>& link = linkTransforms[i];
        link->SetLocalPosition({points[i].x, points[i].y, 0.0f});
        link->SetUp({along.x, along.y, 0.0f});
        // Motion from the former pose would otherwise carry on from the new one.
        linkBodies[i]->SetVelocity(Vector2::Zero);
        // The capsule is centred halfway along the link: from (0, 0) to (3, 4) d is 5, so the
        // offset is 2.5 and the height 5.
        linkCapsules[i]->SetOffset({0.0f, d / 2.0f});
        linkCapsules[i]->SetSize({width, d});
    }
    // The anchor lies at the link's full length, which is the point where the next link begins.
    for (int32_t i = 0; i < linkHinges.LengthOrZero(); ++i)
        linkHinges[i]->SetAnchor({0.0f, Vector2::Distance(points[i], points[i + 1])});
    return true;
}

// ---- Rope --------------------------------------------------------------------------------------

void Rope::SetLinkCount(int32_t count) {
    count = std::max(count, 1);
    if (count == linkCount) return;
    Reconstruct(count);
}

void Rope::SetThickness(float value) {
    value = std::max(value, 0.0f);
    if (value == thickness) return;
    // Passes a view of the rope's own points; SetPoints detects this and does not copy them onto
    // themselves.
    SetPoints(RopeSpan(pointPositions), value);
}

void Rope::Reconstruct(int32_t count) {
    linkCount = count;
    thickness = 1.0f;
    pointPositions = engine::Array<Vector2>(count + 1);
    for (int32_t i = 0; i <= count; ++i)
        pointPositions[i] = {2.0f * static_cast<float>(i) * thickness, 0.0f};
    line->Initialize(RopeSpan(pointPositions), 2.0f * thickness);
    physics->Construct(RopeSpan(line->GetPieces()));
    (void)physics->UpdatePoints(RopeSpan(pointPositions), thickness);
}

void Rope::SetPoints(std::span<const Vector2> points, float width) {
    // The strip rebuilds its pieces, which are the chain's links, when their number changes:
    // points the chain refuses for their number leave both as they are.
    if (static_cast<int32_t>(points.size()) != physics->linkCount + 1) {
        (void)physics->UpdatePoints(points, width);
        return;
    }
    if (points.data() != pointPositions.Data())
        pointPositions = engine::Array<Vector2>(points.begin(), points.end());
    thickness = width;
    (void)physics->UpdatePoints(RopeSpan(pointPositions), thickness);
    line->Initialize(RopeSpan(pointPositions), 2.0f * thickness);
}

void Rope::Start(const BaseComponent::InitArgs& initData) {
    // Authored points keep the authored thickness, whereas Reconstruct resets it to 1. Requiring a
    // link keeps a lone point with a count of 0 out of this branch.
    if (pointPositions.LengthOrZero() == linkCount + 1 && linkCount >= 1) {
        line->Initialize(RopeSpan(pointPositions), 2.0f * thickness);
        physics->Construct(RopeSpan(line->GetPieces()));
        (void)physics->UpdatePoints(RopeSpan(pointPositions), thickness);
    } else {
        Reconstruct(std::max(linkCount, 1));
    }
}
