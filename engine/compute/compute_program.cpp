/*
 * Keeps the process-wide table of compute programs and answers what a running kernel asks of its
 * context. Register checks a set of kernels and stores it under a name, and Find hands out a
 * pointer to the stored program. During a dispatch, ComputeContext looks up values by property id,
 * searches the bound buffers and textures, and turns a flat group index back into a grid position.
 * ComputeValue converts between its number kinds on reading.
 */
#include "engine/compute/compute_program.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "engine/compute/compute_shader.h"
#include "engine/render/render_texture.h"

namespace engine {

namespace {

// The error text in Register spells this limit out, so the two change together.
constexpr int32_t kMaxThreadsPerGroup = 1024;

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<ComputeProgram>, std::less<>> programs;
};

// Built on first use, so a Register call that initialises a global in another source file finds
// the registry ready whatever the initialisation order.
Registry& R() {
    static Registry registry;
    return registry;
}

}  // namespace

const ComputeValue& ComputeValue::Unset() {
    static const ComputeValue unset;
    return unset;
}

float ComputeValue::AsFloat() const {
    if (const float* f = std::get_if<float>(&_value)) return *f;
    if (const int32_t* i = std::get_if<int32_t>(&_value)) return static_cast<float>(*i);
    return 0.0f;
}

int32_t ComputeValue::AsInt() const {
    if (const int32_t* i = std::get_if<int32_t>(&_value)) return *i;
    // The cast drops the fraction towards zero: 2.7 reads as 2 and -2.7 as -2.
    if (const float* f = std::get_if<float>(&_value)) return static_cast<int32_t>(*f);
    return 0;
}

Vector4 ComputeValue::AsVector() const {
    const Vector4* v = std::get_if<Vector4>(&_value);
    return v ? *v : Vector4::Zero;
}

Matrix4x4 ComputeValue::AsMatrix() const {
    const Matrix4x4* m = std::get_if<Matrix4x4>(&_value);
    return m ? *m : Matrix4x4::Zero;
}

bool ComputeProgram::Register(std::string name, std::vector<ComputeKernel> kernels) {
    for (size_t i = 0; i < kernels.size(); ++i) {
        const ComputeKernel& kernel = kernels[i];
        const Vector3Int t = kernel.threads;
        const int64_t threads = static_cast<int64_t>(t.x) * t.y * t.z;
        // Each axis is tested by itself because the product can hide bad sizes: (-2, -2, 1)
        // multiplies to 4.
        if (t.x < 1 || t.y < 1 || t.z < 1 || threads > kMaxThreadsPerGroup)
            throw ArgumentException("Kernel '" + kernel.name +
                                    "' needs 1 to 1024 threads per group.");
        if (!kernel.run) throw ArgumentException("Kernel '" + kernel.name + "' has no function.");
        if (kernel.minThreadsPerShare < 1)
            throw ArgumentException("Kernel '" + kernel.name +
                                    "' needs shares of 1 thread or more.");
        for (size_t j = 0; j < i; ++j)
            if (kernels[j].name == kernel.name)
                throw ArgumentException("Kernel '" + kernel.name + "' is named twice.");
    }
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    if (r.programs.contains(name))
        throw ArgumentException("A compute program is already registered as '" + name + "'.");
    // The name is copied here because the next line moves it into the key. The program lives on
    // the heap and is not removed again, so pointers from Find outlast later registrations.
    auto program = std::unique_ptr<ComputeProgram>(new ComputeProgram(name, std::move(kernels)));
    r.programs.emplace(std::move(name), std::move(program));
    return true;
}

const ComputeProgram* ComputeProgram::Find(const std::string& name) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    auto it = r.programs.find(name);
    return it == r.programs.end() ? nullptr : it->second.get();
}

int32_t ComputeProgram::FindKernel(const std::string& name) const {
    for (size_t i = 0; i < _kernels.size(); ++i)
        if (_kernels[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

const ComputeValue& ComputeContext::Value(int32_t id) const {
    // Ids are shared by the whole process, while the values reach only to the highest id set on
    // this shader, so a larger id just means never set.
    if (id < 0 || static_cast<size_t>(id) >= _dispatch.values.size()) return ComputeValue::Unset();
    return _dispatch.values[static_cast<size_t>(id)];
}

ComputeBuffer& ComputeContext::FindBuffer(int32_t id) const {
    for (const BoundBuffer& bound : _dispatch.buffers)
        if (bound.id == id) return *bound.buffer;
    throw InvalidOperationException("Kernel '" + _dispatch.kernel->name +
                                    "' has no buffer bound as '" + ComputeShader::PropertyName(id) +
                                    "'.");
}

TextureView ComputeContext::Texture(int32_t id) const {
    for (const BoundTexture& bound : _dispatch.textures) {
        if (bound.id != id) continue;
        RenderTexture& texture = *bound.texture;
        return TextureView(texture.Texels().data(), texture.Width(), texture.Height());
    }
    throw InvalidOperationException("Kernel '" + _dispatch.kernel->name +
                                    "' has no texture bound as '" +
                                    ComputeShader::PropertyName(id) + "'.");
}

// Undoes x + y * groups.x + z * groups.x * groups.y. In a 4 x 3 x 2 grid, index 17 gives x = 17 %
// 4 = 1, y = 4 % 3 = 1 and z = 17 / 12 = 1. Neither divisor is 0, since Dispatch returns before
// running an empty grid.
Vector3Int ComputeContext::GroupAt(int64_t index) const {
    const int64_t x = _dispatch.groups.x;
    const int64_t y = _dispatch.groups.y;
    return Vector3Int(static_cast<int32_t>(index % x), static_cast<int32_t>(index / x % y),
                      static_cast<int32_t>(index / (x * y)));
}

void ComputeContext::AtomicAdd(int32_t& target, int32_t value) {
    // Relaxed order makes each addition whole but orders no other memory, so a kernel cannot use
    // the counter to signal that other data is ready.
    std::atomic_ref<int32_t>(target).fetch_add(value, std::memory_order_relaxed);
}

}  // namespace engine
