// UnmanagedStructComparer<T>: equality and hash of small plain records by their raw bytes, for
// hash sets and dictionaries keyed by such records. T must be trivially copyable with every byte
// part of its value (no padding, no floating-point members), so that equal values have equal
// bytes. It serves as both the hasher and the equality of std::unordered_set and
// engine::Dictionary.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <class T>
class UnmanagedStructComparer {
    static_assert(std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>,
                  "byte-wise comparison needs a record whose bytes are exactly its value");

public:
    /// The byte size of T.
    static constexpr int32_t size = static_cast<int32_t>(sizeof(T));

    /// Whether the bytes of `x` and `y` are all equal.
    bool Equals(const T& x, const T& y) const { return std::memcmp(&x, &y, sizeof(T)) == 0; }

    /// h = h * 807403 + byte, over the bytes in memory order, wrapping in 32 bits.
    int32_t GetHashCode(const T& obj) const {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &obj, sizeof(T));
        uint32_t h = 0;
        for (unsigned char b : bytes) h = h * 807403u + b;
        return static_cast<int32_t>(h);
    }

    size_t operator()(const T& obj) const { return static_cast<uint32_t>(GetHashCode(obj)); }
    bool operator()(const T& x, const T& y) const { return Equals(x, y); }
};
