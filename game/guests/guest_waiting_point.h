// The place outside the house where a guest waits until enough furniture is placed. The
// GuestWaitingPoint behaviour sits on the waiting point's template and shows a label with the
// placed furniture out of the count the guest waits for; GuestWaitingPointComponent places it in
// a level and knows where the guests walk to when they come to the home entry.
#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/math/geometry.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "level/components/component_support.h"

class GuestWaitingPoint : public engine::Behaviour {
public:
    engine::Ref<engine::Canvas> canvas;
    /// Shown while a guest waits here.
    engine::Ref<engine::GameObject> labelRoot;
    engine::Ref<engine::Text> label;
    /// A format with two arguments: the placed furniture and the count waited for.
    std::string leftCargoFormat = "{0}/{1}";
    /// Where the guest stands, in the behaviour's space.
    engine::Vector3 waitingPoint;
    /// Where the guest starts its walk to the home entry, in the behaviour's space.
    engine::Vector3 startWalkingPoint;

    /// The waiting point in world space, with the behaviour's world rotation.
    engine::Pose WorldWaitingPoint() const;
    /// The start of the walk in world space, with the behaviour's world rotation.
    engine::Pose WorldStartWalkingPoint() const;

    /// Shows the label as (`placed`, `required`) and remembers `required`.
    void ShowLabel(int32_t placed, int32_t required);
    /// Rewrites a shown label as (`placed`, the remembered count); nothing while hidden.
    void RefreshLabel(int32_t placed);
    void HideLabel();
    bool IsLabelShown() const;
    /// The label's text; empty without a label.
    std::string LabelText() const;
    int32_t TotalCount() const { return _totalCount; }

    /// Hides the label.
    void Awake() override;
    /// Renders the canvas with the main camera on the first update.
    void Update() override;

private:
    void WriteLabel(int32_t placed);

    int32_t _totalCount = 0;
    bool _cameraTaken = false;

    REFLECT_DERIVED(GuestWaitingPoint, engine::Behaviour, canvas, labelRoot, label, leftCargoFormat,
                    waitingPoint, startWalkingPoint, SERIALIZED(_totalCount))
};

class GuestWaitingPointComponent : public ComponentDefinition<GuestWaitingPointComponent> {
public:
    class Data;

    /// The level's waiting points in registration order; only the first one is used.
    class Manager {
    public:
        /// The level-player extra of the manager.
        static constexpr const char* c_key = "gstWtPMan";

        /// Placed furniture, as the guest manager last counted it.
        int32_t TotalCargoCount = 0;

        /// The level's manager, made on first use; NullReferenceException without a player.
        static std::shared_ptr<Manager> Get(const engine::Ref<LevelPlayer>& player);
        void Register(const std::shared_ptr<Data>& point) { _points.push_back(point); }
        const std::vector<std::shared_ptr<Data>>& Points() const { return _points; }
        /// Whether a waiting point registered.
        bool HasPoint() const { return !_points.empty(); }
        /// The first point's waiting point behaviour; none without a point.
        engine::Ref<GuestWaitingPoint> WaitingPoint() const;
        /// The first point's home-entry pose; InvalidOperationException without a point.
        engine::Pose HomeEnterPose() const;
        /// Refreshes every shown label with `placed`.
        void RefreshLabels(int32_t placed) const;

    private:
        std::vector<std::shared_ptr<Data>> _points;
    };

    class Data : public LinkedComponent, public IRotationOwner {
    public:
        /// The template of the waiting point.
        engine::Ref<GuestWaitingPoint> waitingPointRes;
        /// The placed waiting point; none before the start.
        engine::Ref<GuestWaitingPoint> WaitingPoint;
        /// The guests' facing at the home entry.
        engine::Quaternion rotation = engine::Quaternion::Identity;

        engine::Quaternion Rotation() const override { return rotation; }
        void SetRotation(const engine::Quaternion& value) override { rotation = value; }
        /// The template's transform; none without a template.
        engine::Ref<engine::Transform> PrefabReference() const override;

        /// Places the waiting point under the level player at the component's position (local)
        /// and rotation (world) and registers with the level's manager. InvalidOperationException
        /// naming the level without a template or without a link on output 0.
        void Start(const InitArgs& initData) override;
        /// The home entry (asked of output 0 on first use, a boxed 3D point) facing `rotation`.
        /// InvalidCastException naming the component when output 0 answers something else.
        engine::Pose HomeEnterPose();
        /// Rewrites this point's shown label with `count`.
        void UpdateTotalCargoCount(int32_t count);

        LEVEL_COMPONENT(GuestWaitingPointComponent, BaseComponent, waitingPointRes,
                        PRIVATE(_homeEnterPosition), SERIALIZED(_connections),
                        NONSERIALIZED(WaitingPoint), rotation)

    private:
        /// Not yet known while x is not a number.
        engine::Vector3 _homeEnterPosition{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
    };
};
