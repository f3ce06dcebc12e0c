// ComputeShader: the asset through which the game runs a compute program's kernels. It holds the
// values set by name (shared by every kernel), the buffers and textures bound to each kernel, and
// dispatches a kernel over a grid of thread groups on the compute workers; a dispatch returns
// when every group has run, so each kernel sees what the previous one wrote. While recording,
// every dispatch is kept with its kernel, grid and the values it ran with.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/compute/compute_buffer.h"
#include "engine/compute/compute_program.h"
#include "engine/core/object.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector.h"
#include "engine/math/vector_int.h"
#include "engine/reflect/reflect.h"
#include "engine/render/render_texture.h"

namespace engine {

/// One dispatch as it ran.
struct ComputeDispatch {
    std::string kernel;
    Vector3Int groups;
    /// Every value set on the shader at the time, by name, in the order first set.
    std::vector<std::pair<std::string, ComputeValue>> values;

    /// The value of `name` then; unset when it had none.
    const ComputeValue& Value(const std::string& name) const;
    float Float(const std::string& name) const { return Value(name).AsFloat(); }
    int32_t Int(const std::string& name) const { return Value(name).AsInt(); }
    Vector4 Vector(const std::string& name) const { return Value(name).AsVector(); }
    Matrix4x4 Matrix(const std::string& name) const { return Value(name).AsMatrix(); }
};

class ComputeShader : public Object {
public:
    /// The name of the registered compute program whose kernels this shader runs.
    std::string program;

    /// The process-wide id of a value, buffer or texture name; the same name gives the same id.
    static int32_t PropertyToID(const std::string& name);
    /// The name of `id`; "" for an id never given out.
    static std::string PropertyName(int32_t id);

    /// The index of kernel `name`; ArgumentException "Kernel '<name>' not found." when the
    /// program has none of that name, InvalidOperationException when no program is registered
    /// under `program`.
    int32_t FindKernel(const std::string& name) const;
    bool HasKernel(const std::string& name) const;
    /// Threads per group of `kernel`; an index outside the program is an argument-out-of-range
    /// error (as for every operation taking a kernel index).
    Vector3Int GetKernelThreadGroupSizes(int32_t kernel) const;
    const std::string& KernelName(int32_t kernel) const;

    void SetFloat(const std::string& name, float value) { SetFloat(PropertyToID(name), value); }
    void SetFloat(int32_t id, float value) { Set(id, ComputeValue(value)); }
    void SetInt(const std::string& name, int32_t value) { SetInt(PropertyToID(name), value); }
    void SetInt(int32_t id, int32_t value) { Set(id, ComputeValue(value)); }
    void SetVector(const std::string& name, const Vector4& value) {
        SetVector(PropertyToID(name), value);
    }
    void SetVector(int32_t id, const Vector4& value) { Set(id, ComputeValue(value)); }
    void SetMatrix(const std::string& name, const Matrix4x4& value) {
        SetMatrix(PropertyToID(name), value);
    }
    void SetMatrix(int32_t id, const Matrix4x4& value) { Set(id, ComputeValue(value)); }
    /// The value set under `name`; unset (reading as zero) when never set.
    const ComputeValue& GetValue(const std::string& name) const;

    /// Binds `buffer` to `kernel` under `name`, replacing an earlier one; none is an
    /// ArgumentNullException.
    void SetBuffer(int32_t kernel, const std::string& name, std::shared_ptr<ComputeBuffer> buffer) {
        SetBuffer(kernel, PropertyToID(name), std::move(buffer));
    }
    void SetBuffer(int32_t kernel, int32_t id, std::shared_ptr<ComputeBuffer> buffer);
    /// The buffer bound to `kernel` under `name`, or none.
    std::shared_ptr<ComputeBuffer> GetBuffer(int32_t kernel, const std::string& name) const;
    /// Binds `texture` to `kernel` under `name`; none is an ArgumentNullException, a texture
    /// without random write an ArgumentException.
    void SetTexture(int32_t kernel, const std::string& name, const Ref<RenderTexture>& texture) {
        SetTexture(kernel, PropertyToID(name), texture);
    }
    void SetTexture(int32_t kernel, int32_t id, const Ref<RenderTexture>& texture);

    /// Runs `kernel` over groupsX x groupsY x groupsZ groups and returns when all have run. Each
    /// count must be 0 to 65535 (ArgumentOutOfRangeException); a count of 0 runs nothing. A
    /// bound texture that is gone or not created, or a dispatch from inside one of this shader's
    /// kernels, is an InvalidOperationException; an error raised by the kernel passes out once
    /// every group has run.
    void Dispatch(int32_t kernel, int32_t groupsX, int32_t groupsY, int32_t groupsZ);

    /// Keeps every dispatch from now on (true) or stops keeping them (false).
    void SetRecording(bool record) { _recording = record; }
    bool IsRecording() const { return _recording; }
    const std::vector<ComputeDispatch>& Dispatches() const { return _dispatches; }
    void ClearDispatches() { _dispatches.clear(); }

private:
    struct KernelBindings {
        std::vector<std::pair<int32_t, std::shared_ptr<ComputeBuffer>>> buffers;
        std::vector<std::pair<int32_t, Ref<RenderTexture>>> textures;
    };

    const ComputeProgram& Program() const;
    void CheckKernel(int32_t kernel) const;
    KernelBindings& BindingsOf(int32_t kernel);
    void Set(int32_t id, ComputeValue value);
    void Record(const ComputeKernel& kernel, const Vector3Int& groups);

    std::vector<ComputeValue> _values;  // by property id
    std::vector<int32_t> _valueOrder;   // ids in the order first set
    std::vector<KernelBindings> _bindings;
    // Scratch of a dispatch, reused.
    std::vector<ComputeContext::BoundBuffer> _boundBuffers;
    std::vector<ComputeContext::BoundTexture> _boundTextures;
    bool _recording = false;
    std::atomic<bool> _dispatching{false};  // kernels of this shader are running
    std::vector<ComputeDispatch> _dispatches;

    REFLECT_DERIVED(ComputeShader, Object, program)
};

}  // namespace engine
