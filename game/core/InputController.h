#pragma once
// The continuous input of this frame, written by the input sources and read by the player, the
// camera, the weapon sway and the wheels. Nothing clears it: a source that stops writing leaves its
// last values.
namespace Korvex {

struct InputController {
  InputController() = delete;

  static inline float VerticalMovement = 0.0f;    // forward positive, normally -1..1
  static inline float HorizontalMovement = 0.0f;  // right positive
  // This frame's look deltas about the horizontal and vertical axes, already scaled by the source.
  static inline float VerticalRotation = 0.0f;
  static inline float HorizontalRotation = 0.0f;
  static inline bool IsRun = false;
  static inline bool IsBrakePressed = false;

  // Back to the start-up values, for tests.
  static void Reset() {
    VerticalMovement = HorizontalMovement = VerticalRotation = HorizontalRotation = 0.0f;
    IsRun = IsBrakePressed = false;
  }
};

}  // namespace Korvex
