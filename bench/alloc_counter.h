// Heap allocations of a benchmark program, counted by replacing the global allocation
// functions. Include this header in exactly one file of each benchmark executable (it defines
// the replacements), and read AllocationCount() before and after the measured work.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace alloc_counter {

inline std::atomic<std::size_t> g_allocations{0};

/// Allocations made by this program so far.
inline std::size_t AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

inline void* CountedAlloc(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

inline void* CountedAlignedAlloc(std::size_t size, std::align_val_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}

// Kept out of line so that the compiler does not pair a replaced operator new, inlined into a
// caller, with this free and take the pair for a mismatch.
[[gnu::noinline]] inline void Release(void* p) noexcept { std::free(p); }

}  // namespace alloc_counter

void* operator new(std::size_t size) {
    if (void* p = alloc_counter::CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return alloc_counter::CountedAlloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return alloc_counter::CountedAlloc(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = alloc_counter::CountedAlignedAlloc(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept { alloc_counter::Release(p); }
void operator delete[](void* p) noexcept { alloc_counter::Release(p); }
void operator delete(void* p, std::size_t) noexcept { alloc_counter::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { alloc_counter::Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { alloc_counter::Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { alloc_counter::Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { alloc_counter::Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    alloc_counter::Release(p);
}
