#pragma once
// A scenery helicopter: it flies a closed loop through its checkpoints for the whole level,
// hovering at each while it turns towards the next leg, and spins its rotor. Its motor sound stops
// with the pause and starts again on resume.
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "game/core/Base.h"

namespace kx {
class AudioSource;
class Transform;
}  // namespace kx

namespace Korvex {

class Helicopter : public Nimbra::Core::Base {
 public:
  struct CheckPoint {
    kx::Handle<kx::Transform> point;  // turned on creation to face the next checkpoint
    float moveTime = 0.0f;            // seconds the flight to this checkpoint takes
  };

  std::string_view TypeName() const override { return "Helicopter"; }

  kx::Handle<kx::Transform> rotor;  // may be none
  kx::Handle<kx::AudioSource> motorSound;
  std::vector<CheckPoint> points;
  CheckPoint nextPoint;
  int nextPointIndex = 0;  // legs started; the target is points[nextPointIndex mod count]
  float rotorSpeed = 440.0f;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void StopMotorSound();
  void PlayMotorSound();
  // The tweened Move of every object stays callable beside the flight's own per-frame move.
  using Nimbra::Core::Base::Move;

 private:
  void UpdatePointsRotation();
  void SetupPosition();
  void UpdateNextPoint();
  void Move();
  void RotateRotor();

  bool subscribed_ = false;
};

}  // namespace Korvex
