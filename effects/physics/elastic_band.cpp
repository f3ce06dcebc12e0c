/*
 * Runs a 2D band simulation and draws it by moving the bones of a skinned strip. Awake creates the
 * graphics on a child object, builds the band's data and then the strip; the band and its graphics
 * share one data object. FixedUpdate advances the simulation, and Update paints the result before
 * it either continues a snap or moves the band's end to this object. A band that could not be
 * built has no data, and both updates then do nothing.
 */
#include "effects/physics/elastic_band.h"

#include <algorithm>

#include "effects/physics/elastic_band_data.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "foundation/relays/engine_extensions.h"

REFLECT_DEFINE(ElasticBandGraphics)
REFLECT_DEFINE(ElasticBand::Settings)
REFLECT_DEFINE(ElasticBand)

using engine::Vector2;
using engine::Vector3;

namespace {

Vector3 BandPlanePoint(const Vector2& point) { return {point.x, point.y, 0.0f}; }

/// Turns `bone` with its up toward `toward`; a bone on the same point keeps its turn.
void TurnBandBone(engine::Transform& bone, const engine::Transform& toward) {
    // GetDirection gives exactly zero for coinciding points, and zero is no usable up vector for
    // LookRotation.
    const Vector3 up = ElasticBandGraphics::GetDirection(bone.Position(), toward.Position());
    if (up == Vector3::Zero) return;
    bone.SetLocalRotation(engine::Quaternion::LookRotation(Vector3::Forward, up));
}

}  // namespace

// ---- Graphics ----------------------------------------------------------------------------------

void ElasticBandGraphics::EnsureSkin() {
    if (!_proceduralSkin)
        _proceduralSkin = EngineExtensions::GetOrAddComponent<SkinnedProcedural>(GetGameObject());
}

const engine::Ref<SkinnedProcedural>& ElasticBandGraphics::Skin() {
    EnsureSkin();
    return _proceduralSkin;
}

void ElasticBandGraphics::ReConstruct(const engine::Ref<engine::Material>& material) {
    EnsureSkin();
    _proceduralSkin->SetMaterial(material);
    _proceduralSkin->ReConstruct();
}

void ElasticBandGraphics::ReConstruct() { Skin()->ReConstruct(); }

void ElasticBandGraphics::Paint() { Paint(Data); }

void ElasticBandGraphics::Paint(const std::shared_ptr<AElasticBandData>& data) {
    if (!data) engine::ThrowNullReference();
    const engine::Ref<SkinnedProcedural>& skin = Skin();
    if (!skin->Skin()) return;
    const auto& c = skin->ControlTransforms();
    const int32_t n = c.LengthOrZero();
    const int32_t masses = data->Masses.LengthOrZero();
    // The code below reads bone n - 2 and mass masses - 1, so it needs at least two bones and one
    // mass.
    if (n < 2 || masses == 0) return;
    c[n - 1]->SetPosition(BandPlanePoint(data->StartPoint()));
    TurnBandBone(*c[n - 1], *c[n - 2]);
    // With only two bones the loop below does not run, and this is the first bone's only turn.
    // With more, the loop turns it again once it has been placed.
    TurnBandBone(*c[0], *c[1]);
    for (int32_t k = 0; k + 2 < n; ++k) {
        // With 6 bones and 3 masses, bones 0 to 3 take masses 0, 1, 2 and 2, bone 4 is not moved
        // and bone 5 sits on the start.
        c[k]->SetPosition(BandPlanePoint(data->Masses[std::min(k, masses - 1)].center));
        TurnBandBone(*c[k], *c[k + 1]);
    }
}

void ElasticBandGraphics::SnapBack(bool isToAnchor) {
    if (!Data) engine::ThrowNullReference();
    const engine::Ref<SkinnedProcedural>& skin = Skin();
    if (!skin->Skin()) return;
    const Vector3 target = BandPlanePoint(isToAnchor ? Data->StartPoint() : Data->EndPoint());
    for (const auto& bone : skin->ControlTransforms()) bone->SetPosition(target);
}

Vector3 ElasticBandGraphics::GetDirection(const Vector3& from, const Vector3& to) {
    const Vector3 d = to - from;
    const float length = d.Magnitude();
    return length > 0.0f ? d / length : Vector3::Zero;
}

// ---- Band --------------------------------------------------------------------------------------

void ElasticBand::SetData(std::shared_ptr<AElasticBandData> data) {
    _data = std::move(data);
    if (Graphics) Graphics->Data = _data;
}

void ElasticBand::GenerateData(const Vector3& anchorPoint, const Settings& settings) {
    if (settings.type == DataType::Circlar)
        SetData(std::make_shared<CircularElasticBandData>(anchorPoint, settings));
    else
        SetData(std::make_shared<LinearElasticBandData>(anchorPoint, settings));
}

void ElasticBand::Snapback(bool isToAnchor) {
    if (!_data) engine::ThrowNullReference();
    if (!_data->Snapback(isToAnchor)) {
        // The flag holds back the repeats, since Update calls this on every frame of a snap;
        // Update clears it once no snap is running.
        if (!_snapRefusalLogged)
            engine::Debug::LogWarning("ElasticBand \"" + Name() +
                                      "\": a circular band cannot snap back; it keeps its shape.");
        _snapRefusalLogged = true;
        return;
    }
    Graphics->SnapBack(isToAnchor);
}

void ElasticBand::Awake() {
    const auto root = engine::GameObject::Create("Graphic Root");
    root->GetTransform()->SetParent(GetTransform(), false);
    Graphics = root->AddComponent<ElasticBandGraphics>();
    // The anchor is tested first, so a band that lacks both anchor and masses reports only the
    // anchor.
    const char* fault = !AnchorPoint                 ? "has no AnchorPoint"
                        : setting.numberOfSpring < 1 ? "has no masses (numberOfSpring)"
                                                     : nullptr;
    if (fault) {
        engine::Debug::LogError("ElasticBand \"" + Name() + "\" " + fault +
                                ": the band is not built.");
        SetEnabled(false);
        return;
    }
    // GenerateData hands the data to Graphics through SetData, so the graphics must already exist
    // here.
    GenerateData(AnchorPoint->GetTransform()->Position(), setting);
    Graphics->ReConstruct(material);
}

void ElasticBand::FixedUpdate() {
    if (_data) _data->Update(engine::Time::DeltaTime());
}

void ElasticBand::Update() {
    if (!_data) return;
    // Painting comes first, so that a snap below has the last word on where the bones stand in
    // this frame.
    Graphics->Paint(Graphics->Data);
    const Vector3 position = GetTransform()->Position();
    if (isSnapTriggered) {
        Snapback(isSnapToAnchor);
        // The test comes before the addition. From 0 the counter reads 1.0 on the ninth frame,
        // which is not above 1, and 1.125 on the tenth, which ends the snap.
        if (ctrlFLoat > 1.0f) isSnapTriggered = false;
        ctrlFLoat += 0.125f;
        AnchorPoint->GetTransform()->SetPosition(position);
    } else {
        // Resetting here, on a frame without a snap, gives the next snap its full length.
        ctrlFLoat = 0.0f;
        _snapRefusalLogged = false;
        _data->SetEndPoint({position.x, position.y});
    }
}
