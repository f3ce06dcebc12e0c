/*
 * Does the checks and byte copies behind the typed templates of ComputeBuffer. SetData and GetData
 * call CheckRange before Write or Read, which check nothing themselves, while View needs only
 * CheckStride. The offsets rely on the constructor having sized _bytes to count times stride.
 */
#include "engine/compute/compute_buffer.h"

#include <cstring>
#include <string>

namespace engine {

namespace {

constexpr int32_t kMaxStride = 2048;

}  // namespace

ComputeBuffer::ComputeBuffer(int32_t count, int32_t stride) : _count(count), _stride(stride) {
    if (count <= 0)
        throw ArgumentException("A compute buffer's count (" + std::to_string(count) +
                                ") must be greater than 0.");
    // The sign needs its own test, since 0 and -4 also leave no remainder when divided by 4.
    if (stride <= 0 || stride > kMaxStride || stride % 4 != 0)
        throw ArgumentException("A compute buffer's stride (" + std::to_string(stride) +
                                ") must be a multiple of 4 from 4 to 2048.");
    // Widened before multiplying: 2,000,000 elements of 2048 bytes are 4,096,000,000 bytes, too
    // many for int32_t. The resize fills them with zeros.
    _bytes.resize(static_cast<size_t>(count) * static_cast<size_t>(stride));
}

void ComputeBuffer::CheckStride(size_t elementSize) const {
    if (elementSize != static_cast<size_t>(_stride))
        throw InvalidOperationException("The element size (" + std::to_string(elementSize) +
                                        ") is not the compute buffer's stride (" +
                                        std::to_string(_stride) + ").");
}

void ComputeBuffer::CheckRange(size_t elementSize, size_t arraySize, int32_t arrayStart,
                               int32_t bufferStart, int32_t count) const {
    // The same test as CheckStride, but raised as ArgumentException, since here the mismatch comes
    // from the caller's array.
    if (elementSize != static_cast<size_t>(_stride))
        throw ArgumentException("The element size (" + std::to_string(elementSize) +
                                ") is not the compute buffer's stride (" + std::to_string(_stride) +
                                ").");
    // In 64 bits the sum cannot overflow: start 2147483647 with count 1 gives 2147483648 and is
    // refused instead of turning negative. An empty range may start right at the end.
    const auto inside = [](int64_t start, int64_t count, int64_t size) {
        return start >= 0 && count >= 0 && start + count <= size;
    };
    if (!inside(arrayStart, count, static_cast<int64_t>(arraySize)))
        throw ArgumentException("The range runs outside the array.");
    if (!inside(bufferStart, count, _count))
        throw ArgumentException("The range runs outside the compute buffer.");
}

void ComputeBuffer::Write(const void* from, int32_t bufferStart, int32_t count) {
    // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
    if (count == 0) return;
    std::memcpy(_bytes.data() + static_cast<size_t>(bufferStart) * static_cast<size_t>(_stride),
                from, static_cast<size_t>(count) * static_cast<size_t>(_stride));
}

void ComputeBuffer::Read(void* to, int32_t bufferStart, int32_t count) const {
    // As in Write, an empty destination may be null.
    if (count == 0) return;
    std::memcpy(to, _bytes.data() + static_cast<size_t>(bufferStart) * static_cast<size_t>(_stride),
                static_cast<size_t>(count) * static_cast<size_t>(_stride));
}

}  // namespace engine
