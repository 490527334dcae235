#pragma once
// Counts calls of the global operator new. A program that links kx_alloc_counter replaces the
// global allocator with a counting one, so only programs that measure allocations link it.

namespace kx::test {

// Allocations since the last Reset, made while counting was on, on any thread.
void StartCountingAllocations();
void StopCountingAllocations();
long CountedAllocations();
void ResetAllocationCount();

// Counts the allocations made while the scope lives.
class AllocationScope {
 public:
  AllocationScope() {
    ResetAllocationCount();
    StartCountingAllocations();
  }
  ~AllocationScope() { StopCountingAllocations(); }
  long Count() const { return CountedAllocations(); }
};

}  // namespace kx::test
