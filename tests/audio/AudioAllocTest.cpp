// Counts heap allocations while mixing: the mixer must not allocate on the device's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/audio/AudioTestSupport.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// The replacement pairs malloc with free throughout; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace kx::test {
namespace {

class AudioAlloc : public AudioWorld {};

TEST_F(AudioAlloc, MixBlockDoesNotAllocate) {
  Listener();
  const auto names = AudioClips::Names();
  for (int i = 0; i < 32; ++i) {
    AudioSource* s = Source(AudioClips::ByName(names[static_cast<size_t>(i) % names.size()]),
                            {static_cast<float>(i % 7) - 3.0f, 0, static_cast<float>(i % 5)}, false);
    s->loop = true;
    s->pitch = 0.75f + 0.05f * static_cast<float>(i % 10);
    s->spatialBlend = (i % 2) ? 1.0f : 0.0f;
    s->Play();
  }
  Step();
  std::vector<float> out(2 * 441);
  allocations = 0;
  counting = true;
  for (int block = 0; block < 200; ++block) audio.MixBlock(out.data(), 441);
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  // The counter itself works: a vector growth is seen.
  counting = true;
  std::vector<int> grow(10);
  counting = false;
  EXPECT_GE(allocations.load(), 1);
  EXPECT_GT(Peak(out, 0) + Peak(out, 1), 0.0f);
}

}  // namespace
}  // namespace kx::test
