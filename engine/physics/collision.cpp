/*
 * Gives access to a collision's contact points: a single lookup throws on an index out of range,
 * while the bulk copy stops at the shorter of the list and the caller's span.
 */
#include "engine/physics/collision.h"

#include <algorithm>

#include "engine/core/errors.h"

namespace engine {

const ContactPoint& Collision::GetContact(int32_t index) const {
    if (index < 0 || index >= ContactCount())
        throw ArgumentOutOfRangeException("Index was out of range. Must be non-negative and less than the size of the collection.");
    return contacts[static_cast<size_t>(index)];
}

int32_t Collision::GetContacts(std::span<ContactPoint> out) const {
    const size_t n = std::min(out.size(), contacts.size());
    std::copy_n(contacts.begin(), n, out.begin());
    return static_cast<int32_t>(n);
}

}  // namespace engine
