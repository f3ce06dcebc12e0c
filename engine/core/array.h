// engine::Array<T>: a fixed-length, bounds-checked array that may be absent (null), as stored
// data and the collections of the system use it. Copies are deep.
#pragma once
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

#include "engine/base/errors.h"

namespace engine {

namespace detail {
[[noreturn]] void ThrowNullArray();
}

template <class T>
class Array {
public:
    using value_type = T;

    /// An empty array (length 0, not null).
    Array() = default;
    /// The absent array.
    Array(std::nullptr_t) : _null(true) {}  // NOLINT(google-explicit-constructor)
    /// `length` value-initialised elements.
    explicit Array(int32_t length) { Allocate(length); }
    Array(std::initializer_list<T> items) {
        Allocate(static_cast<int32_t>(items.size()));
        std::copy(items.begin(), items.end(), _items.get());
    }
    template <class It>
    Array(It first, It last) {
        Allocate(static_cast<int32_t>(std::distance(first, last)));
        std::copy(first, last, _items.get());
    }

    Array(const Array& other) : _null(other._null) {
        if (other._length > 0) {
            Allocate(other._length);
            std::copy(other._items.get(), other._items.get() + other._length, _items.get());
        }
    }
    Array(Array&& other) noexcept
        : _items(std::move(other._items)), _length(other._length), _null(other._null) {
        other._length = 0;
        other._null = false;
    }
    Array& operator=(const Array& other) {
        if (this != &other) {
            Array copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Array& operator=(Array&& other) noexcept {
        _items = std::move(other._items);
        _length = other._length;
        _null = other._null;
        other._length = 0;
        other._null = false;
        return *this;
    }

    bool IsNull() const { return _null; }
    /// The number of elements; reading it on a null array is a null-reference error.
    int32_t Length() const {
        if (_null) detail::ThrowNullArray();
        return _length;
    }
    /// Length, with null counting as 0.
    int32_t LengthOrZero() const { return _length; }

    T& operator[](int32_t index) {
        Check(index);
        return _items[static_cast<size_t>(index)];
    }
    const T& operator[](int32_t index) const {
        Check(index);
        return _items[static_cast<size_t>(index)];
    }

    T* Data() { return _items.get(); }
    const T* Data() const { return _items.get(); }
    T* begin() { return _items.get(); }
    T* end() { return _items.get() + _length; }
    const T* begin() const { return _items.get(); }
    const T* end() const { return _items.get() + _length; }

    /// Sets every element to its default value.
    void Clear() { std::fill(begin(), end(), T{}); }
    /// A new array of `length` holding the first elements of this one (the rest default).
    Array Resized(int32_t length) const {
        Array out(length);
        std::move(begin(), begin() + std::min(length, _length), out.begin());
        return out;
    }

    bool operator==(const Array& other) const requires std::equality_comparable<T> {
        if (_null || other._null) return _null == other._null;
        return std::equal(begin(), end(), other.begin(), other.end());
    }

private:
    void Allocate(int32_t length) {
        if (length < 0) ThrowArgumentOutOfRange("length");
        _length = length;
        _items = length > 0 ? std::make_unique<T[]>(static_cast<size_t>(length)) : nullptr;
    }
    void Check(int32_t index) const {
        if (_null) detail::ThrowNullArray();
        if (index < 0 || index >= _length) ThrowIndexOutOfRange();
    }

    std::unique_ptr<T[]> _items;
    int32_t _length = 0;
    bool _null = false;
};

}  // namespace engine
