// An elastic band: a small 2D mass-spring simulation stretched between a fixed start and an end
// that follows the band's object, drawn as a skinned strip whose control bones sit on the
// masses. Its state (elastic_band_data.h) is a chain of masses or a ring of masses joined pair
// by pair. A band can snap back: for ten frames every mass is put onto its start or its end.
#pragma once
#include <cstdint>
#include <memory>

#include "effects/physics/skinned_procedural.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/render/material.h"

class AElasticBandData;

/// One point mass of a band.
struct Mass {
    engine::Vector2 center;
    engine::Vector2 velocity;
    float mass = 0.0f;
};

/// A spring between two masses of a band, by their indices.
struct Spring {
    int32_t oneEnd = 0;
    int32_t otherEnd = 0;
    float restingLength = 0.0f;
    float springConstant = 0.0f;
};

/// Moves the control bones of a band's strip onto its masses.
class ElasticBandGraphics : public engine::Behaviour {
public:
    std::shared_ptr<AElasticBandData> Data;

    /// Gives the object a SkinnedProcedural when it has none.
    void EnsureSkin();
    /// The strip, made first when missing.
    const engine::Ref<SkinnedProcedural>& Skin();
    /// Builds the strip anew with `material`.
    void ReConstruct(const engine::Ref<engine::Material>& material);
    void ReConstruct();
    void Paint();
    /// Puts the last bone on the band's start and the bones from the first on on the masses in
    /// order, each turned with its up toward the next bone (a bone on its neighbour keeps its
    /// turn). Bones beyond the masses share the last mass; the second-to-last bone stays.
    void Paint(const std::shared_ptr<AElasticBandData>& data);
    /// Puts every bone on the band's start (`isToAnchor`) or its end.
    void SnapBack(bool isToAnchor);
    /// The unit vector from `from` to `to`; zero for the same point.
    static engine::Vector3 GetDirection(const engine::Vector3& from, const engine::Vector3& to);

private:
    engine::Ref<SkinnedProcedural> _proceduralSkin;

    REFLECT_DERIVED(ElasticBandGraphics, engine::Behaviour, SERIALIZED(_proceduralSkin))
};

class ElasticBand : public engine::Behaviour {
public:
    enum class DataType : int32_t { Linear = 0, Circlar = 1 };

    struct Settings {
        DataType type = DataType::Linear;
        int32_t width = 0;
        /// Not read: every mass weighs 1.
        float mass = 0.0f;
        /// The number of masses.
        int32_t numberOfSpring = 0;
        float springConstant = 0.0f;
        float drag = 0.0f;
        float gravityScale = 0.0f;

        REFLECT_STRUCT(ElasticBand::Settings, type, width, mass, numberOfSpring, springConstant,
                       drag, gravityScale)
    };

    /// Where the band's end starts; moved onto the band while it snaps.
    engine::Ref<engine::GameObject> AnchorPoint;
    Settings setting;
    engine::Ref<engine::Material> material;
    bool isSnapToAnchor = false;
    /// Set from outside to start a snap; cleared when it ends.
    bool isSnapTriggered = false;
    /// The snap's counter: 0.125 more each frame of a snap.
    float ctrlFLoat = 0.0f;
    engine::Ref<ElasticBandGraphics> Graphics;

    const std::shared_ptr<AElasticBandData>& Data() const { return _data; }
    /// Keeps `data` and hands it to the graphics, when there are any.
    void SetData(std::shared_ptr<AElasticBandData> data);
    /// A ring for Circlar, a chain for any other type, from the origin to `anchorPoint`.
    void GenerateData(const engine::Vector3& anchorPoint, const Settings& settings);
    /// Puts the masses and then the bones onto the start (`isToAnchor`) or the end. A band that
    /// cannot snap (a ring) keeps its shape; that is logged once per snap.
    void Snapback(bool isToAnchor);

    /// Makes the "Graphic Root" with the graphics and builds the band toward AnchorPoint; a band
    /// without an anchor or without masses is logged as an error and disabled.
    void Awake() override;
    void FixedUpdate() override;
    /// Paints, then runs a snap in progress, or else brings the band's end to the object.
    void Update() override;

private:
    std::shared_ptr<AElasticBandData> _data;
    bool _snapRefusalLogged = false;

    REFLECT_DERIVED(ElasticBand, engine::Behaviour, AnchorPoint, setting, material, isSnapToAnchor,
                    isSnapTriggered, ctrlFLoat, Graphics)
    REFLECT_MEMBER_ENUM(DataType, Linear, Circlar)
};
