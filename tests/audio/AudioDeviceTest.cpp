// The live path: the device's callback thread pulls from the mixer. Runs on SDL's dummy driver.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/audio/AudioTestSupport.h"

namespace kx::test {
namespace {

class AudioDevice : public TestWorld {};

TEST_F(AudioDevice, CallbackThreadAdvancesPlayingSounds) {
  AudioSystem live(AudioSettings{true, false, 512});
  live.Attach(*world);
  if (!live.DeviceOpen()) {
    // No driver at all: the one warning, and time still moves through the offline path.
    EXPECT_TRUE(Logged("running silent"));
  }
  auto* s = Create("Hum")->AddComponent<AudioSource>();
  s->clip = AudioClips::EngineHum();
  s->loop = true;
  Step();
  ASSERT_TRUE(s->isPlaying());
  // Wait (bounded) until the device thread has mixed some of it.
  for (int i = 0; i < 300 && s->time() == 0.0f; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Step();
  }
  EXPECT_GT(s->time(), 0.0f);
  s->Stop();
  Step();
  EXPECT_FALSE(s->isPlaying());
  std::vector<float> out(64, 3.0f);
  live.MixBlock(out.data(), 32);
  if (live.DeviceOpen()) {
    EXPECT_EQ(out[0], 3.0f);  // the device owns the mixer's output
  }
  live.Detach(*world);
}

}  // namespace
}  // namespace kx::test
