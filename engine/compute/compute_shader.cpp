/*
 * Holds a shader's values and bindings and turns a dispatch into shares for the workers. Names
 * become process-wide ids that index the value list directly and key the short binding lists of
 * each kernel. Dispatch checks its arguments, flattens the kernel's bindings into raw pointers,
 * records the call if asked, then cuts the grid into shares. Each share reaches the kernel through
 * Job::RunShare with its own ComputeContext over the same shared data.
 */
#include "engine/compute/compute_shader.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "engine/base/errors.h"
#include "engine/compute/compute_workers.h"

REFLECT_DEFINE(engine::ComputeShader)

namespace engine {

namespace {

// Keeps the 64-bit products below in range: 65535 cubed is about 2.8e14, and 1024 threads per
// group bring it to about 2.9e17.
constexpr int32_t kMaxGroups = 65535;
// Shares of a dispatch per thread: enough to even out groups of unequal cost.
constexpr int64_t kSharesPerThread = 4;

// An id is the index of its name in `names`, and `ids` maps back. Both change under the one mutex,
// as kernels on several threads may ask for ids.
struct PropertyNames {
    std::mutex mutex;
    std::unordered_map<std::string, int32_t> ids;
    std::vector<std::string> names;
};

PropertyNames& N() {
    static PropertyNames names;
    return names;
}

/// One dispatch handed to the workers: the shared view and the grid cut into shares.
struct Job {
    const ComputeContext::Dispatch* dispatch;
    int64_t groups;
    int32_t shares;

