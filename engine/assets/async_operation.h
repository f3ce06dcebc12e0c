// Asynchronous operations: asset loads and instantiations (AsyncOperationHandle<T>) and scene
// loads (AsyncOperation). Work started during a frame runs at that frame's end (the player
// loop's EndOfFrame phase), after the frame's updates; results and statuses are visible from the
// next frame on. Completion handlers run then, in the order they were added; a handler added to
// an operation that has completed runs at once. An error escaping a handler is logged and the
// other handlers still run. Main thread only.
#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/object.h"

namespace engine {

enum class AsyncOperationStatus { None = 0, Succeeded = 1, Failed = 2 };

template <class T = Object>
class AsyncOperationHandle;

namespace detail {

struct AssetOperation;

struct CompletedHandler {
    std::shared_ptr<void> handler;  // the Delegate the caller gave
    const std::type_info* type = nullptr;
    void (*invoke)(const void* handler, const std::shared_ptr<AssetOperation>& op) = nullptr;
    bool (*equals)(const void* a, const void* b) = nullptr;
};

struct AssetOperation {
    AsyncOperationStatus status = AsyncOperationStatus::None;
    bool done = false;
    bool released = false;
    Ref<Object> result;
    std::exception_ptr error;
    std::string key;
    bool holds = false;  // holds the asset of `key` (see AssetDatabase's load handles)
    std::vector<CompletedHandler> completed;
    std::function<void(AssetOperation&)> work;  // fills `result` or throws
};

/// Queues `step` to run at the end of the frame, again each frame until it answers true.
void Schedule(std::function<bool()> step);
/// Queues the work of `op`; at the end of the frame it runs, completes and calls back.
void ScheduleOperation(const std::shared_ptr<AssetOperation>& op);
/// Gives back what `op` holds; its handles read as invalid afterwards.
void ReleaseOperation(AssetOperation& op);
/// Calls every completion handler of `op` once, logging errors that escape them.
void RunCompleted(const std::shared_ptr<AssetOperation>& op);

}  // namespace detail

/// A handle of one asynchronous asset operation; copies share the operation.
template <class T>
class AsyncOperationHandle {
public:
    using Handler = Delegate<void(AsyncOperationHandle<T>)>;

    AsyncOperationHandle() = default;
    explicit AsyncOperationHandle(std::shared_ptr<detail::AssetOperation> op)
        : _op(std::move(op)) {}
    template <class U,
              class = std::enable_if_t<std::is_same_v<T, Object> && !std::is_same_v<U, Object>>>
    AsyncOperationHandle(
        const AsyncOperationHandle<U>& other)  // NOLINT(google-explicit-constructor)
        : _op(other.Operation()) {}

    /// Refers to an operation that has not been released.
    bool IsValid() const { return _op && !_op->released; }
    /// None until done, then Succeeded or Failed.
    AsyncOperationStatus Status() const {
        return IsValid() ? _op->status : AsyncOperationStatus::None;
    }
    bool IsDone() const { return IsValid() && _op->done; }
    /// 0 until done, then 1.
    float PercentComplete() const { return IsDone() ? 1.0f : 0.0f; }
    /// The loaded asset or the new instance as T; none before success, after a failure, after
    /// the release and when it is of another type.
    Ref<T> Result() const { return IsValid() ? _op->result.template As<T>() : Ref<T>(); }
    /// The error of a failed operation, or null.
    std::exception_ptr OperationException() const { return IsValid() ? _op->error : nullptr; }

    /// Calls `handler` with this handle when the operation completes, or at once when it has.
    void AddCompleted(Handler handler) {
        if (!IsValid() || !handler) return;
        if (_op->done) {
            handler(*this);
            return;
        }
        detail::CompletedHandler entry;
        entry.handler = std::make_shared<Handler>(std::move(handler));
        entry.type = &typeid(Handler);
        entry.invoke = [](const void* h, const std::shared_ptr<detail::AssetOperation>& op) {
            (*static_cast<const Handler*>(h))(AsyncOperationHandle<T>(op));
        };
        entry.equals = [](const void* a, const void* b) {
            return *static_cast<const Handler*>(a) == *static_cast<const Handler*>(b);
        };
        _op->completed.push_back(std::move(entry));
    }
    /// Removes the last handler equal to `handler` that waits for completion.
    void RemoveCompleted(const Handler& handler) {
        if (!_op) return;
        auto& list = _op->completed;
        for (size_t i = list.size(); i-- > 0;) {
            if (*list[i].type == typeid(Handler) &&
                list[i].equals(list[i].handler.get(), &handler)) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    /// Gives back the operation's hold on its asset (an asset loaded only through handles is
    /// unloaded when its last hold goes); every copy of the handle becomes invalid. Nothing
    /// for an invalid handle.
    void Release() {
        if (_op) detail::ReleaseOperation(*_op);
    }

    /// The same operation seen with another result type.
    template <class U>
    AsyncOperationHandle<U> Convert() const {
        return AsyncOperationHandle<U>(_op);
    }

    bool operator==(const AsyncOperationHandle& other) const { return _op == other._op; }
    const std::shared_ptr<detail::AssetOperation>& Operation() const { return _op; }

private:
    std::shared_ptr<detail::AssetOperation> _op;
};

/// An asynchronous scene load or unload.
class AsyncOperation {
public:
    using Handler = Delegate<void(AsyncOperation&)>;

    bool IsDone() const { return _done; }
    /// 0 when started, 0.9 once loaded and waiting for activation, 1 when done.
    float Progress() const { return _progress; }
    /// While false, a loaded scene waits at 0.9; setting it true lets it take over at the end
    /// of the frame. True at first.
    bool AllowSceneActivation() const { return _allowSceneActivation; }
    void SetAllowSceneActivation(bool allow) { _allowSceneActivation = allow; }
    /// Calls `handler` when the operation is done, or at once when it is.
    void AddCompleted(Handler handler);
    /// Removes the last waiting handler equal to `handler`.
    void RemoveCompleted(const Handler& handler);

    /// Used by the scene loader.
    void SetProgress(float progress) { _progress = progress; }
    void Complete();

private:
    float _progress = 0.0f;
    bool _done = false;
    bool _allowSceneActivation = true;
    std::vector<Handler> _completed;
};

}  // namespace engine
