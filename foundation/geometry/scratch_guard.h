// ScratchGuard: marks process-wide scratch state as in use for the length of one operation, so
// that a second use starting while the first runs (from another thread, or from inside the
// first) fails with InvalidOperationException instead of corrupting the state.
#pragma once
#include <atomic>
#include <string>

#include "engine/base/errors.h"

class ScratchGuard {
public:
    /// Releases its claim when it ends.
    class Scope {
    public:
        explicit Scope(ScratchGuard& guard) : _guard(&guard) {}
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() { _guard->_claimed.store(false, std::memory_order_release); }

    private:
        ScratchGuard* _guard;
    };

    /// `message` is the text of the error raised on a second use.
    explicit ScratchGuard(const char* message) : _message(message) {}
    /// A copy starts free: the claim belongs to the object, not to its value.
    ScratchGuard(const ScratchGuard& other) : _message(other._message) {}
    ScratchGuard& operator=(const ScratchGuard&) { return *this; }

    /// Claims the state until the scope ends; throws when it is already claimed.
    [[nodiscard]] Scope Claim() {
        if (_claimed.exchange(true, std::memory_order_acquire))
            throw engine::InvalidOperationException(_message);
        return Scope(*this);
    }
    /// Throws as Claim would, without claiming.
    void ThrowIfClaimed() const {
        if (IsClaimed()) throw engine::InvalidOperationException(_message);
    }
    bool IsClaimed() const { return _claimed.load(std::memory_order_acquire); }

private:
    const char* _message;
    std::atomic<bool> _claimed{false};
};
