#pragma once
// Game time. Advanced only by the frame loop, never read from the wall clock.
#include <cstdint>

namespace kx {

struct TimeState {
  float deltaTime = 0.0f;  // scaled
  float unscaledDeltaTime = 0.0f;
  float time = 0.0f;  // scaled game clock
  float unscaledTime = 0.0f;
  float fixedDeltaTime = 0.02f;
  float fixedTime = 0.0f;
  float timeScale = 1.0f;
  float maximumDeltaTime = 1.0f / 3.0f;
  int frameCount = 0;
  bool inFixedStep = false;
};

// Reads and writes the time of the current world.
namespace Time {
float DeltaTime();  // the fixed step while inside a physics step
float UnscaledDeltaTime();
float GameTime();
float UnscaledTime();
float RealtimeSinceStartup();
float FixedDeltaTime();
void SetFixedDeltaTime(float dt);
float TimeScale();
void SetTimeScale(float scale);
int FrameCount();
}  // namespace Time

}  // namespace kx