    static void RunShare(void* context, int32_t share) {
        const Job& job = *static_cast<const Job*>(context);
        // Each share ends where the next begins, so no group is missed or run twice, and sizes
        // differ by at most one. 10 groups in 4 shares give 0-2, 2-5, 5-7 and 7-10, ends excluded.
        const int64_t first = job.groups * share / job.shares;
        const int64_t end = job.groups * (share + 1) / job.shares;
        job.dispatch->kernel->run(ComputeContext(*job.dispatch, first, end));
    }
};

/// Marks the shader idle again when the dispatch ends, also by an error.
struct DispatchGuard {
    std::atomic<bool>& dispatching;
    ~DispatchGuard() { dispatching = false; }
};

}  // namespace

const ComputeValue& ComputeDispatch::Value(const std::string& name) const {
    for (const auto& [key, value] : values)
        if (key == name) return value;
    return ComputeValue::Unset();
}

int32_t ComputeShader::PropertyToID(const std::string& name) {
    PropertyNames& n = N();
    std::lock_guard lock(n.mutex);
    // The size before the push is the new name's index: the first name gets 0, the second 1, and
    // asking for the first again returns 0 and adds nothing.
    auto [it, added] = n.ids.try_emplace(name, static_cast<int32_t>(n.names.size()));
    if (added) n.names.push_back(name);
    return it->second;
}

// Returns a copy, because a reference into `names` could dangle once another thread adds a name
// and the vector grows.
std::string ComputeShader::PropertyName(int32_t id) {
    PropertyNames& n = N();
    std::lock_guard lock(n.mutex);
    if (id < 0 || static_cast<size_t>(id) >= n.names.size()) return {};
    return n.names[static_cast<size_t>(id)];
}

const ComputeProgram& ComputeShader::Program() const {
    const ComputeProgram* found = ComputeProgram::Find(program);
    if (!found)
        throw InvalidOperationException("No compute program is registered as '" + program + "'.");
    return *found;
}

int32_t ComputeShader::FindKernel(const std::string& name) const {
    const int32_t index = Program().FindKernel(name);
    if (index < 0) throw ArgumentException("Kernel '" + name + "' not found.");
    return index;
}

bool ComputeShader::HasKernel(const std::string& name) const {
    const ComputeProgram* found = ComputeProgram::Find(program);
    return found && found->FindKernel(name) >= 0;
}

// Looks the program up by name on each call, so the index is checked against whatever `program`
// names now, and an unregistered program raises its own error.
void ComputeShader::CheckKernel(int32_t kernel) const {
    if (kernel < 0 || static_cast<size_t>(kernel) >= Program().Kernels().size())
        ThrowArgumentOutOfRange("kernelIndex");
}

Vector3Int ComputeShader::GetKernelThreadGroupSizes(int32_t kernel) const {
    CheckKernel(kernel);
    return Program().Kernels()[static_cast<size_t>(kernel)].threads;
}

const std::string& ComputeShader::KernelName(int32_t kernel) const {
    CheckKernel(kernel);
    return Program().Kernels()[static_cast<size_t>(kernel)].name;
}

void ComputeShader::Set(int32_t id, ComputeValue value) {
    if (id < 0) ThrowArgumentOutOfRange("nameID");
    const auto slot = static_cast<size_t>(id);
    // Slots skipped by the growth stay unset: setting id 5 on a new shader makes six slots, with 0
    // to 4 reading as zero.
    if (slot >= _values.size()) _values.resize(slot + 1);
    // Must come before the assignment, which marks the slot as set. Setting a value again
    // therefore keeps its first place and adds no second entry for Record.
    if (!_values[slot].IsSet()) _valueOrder.push_back(id);
    _values[slot] = value;
}

const ComputeValue& ComputeShader::GetValue(const std::string& name) const {
    // Asking for an unknown name gives it an id for good, though no value is stored.
    const auto slot = static_cast<size_t>(PropertyToID(name));
    return slot < _values.size() ? _values[slot] : ComputeValue::Unset();
}

// Grows the list on demand, so kernels without bindings may have no entry, and GetBuffer has to
// test the size itself. The reference holds only until a later call grows the list.
ComputeShader::KernelBindings& ComputeShader::BindingsOf(int32_t kernel) {
    CheckKernel(kernel);
    const auto index = static_cast<size_t>(kernel);
    if (index >= _bindings.size()) _bindings.resize(index + 1);
    return _bindings[index];
}

void ComputeShader::SetBuffer(int32_t kernel, int32_t id, std::shared_ptr<ComputeBuffer> buffer) {
    if (!buffer) throw ArgumentNullException("A compute buffer to bind is none.");
    auto& buffers = BindingsOf(kernel).buffers;
    auto it = std::find_if(buffers.begin(), buffers.end(),
                           [id](const auto& bound) { return bound.first == id; });
    // Replacing in place keeps one entry per id, which matters because the context's search stops
    // at the first match.
    if (it != buffers.end()) {
        it->second = std::move(buffer);
    } else {
        buffers.emplace_back(id, std::move(buffer));
    }
}

std::shared_ptr<ComputeBuffer> ComputeShader::GetBuffer(int32_t kernel,
                                                        const std::string& name) const {
    CheckKernel(kernel);
    const auto index = static_cast<size_t>(kernel);
    if (index >= _bindings.size()) return nullptr;
    const int32_t id = PropertyToID(name);
    for (const auto& [key, buffer] : _bindings[index].buffers)
        if (key == id) return buffer;
    return nullptr;
}

void ComputeShader::SetTexture(int32_t kernel, int32_t id, const Ref<RenderTexture>& texture) {
    if (!texture) throw ArgumentNullException("A texture to bind is none.");
    if (!texture->EnableRandomWrite())
        throw ArgumentException("A texture bound to a kernel needs random write enabled.");
    auto& textures = BindingsOf(kernel).textures;
    auto it = std::find_if(textures.begin(), textures.end(),
                           [id](const auto& bound) { return bound.first == id; });
    if (it != textures.end()) {
        it->second = texture;
    } else {
        textures.emplace_back(id, texture);
    }
}

// Copies names and values, so setting the shader later leaves earlier records as they were.
void ComputeShader::Record(const ComputeKernel& kernel, const Vector3Int& groups) {
    ComputeDispatch& record = _dispatches.emplace_back();
    record.kernel = kernel.name;
    record.groups = groups;
    record.values.reserve(_valueOrder.size());
    for (int32_t id : _valueOrder)
        record.values.emplace_back(PropertyName(id), _values[static_cast<size_t>(id)]);
}

void ComputeShader::Dispatch(int32_t kernel, int32_t groupsX, int32_t groupsY, int32_t groupsZ) {
    // Tested before anything else, since a nested dispatch would overwrite the scratch lists that
    // the running kernels are reading.
    if (_dispatching)
        throw InvalidOperationException("A kernel cannot dispatch on the shader that runs it.");
    KernelBindings& bindings = BindingsOf(kernel);
    if (groupsX < 0 || groupsX > kMaxGroups) ThrowArgumentOutOfRange("threadGroupsX");
    if (groupsY < 0 || groupsY > kMaxGroups) ThrowArgumentOutOfRange("threadGroupsY");
    if (groupsZ < 0 || groupsZ > kMaxGroups) ThrowArgumentOutOfRange("threadGroupsZ");
    const ComputeKernel& info = Program().Kernels()[static_cast<size_t>(kernel)];

    _boundBuffers.clear();
    // The raw pointers stay good through the run because the bindings keep owning the buffers.
    for (const auto& [id, buffer] : bindings.buffers) _boundBuffers.push_back({id, buffer.get()});
    _boundTextures.clear();
    for (const auto& [id, texture] : bindings.textures) {
        if (!texture || !texture->IsCreated())
            throw InvalidOperationException("Kernel '" + info.name + "': the texture bound as '" +
                                            PropertyName(id) + "' is gone or not created.");
        _boundTextures.push_back({id, texture.Get()});
    }

    const Vector3Int groups(groupsX, groupsY, groupsZ);
    // Comes before the empty-grid return and the run, so a dispatch of 0 groups, or one whose
    // kernel throws, is recorded too.
    if (_recording) Record(info, groups);
    const int64_t total = static_cast<int64_t>(groupsX) * groupsY * groupsZ;
    if (total == 0) return;
    const ComputeContext::Dispatch dispatch{&info, groups, _values, _boundBuffers, _boundTextures};
    const Vector3Int t = info.threads;
    const int64_t threads = total * t.x * t.y * t.z;
    // The smallest of three limits: one group per share, a few shares per thread, and the kernel's
    // least share size. 8 groups of 64 threads on 8 workers with a least size of 128 give min(8,
    // 32, 512 / 128) = 4 shares. With a least size of 1024 the division gives 0, which is raised
    // to 1.
    const int64_t shares =
        std::max<int64_t>(1, std::min({total, ComputeWorkers::ThreadCount() * kSharesPerThread,
                                       threads / info.minThreadsPerShare}));
    Job job{&dispatch, total, static_cast<int32_t>(shares)};
    _dispatching = true;
    const DispatchGuard guard{_dispatching};
    // Blocks until every share has finished, which is what lets `job` and `dispatch` live on this
    // stack frame. A kernel's error is rethrown from here, and the guard then clears the flag.
    ComputeWorkers::Run(job.shares, &Job::RunShare, &job);
}

}  // namespace engine
