// Views over one shared buffer of 50 2D contact points that a body's contact read fills
// without allocating. A view is valid only until the next fill: reading an older view is an
// invalid-operation error.
#pragma once
#include <array>
#include <cstdint>

#include "engine/physics2d/collision2d.h"
#include "engine/physics2d/contact_filter2d.h"
#include "engine/physics2d/rigidbody2d.h"

struct ContactPoint2DList {
    static constexpr int32_t kCapacity = 50;

    ContactPoint2DList() = default;
    /// Fills the buffer with the body's contact points that `filter` keeps (at most 50), then
    /// takes a new request id. A none body is a null-reference error.
    ContactPoint2DList(const engine::Ref<engine::Rigidbody2D>& body,
                       const engine::ContactFilter2D& filter);

    int32_t Count() const { return _count; }
    /// The shared buffer itself, without any check.
    std::array<engine::ContactPoint2D, kCapacity>& UnsafeContacts() const { return contacts; }
    /// Contact `index` while this view is the latest fill; else an invalid-operation error; an
    /// index outside [0, Count()) is a range error.
    const engine::ContactPoint2D& operator[](int32_t index) const;

private:
    int32_t _count = 0;
    int32_t _requestId = 0;
    inline static int32_t _currentRequest = 0;
    inline static std::array<engine::ContactPoint2D, kCapacity> contacts{};
};
