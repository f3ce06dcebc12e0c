// One completion for many asynchronous asset operations: a group reports once every operation
// added to it has completed, after it was started.
#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/async_operation.h"
#include "engine/core/delegate.h"

class AsyncOperationGroup : public std::enable_shared_from_this<AsyncOperationGroup> {
public:
    using Completed = engine::Action<std::shared_ptr<AsyncOperationGroup>>;

    /// A new empty group.
    static std::shared_ptr<AsyncOperationGroup> New();

    /// Adds `handle` and counts its completion; an operation that has completed counts at once.
    template <class T>
    void Add(const engine::AsyncOperationHandle<T>& handle) {
        AddOperation(handle.template Convert<engine::Object>());
    }
    /// Marks the group started; it completes at once when every operation has.
    void Start();
    /// The same as Start.
    void Execute() { Start(); }
    /// Marks the group failed for good with `error`, as an operation that failed would.
    void Fail(std::exception_ptr error);

    /// Handlers called with the group each time it completes.
    void AddCompleted(Completed::Handler handler) { _completed.Add(std::move(handler)); }
    void RemoveCompleted(const Completed::Handler& handler) { _completed.Remove(handler); }

    /// None until completion, then Succeeded or Failed.
    engine::AsyncOperationStatus Status() const { return _status; }
    /// The index-th operation added.
    const engine::AsyncOperationHandle<>& GetOperation(int32_t index) const;
    int32_t OperationCount() const { return static_cast<int32_t>(_operations.size()); }
    /// The error of the last operation that failed, or null.
    std::exception_ptr OperationException() const { return _exception; }
    /// "AsyncOperationGroup: " and the number of operations.
    std::string ToString() const;

private:
    AsyncOperationGroup() = default;
    void AddOperation(engine::AsyncOperationHandle<> handle);
    void OnOperationCompleted(engine::AsyncOperationHandle<> handle);
    void UpdateStatus(bool fail);

    int32_t _completedCount = 0;
    bool _started = false;
    bool _failed = false;
    std::vector<engine::AsyncOperationHandle<>> _operations;
    Completed _completed;
    engine::AsyncOperationStatus _status = engine::AsyncOperationStatus::None;
    std::exception_ptr _exception;
};
