/*
 * Replaces the global new and delete with versions on malloc and free that add to a counter while
 * counting is switched on.
 */
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Both atomics are constant-initialised, so they are ready even for allocations made by other
// files' static initialisers. Relaxed order is enough, as no other data is published through them.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

namespace kx::test {
void StartCountingAllocations() { counting.store(true, std::memory_order_relaxed); }
void StopCountingAllocations() { counting.store(false, std::memory_order_relaxed); }
long CountedAllocations() { return allocations.load(std::memory_order_relaxed); }
void ResetAllocationCount() { allocations.store(0, std::memory_order_relaxed); }
}  // namespace kx::test

// The replacement pairs malloc with free throughout; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failure here, so a zero size asks for one
  // byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
