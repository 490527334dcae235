// Counts heap allocations while mixing: the mixer must not allocate on the device's thread.
#include <gtest/gtest.h>

#include "tests/audio/AudioTestSupport.h"
#include "tests/support/AllocationCounter.h"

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
  {
    AllocationScope scope;
    for (int block = 0; block < 200; ++block) audio.MixBlock(out.data(), 441);
    EXPECT_EQ(scope.Count(), 0);
  }
  {
    // The counter itself works: a vector growth is seen.
    AllocationScope scope;
    std::vector<int> grow(10);
    EXPECT_GE(scope.Count(), 1);
  }
  EXPECT_GT(Peak(out, 0) + Peak(out, 1), 0.0f);
}

}  // namespace
}  // namespace kx::test
