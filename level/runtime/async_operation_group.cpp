/*
 * Joins many asynchronous operations into one completion. Each added handle calls back into a
 * shared count, and every callback, start or explicit failure ends in the same check, which fires
 * the handlers only once the group is started and the count equals the number of operations.
 */
#include "level/runtime/async_operation_group.h"

#include "engine/base/errors.h"

std::shared_ptr<AsyncOperationGroup> AsyncOperationGroup::New() {
    // The handlers bind through shared_from_this, so a group must be owned by a shared_ptr from
    // birth; make_shared cannot reach the private constructor.
    return std::shared_ptr<AsyncOperationGroup>(new AsyncOperationGroup());
}

void AsyncOperationGroup::AddOperation(engine::AsyncOperationHandle<> handle) {
    // Stored before subscribing, or an operation already complete would be counted against a list
    // without it.
    _operations.push_back(handle);
    // A completed operation calls back at once and runs the completion check there; a
    // pending one cannot complete the group yet.
    handle.AddCompleted(engine::AsyncOperationHandle<>::Handler::BindWeak(
        shared_from_this(), &AsyncOperationGroup::OnOperationCompleted));
}

void AsyncOperationGroup::OnOperationCompleted(engine::AsyncOperationHandle<> handle) {
    ++_completedCount;
    const bool failed = handle.Status() == engine::AsyncOperationStatus::Failed;
    if (failed) _exception = handle.OperationException();
    UpdateStatus(failed);
}

void AsyncOperationGroup::Start() {
    _started = true;
    UpdateStatus(false);
}

void AsyncOperationGroup::Fail(std::exception_ptr error) {
    _exception = std::move(error);
    UpdateStatus(true);
}

void AsyncOperationGroup::UpdateStatus(bool fail) {
    if (fail) _failed = true;
    // A started group with no operations passes at once, as 0 equals 0.
    if (!_started || _completedCount != static_cast<int32_t>(_operations.size())) return;
    _status =
        _failed ? engine::AsyncOperationStatus::Failed : engine::AsyncOperationStatus::Succeeded;
    _completed.Invoke(shared_from_this());
}

const engine::AsyncOperationHandle<>& AsyncOperationGroup::GetOperation(int32_t index) const {
    engine::CheckIndex(index, static_cast<int64_t>(_operations.size()));
    return _operations[static_cast<size_t>(index)];
}

std::string AsyncOperationGroup::ToString() const {
    return "AsyncOperationGroup: " + std::to_string(_operations.size());
}
