#pragma once
// A game controller turned into the shared input state and the request events, in every shooter
// level beside the desktop or touch input. Its sticks write the shared state only while the pad is
// the device last used, so the other input of the level keeps it the rest of the time.
//
//   left stick  move (pressed in: run)     right stick  look
//   left trigger  aim                      right trigger  fire (held)
//   A jump (and brake)   B crouch   X reload   Y next gun
//   left shoulder  grenade (hold, release to throw)   right shoulder  use vehicle
//   start  pause / resume   d-pad  guns in slots 1 to 4
#include <string_view>

#include "engine/scene/Component.h"

namespace Korvex {

class PadInput : public kx::Component {
 public:
  std::string_view TypeName() const override { return "PadInput"; }

  float lookSensitivity = 0.0f;   // degrees per second at full deflection; 0 takes the stored one
  float aimingLookScale = 0.4f;   // look speed while aiming, relative
  float stickDeadZone = 0.19f;    // stick deflections below this read as 0
  float triggerThreshold = 0.5f;  // the left trigger aims once past this

  // Degrees per second at full deflection, as used now.
  float LookSensitivity() const;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void OnValidate() override;

 private:
  void OnPlayerAimActivated() { aiming_ = true; }
  void OnPlayerAimDeactivated() { aiming_ = false; }
  float Stick(float v) const;
  void WriteSticks(float dt);
  void RaiseRequests();
  void SwapToNextGun();

  bool subscribed_ = false;
  bool aiming_ = false;
  bool leftTrigger_ = false;
};

}  // namespace Korvex
