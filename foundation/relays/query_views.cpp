/*
 * Runs 2D physics queries into buffers that successive queries reuse, and returns light views
 * holding only a count and a request number. Each query advances its list type's current number,
 * so an element read through an older view throws instead of returning another query's result.
 */
#include "engine/physics2d/physics2d.h"
#include "foundation/relays/collider2d_list.h"
#include "foundation/relays/contact_point2d_list.h"

namespace {

/// The checks of reading a query view: a later query invalidated it, or the index is outside.
void CheckRead(int32_t requestId, int32_t currentRequest, int32_t index, int32_t count,
               const char* typeName) {
    // Staleness is tested before the index, because the view's count describes results that may
    // already be overwritten.
    if (requestId != currentRequest)
        throw engine::InvalidOperationException(std::string("This instance of ") + typeName +
                                                " is invalidated.");
    if (index < 0) throw engine::IndexOutOfRangeException("Specified index must not be negative.");
    // A count of 3 admits 0 to 2; an empty view admits no index.
    if (index >= count)
        throw engine::IndexOutOfRangeException("Specified index must be smaller than Count.");
}

}  // namespace

Collider2dList Collider2dList::OverlapBoundsWithOffset(
    const engine::Ref<engine::Collider2D>& collider, const engine::ContactFilter2D& filter,
    const engine::Vector2& offset) {
    // The new number is taken before the buffer is refilled, so earlier views are already stale by
    // then.
    const int32_t request = NextRequest();
    const engine::Bounds bounds = collider->Bounds();
    // The query covers the bounds' rectangle, not the collider's exact shape: corners (0, 0) and
    // (2, 1) with offset (3, 0) search from (3, 0) to (5, 1).
    const int32_t count =
        engine::Physics2D::OverlapArea(engine::Vector2(bounds.Min()) + offset,
                                       engine::Vector2(bounds.Max()) + offset, filter, _contacts);
    return {count, request};
}

Collider2dList Collider2dList::OverlapCircle(const engine::Vector2& position, float radius,
                                             int32_t layerMask) {
    const int32_t request = NextRequest();
    return {engine::Physics2D::OverlapCircleNonAlloc(position, radius, _contacts, layerMask),
            request};
}

const engine::Ref<engine::Collider2D>& Collider2dList::operator[](int32_t index) const {
    CheckRead(_requestId, _currentRequest, index, _count, "Vodre.Collider2dList");
    // The reference points into the shared buffer; copy the element to keep it past the next
    // query.
    return _contacts[static_cast<size_t>(index)];
}

ContactPoint2DList::ContactPoint2DList(const engine::Ref<engine::Rigidbody2D>& body,
                                       const engine::ContactFilter2D& filter) {
    _count = body->GetContacts(filter, contacts);
    // Advancing the number here makes lists built earlier unreadable.
    _requestId = ++_currentRequest;
}

const engine::ContactPoint2D& ContactPoint2DList::operator[](int32_t index) const {
    CheckRead(_requestId, _currentRequest, index, _count, "Vodre.ContactPoint2DList");
    return contacts[static_cast<size_t>(index)];
}
