// Shared by the 3D and 2D physics modules (header only): the checked reads of a collision
// record's contact list.
#pragma once
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/errors.h"

namespace engine::detail {

/// Contact `index`; outside the list a range error.
template <class T>
const T& ContactAt(const std::vector<T>& contacts, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= contacts.size())
        throw ArgumentOutOfRangeException(
            "Index was out of range. Must be non-negative and less than the size of the "
            "collection.");
    return contacts[static_cast<size_t>(index)];
}

/// Copies up to `out.size()` contacts; returns how many.
template <class T>
int32_t CopyContacts(const std::vector<T>& contacts, std::span<T> out) {
    const size_t n = std::min(out.size(), contacts.size());
    std::copy_n(contacts.begin(), n, out.begin());
    return static_cast<int32_t>(n);
}

}  // namespace engine::detail
