/*
 * Checks a buffer of fixed-size elements: which counts and strides it accepts, how ranges are
 * copied in and out, and how a typed view reaches the same memory. The element type must match the
 * stride, and a range must fit both the caller's span and the buffer. The tests break one of these
 * rules at a time and expect an exception.
 */
#include "engine/compute/compute_buffer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using engine::ComputeBuffer;

namespace {

// Two 32-bit fields make 8 bytes, the stride of the buffers that hold it.
struct Pair {
    uint32_t key = 0;
    uint32_t value = 0;
    bool operator==(const Pair&) const = default;
};

}  // namespace

TEST(ComputeBuffer, RefusesAnEmptyBufferAndStridesOutsideTheRange) {
    const struct {
        int32_t count, stride;
        const char* message;
    } cases[] = {
        {0, 4, "A compute buffer's count (0) must be greater than 0."},
        {-2, 4, "A compute buffer's count (-2) must be greater than 0."},
        {1, 0, "A compute buffer's stride (0) must be a multiple of 4 from 4 to 2048."},
        {1, 6, "A compute buffer's stride (6) must be a multiple of 4 from 4 to 2048."},
        {1, 2052, "A compute buffer's stride (2052) must be a multiple of 4 from 4 to 2048."},
    };
    for (const auto& c : cases) {
        try {
            ComputeBuffer buffer(c.count, c.stride);
            // Reached only if the constructor did not throw.
            ADD_FAILURE() << "accepted " << c.count << " x " << c.stride;
        } catch (const engine::ArgumentException& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // The upper limit itself is allowed; 2052 above is the next multiple of 4.
    const ComputeBuffer largest(1, 2048);
    EXPECT_EQ(largest.Stride(), 2048);
}

TEST(ComputeBuffer, DataGoesInAndOutByRangeAsElementsOfTheStride) {
    ComputeBuffer buffer(4, 8);
    const std::array<Pair, 3> in = {Pair{1, 2}, Pair{3, 4}, Pair{5, 6}};
    buffer.SetData(std::span<const Pair>(in), 1, 2, 2);  // in[1..2] -> elements 2..3
    std::array<Pair, 4> out{};
    buffer.GetData(std::span<Pair>(out));
    EXPECT_EQ(out, (std::array<Pair, 4>{Pair{}, Pair{}, Pair{3, 4}, Pair{5, 6}}));
    std::array<Pair, 2> part{};
    // Copies element 3 of the buffer into part[1]; the arguments are the start in the span, the
    // start in the buffer, and the count.
    buffer.GetData(std::span<Pair>(part), 1, 3, 1);
    EXPECT_EQ(part[1], (Pair{5, 6}));

    const auto view = buffer.View<Pair>();
    EXPECT_EQ(view.Count(), 4);
    // A view is no copy: what is written through it comes back from GetData.
    view[0] = {9, 9};
    buffer.GetData(std::span<Pair>(out));
    EXPECT_EQ(out[0], (Pair{9, 9}));
    EXPECT_THROW(view[4], engine::IndexOutOfRangeException);
    EXPECT_THROW(view[-1], engine::IndexOutOfRangeException);
}

TEST(ComputeBuffer, RefusesElementsOfAnotherSizeAndRangesPastEitherEnd) {
    ComputeBuffer buffer(4, 8);
    const std::vector<float> floats(4);
    // Four floats would fit by size, but an element of 4 bytes does not match the stride of 8.
    EXPECT_THROW(buffer.SetData(std::span<const float>(floats)), engine::ArgumentException);
    EXPECT_THROW((void)buffer.View<float>(), engine::InvalidOperationException);
    const std::vector<Pair> pairs(5);
    EXPECT_THROW(buffer.SetData(std::span<const Pair>(pairs)), engine::ArgumentException);
    // Two pairs from index 4 would need six in the source, which has five. The next line overruns
    // the buffer instead: 3 + 2 is more than 4.
    EXPECT_THROW(buffer.SetData(std::span<const Pair>(pairs), 4, 0, 2), engine::ArgumentException);
    EXPECT_THROW(buffer.SetData(std::span<const Pair>(pairs), 0, 3, 2), engine::ArgumentException);
    EXPECT_THROW(buffer.SetData(std::span<const Pair>(pairs), 0, -1, 1), engine::ArgumentException);
    std::vector<Pair> out(2);
    EXPECT_THROW(buffer.GetData(std::span<Pair>(out), 0, 3, 2), engine::ArgumentException);
    EXPECT_THROW(buffer.GetData(std::span<Pair>(out), 1, 0, 2), engine::ArgumentException);
}
