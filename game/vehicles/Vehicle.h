#pragma once
// A car the player can drive: the seat and the exit point, the engine sound whose pitch follows
// the speed, the parking brake, and what the car does to soldiers and zombies it runs into.
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace kx {
class AudioSource;
class Rigidbody;
class Transform;
}  // namespace kx

namespace Korvex {

class WheelDrive;

class Vehicle : public kx::Component {
 public:
  std::string_view TypeName() const override { return "Vehicle"; }

  kx::Handle<kx::Transform> playerSit;    // the driver takes its position and rotation
  kx::Handle<kx::Transform> playerStand;  // the driver gets out 1.5 units above it
  kx::Handle<kx::AudioSource> idleSound;  // may be none

  bool IsPlayerIn() const { return isPlayerIn_; }
  WheelDrive* GetWheelDrive() const { return _wheelDrive.Get(); }

  void Awake() override;
  void OnDestroy() override;
  void OnCollisionEnter(const kx::Collision& collision) override;

  // The driver is in: engine sound, brakes off, the pitch follows the speed.
  void PlayerGetIn();
  // The driver is out: sound off, parking brake on (the last motor torque stays).
  void PlayerGetOut();

  void OnGamePaused();
  void OnGameResumed();
  void OnGameFinished();

  // 1 at rest, 2 from 20 units per second.
  static float EnginePitch(float speed);

 private:
  kx::Routine ChangeSoundPitch();

  kx::Handle<kx::Rigidbody> _rigidbody;
  kx::Handle<WheelDrive> _wheelDrive;
  kx::RoutineHandle pitchRoutine_;
  bool isPlayerIn_ = false;
  bool subscribed_ = false;
};

}  // namespace Korvex
