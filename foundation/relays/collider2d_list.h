// Views over one shared buffer of 50 2D colliders that the 2D overlap queries fill without
// allocating. A view is valid only until the next query of its type: reading an older view is
// an invalid-operation error.
#pragma once
#include <array>
#include <cstdint>

#include "engine/math/vector.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/contact_filter2d.h"

struct Collider2dList {
    static constexpr int32_t kCapacity = 50;

    Collider2dList() = default;

    /// The colliders that `filter` keeps among those overlapping `collider`'s bounds moved by
    /// `offset`, at most 50. A none collider is a null-reference error.
    static Collider2dList OverlapBoundsWithOffset(const engine::Ref<engine::Collider2D>& collider,
                                                  const engine::ContactFilter2D& filter,
                                                  const engine::Vector2& offset);
    /// The colliders on `layerMask` overlapping the circle, at most 50.
    static Collider2dList OverlapCircle(const engine::Vector2& position, float radius,
                                        int32_t layerMask);

    int32_t Count() const { return _count; }
    /// Result `index` while this view is the latest query; else an invalid-operation error; an
    /// index outside [0, Count()) is a range error.
    const engine::Ref<engine::Collider2D>& operator[](int32_t index) const;

private:
    Collider2dList(int32_t count, int32_t requestId) : _count(count), _requestId(requestId) {}
    static int32_t NextRequest() { return ++_currentRequest; }

    int32_t _count = 0;
    int32_t _requestId = 0;
    inline static int32_t _currentRequest = 0;
    inline static std::array<engine::Ref<engine::Collider2D>, kCapacity> _contacts{};
};
