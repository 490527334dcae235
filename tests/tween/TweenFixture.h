#pragma once
// A private tween engine per test, stepped at a frame time that adds up exactly in floats.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"

namespace kx::test {

class TweenFixture : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.25f;

  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
  }

  void Step(int frames = 1, float dt = kDt) {
    for (int i = 0; i < frames; ++i) tweens.Update(dt, dt);
  }

  Tween FloatTo(float& v, float end, float duration) {
    return tweens.To([&v] { return v; }, [&v](float x) { v = x; }, end, duration);
  }

  static size_t Count(LogLevel level) {
    size_t n = 0;
    for (const auto& e : Log::Entries())
      if (e.level == level) ++n;
    return n;
  }

  TweenEngine tweens;
};

}  // namespace kx::test
