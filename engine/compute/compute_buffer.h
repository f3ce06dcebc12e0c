// ComputeBuffer: a typed array that compute kernels read and write, `count` elements of `stride`
// bytes held on the processor side. Data goes in and out as arrays of a trivially copyable type
// whose size is the stride, so a record layout and the buffer it lands in cannot disagree.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "engine/base/errors.h"

namespace engine {

/// A kernel's view of a buffer's elements as T; indices are checked.
template <class T>
class BufferView {
public:
    BufferView() = default;
    BufferView(T* data, int32_t count) : _data(data), _count(count) {}

    int32_t Count() const { return _count; }
    /// Element `index`; IndexOutOfRangeException outside [0, Count()).
    T& operator[](int32_t index) const {
        if (index < 0 || index >= _count) ThrowIndexOutOfRange();
        return _data[index];
    }
    T* begin() const { return _data; }
    T* end() const { return _data + _count; }

private:
    T* _data = nullptr;
    int32_t _count = 0;
};

class ComputeBuffer {
public:
    /// `count` elements of `stride` bytes, all zero. The count must be above 0 and the stride a
    /// multiple of 4 from 4 to 2048 (ArgumentException otherwise).
    ComputeBuffer(int32_t count, int32_t stride);

    int32_t Count() const { return _count; }
    int32_t Stride() const { return _stride; }

    /// Copies `count` elements of `data` from `dataStart` into the buffer from `bufferStart`.
    /// T's size must be the stride and both ranges inside their arrays (ArgumentException).
    template <class T>
    void SetData(std::span<const T> data, int32_t dataStart, int32_t bufferStart, int32_t count) {
        static_assert(std::is_trivially_copyable_v<T>);
        CheckRange(sizeof(T), data.size(), dataStart, bufferStart, count);
        Write(data.data() + dataStart, bufferStart, count);
    }
    /// Copies all of `data` into the buffer from its first element.
    template <class T>
    void SetData(std::span<const T> data) {
        SetData(data, 0, 0, static_cast<int32_t>(data.size()));
    }
    /// Copies `count` elements from `bufferStart` into `out` from `outStart`; the same checks.
    template <class T>
    void GetData(std::span<T> out, int32_t outStart, int32_t bufferStart, int32_t count) const {
        static_assert(std::is_trivially_copyable_v<T>);
        CheckRange(sizeof(T), out.size(), outStart, bufferStart, count);
        Read(out.data() + outStart, bufferStart, count);
    }
    /// Fills all of `out` from the buffer's first element.
    template <class T>
    void GetData(std::span<T> out) const {
        GetData(out, 0, 0, static_cast<int32_t>(out.size()));
    }

    /// The elements as T, for kernels; InvalidOperationException when T's size is not the
    /// stride.
    template <class T>
    BufferView<T> View() {
        static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(std::max_align_t));
        CheckStride(sizeof(T));
        return BufferView<T>(reinterpret_cast<T*>(_bytes.data()), _count);
    }

private:
    void CheckStride(size_t elementSize) const;
    void CheckRange(size_t elementSize, size_t arraySize, int32_t arrayStart, int32_t bufferStart,
                    int32_t count) const;
    void Write(const void* from, int32_t bufferStart, int32_t count);
    void Read(void* to, int32_t bufferStart, int32_t count) const;

    int32_t _count;
    int32_t _stride;
    std::vector<std::byte> _bytes;
};

}  // namespace engine
