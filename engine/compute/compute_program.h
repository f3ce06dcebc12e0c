// Compute programs: named sets of kernels written as C++ functions, and what a kernel sees when
// it runs. A kernel declares its threads per group; a dispatch runs a grid of groups, handing
// each call of the kernel a contiguous share of the groups. Shares run on several threads at
// once, so a kernel writes only the elements of its own threads (or adds to integer counters
// with AtomicAdd): then its results do not depend on how the groups were shared.
//
//     void Scale(const engine::ComputeContext& c) {
//         static const int32_t kData = engine::ComputeShader::PropertyToID("Data");
//         static const int32_t kFactor = engine::ComputeShader::PropertyToID("factor");
//         const auto data = c.Buffer<float>(kData);
//         const float factor = c.Float(kFactor);
//         c.ForEachThread([&](engine::Vector3Int id) {
//             if (id.x < data.Count()) data[id.x] *= factor;
//         });
//     }
//     const bool kRegistered = engine::ComputeProgram::Register("Demo", {{"Scale", {64, 1, 1},
//     Scale}});
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/compute/compute_buffer.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector.h"
#include "engine/math/vector_int.h"

namespace engine {

class ComputeContext;
class RenderTexture;

/// One value set on a shader by name: a float, an int, a vector or a matrix. Reading a number
/// as the other number kind converts it; anything else reads as zero.
class ComputeValue {
public:
    ComputeValue() = default;
    explicit ComputeValue(float value) : _value(value) {}
    explicit ComputeValue(int32_t value) : _value(value) {}
    explicit ComputeValue(const Vector4& value) : _value(value) {}
    explicit ComputeValue(const Matrix4x4& value) : _value(value) {}

    /// The value of a name never set.
    static const ComputeValue& Unset();

    bool IsSet() const { return !std::holds_alternative<std::monostate>(_value); }
    float AsFloat() const;
    int32_t AsInt() const;
    Vector4 AsVector() const;
    Matrix4x4 AsMatrix() const;

private:
    std::variant<std::monostate, float, int32_t, Vector4, Matrix4x4> _value;
};

/// One kernel of a program: its name, its threads per group and its function. A kernel whose
/// threads do little work asks for larger shares, so that handing a share to another thread does
/// not cost more than running it.
struct ComputeKernel {
    std::string name;
    Vector3Int threads{1, 1, 1};
    void (*run)(const ComputeContext& context) = nullptr;
    /// The fewest threads a share of a dispatch holds (a dispatch smaller than this runs as one
    /// share on the dispatching thread).
    int32_t minThreadsPerShare = 1;
};

/// A named set of kernels, registered once for the process.
class ComputeProgram {
public:
    /// Registers `kernels` under `name`; true. ArgumentException when the name is taken, two
    /// kernels share a name, a kernel has no function, a group is not 1 to 1024 threads, or the
    /// share size is below 1.
    static bool Register(std::string name, std::vector<ComputeKernel> kernels);
    /// The program registered as `name`, or null.
    static const ComputeProgram* Find(const std::string& name);

    const std::string& Name() const { return _name; }
    const std::vector<ComputeKernel>& Kernels() const { return _kernels; }
    /// The index of kernel `name`, or -1.
    int32_t FindKernel(const std::string& name) const;

private:
    ComputeProgram(std::string name, std::vector<ComputeKernel> kernels)
        : _name(std::move(name)), _kernels(std::move(kernels)) {}

    std::string _name;
    std::vector<ComputeKernel> _kernels;
};

/// A kernel's view of a float texture's texels; (0, 0) is bottom-left, indices are checked.
class TextureView {
public:
    TextureView() = default;
    TextureView(Color* texels, int32_t width, int32_t height)
        : _texels(texels), _width(width), _height(height) {}

    int32_t Width() const { return _width; }
    int32_t Height() const { return _height; }
    /// Texel (x, y); IndexOutOfRangeException outside the texture.
    Color& At(int32_t x, int32_t y) const {
        if (x < 0 || x >= _width || y < 0 || y >= _height) ThrowIndexOutOfRange();
        return _texels[static_cast<size_t>(y) * static_cast<size_t>(_width) +
                       static_cast<size_t>(x)];
    }

private:
    Color* _texels = nullptr;
    int32_t _width = 0;
    int32_t _height = 0;
};

/// What one call of a kernel sees: the shader's values, the buffers and textures bound to the
/// kernel, the dispatch's grid and the share of groups this call runs.
class ComputeContext {
public:
    struct BoundBuffer {
        int32_t id = 0;
        ComputeBuffer* buffer = nullptr;
    };
    struct BoundTexture {
        int32_t id = 0;
        RenderTexture* texture = nullptr;
    };
    /// What every call of one dispatch shares.
    struct Dispatch {
        const ComputeKernel* kernel = nullptr;
        Vector3Int groups;
        std::span<const ComputeValue> values;  // by property id
        std::span<const BoundBuffer> buffers;
        std::span<const BoundTexture> textures;
    };

    ComputeContext(const Dispatch& dispatch, int64_t firstGroup, int64_t endGroup)
        : _dispatch(dispatch), _firstGroup(firstGroup), _endGroup(endGroup) {}

    /// The value set under property `id` (ComputeShader::PropertyToID); zero when never set.
    float Float(int32_t id) const { return Value(id).AsFloat(); }
    int32_t Int(int32_t id) const { return Value(id).AsInt(); }
    Vector4 Vector(int32_t id) const { return Value(id).AsVector(); }
    Matrix4x4 Matrix(int32_t id) const { return Value(id).AsMatrix(); }
    /// The buffer bound to this kernel under `id`, as T; InvalidOperationException when none is
    /// bound or when T's size is not its stride.
    template <class T>
    BufferView<T> Buffer(int32_t id) const {
        return FindBuffer(id).View<T>();
    }
    /// The texture bound to this kernel under `id`; InvalidOperationException when none is.
    TextureView Texture(int32_t id) const;

    Vector3Int GroupCount() const { return _dispatch.groups; }
    Vector3Int ThreadGroupSize() const { return _dispatch.kernel->threads; }

    /// Calls `fn(id)` for every thread of this call's groups, with `id` the thread's place in
    /// the whole grid (group x threads per group + thread in group), x fastest.
    template <class F>
    void ForEachThread(F&& fn) const {
        const Vector3Int size = ThreadGroupSize();
        for (int64_t g = _firstGroup; g < _endGroup; ++g) {
            const Vector3Int group = GroupAt(g);
            for (int32_t z = 0; z < size.z; ++z)
                for (int32_t y = 0; y < size.y; ++y)
                    for (int32_t x = 0; x < size.x; ++x)
                        fn(Vector3Int(group.x * size.x + x, group.y * size.y + y,
                                      group.z * size.z + z));
        }
    }

    /// Adds `value` to `target` safely from any thread.
    static void AtomicAdd(int32_t& target, int32_t value);

private:
    const ComputeValue& Value(int32_t id) const;
    ComputeBuffer& FindBuffer(int32_t id) const;
    Vector3Int GroupAt(int64_t index) const;

    const Dispatch& _dispatch;
    int64_t _firstGroup;
    int64_t _endGroup;
};

}  // namespace engine
