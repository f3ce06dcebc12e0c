// Raycasters find the objects under a pointer. GraphicRaycaster tests the graphics of its
// canvas, last drawn first; a disabled raycaster finds nothing.
#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/ui/event_data.h"
#include "engine/ui/ui_behaviour.h"

namespace engine {

class Canvas;
class Graphic;

class BaseRaycaster : public UIBehaviour {
public:
    /// Appends the hits under `eventData.position`, best first.
    virtual void Raycast(const PointerEventData& eventData,
                         std::vector<RaycastResult>& resultAppendList) = 0;
    /// The camera that converts screen points for this raycaster; none for overlays.
    virtual Ref<Camera> EventCamera() const = 0;
    /// Hits of a higher priority come first across raycasters.
    virtual int32_t SortOrderPriority() const { return std::numeric_limits<int32_t>::min(); }
    virtual int64_t RenderOrderPriority() const { return std::numeric_limits<int64_t>::min(); }

protected:
    void EngineEnable() override;
    void EngineDisable() override;

    REFLECT_DERIVED(BaseRaycaster, UIBehaviour)
};

class GraphicRaycaster : public BaseRaycaster {
public:
    enum class BlockingObjects { None, TwoD, ThreeD, All };

    /// Skip graphics that face away from the camera; true by default.
    bool IgnoreReversedGraphics() const { return _ignoreReversedGraphics; }
    void SetIgnoreReversedGraphics(bool value) { _ignoreReversedGraphics = value; }
    /// Kept for configuration; physics objects do not block hits headless.
    BlockingObjects GetBlockingObjects() const { return _blockingObjects; }
    void SetBlockingObjects(BlockingObjects value) { _blockingObjects = value; }
    int32_t BlockingMask() const { return _blockingMask; }
    void SetBlockingMask(int32_t mask) { _blockingMask = mask; }

    void Raycast(const PointerEventData& eventData,
                 std::vector<RaycastResult>& resultAppendList) override;
    Ref<Camera> EventCamera() const override;
    /// An overlay canvas's sorting order; the minimum otherwise, so overlays come first.
    int32_t SortOrderPriority() const override;
    /// An overlay canvas's enable serial (later overlays draw on top); the minimum otherwise.
    int64_t RenderOrderPriority() const override;
    /// The canvas on this object (none when it has none).
    Ref<Canvas> GetCanvas() const;

private:
    struct Candidate {
        Graphic* graphic;
        int32_t depth;
    };
    std::vector<Candidate> _candidates;
    bool _ignoreReversedGraphics = true;
    BlockingObjects _blockingObjects = BlockingObjects::None;
    int32_t _blockingMask = -1;

    REFLECT_MEMBER_ENUM(BlockingObjects, None, TwoD, ThreeD, All)
    REFLECT_DERIVED(GraphicRaycaster, BaseRaycaster, SERIALIZED(_ignoreReversedGraphics),
                    SERIALIZED(_blockingObjects), SERIALIZED(_blockingMask))
};

}  // namespace engine
