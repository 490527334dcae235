/*
 * Connects a driver to the car. Getting in starts the engine sound, frees the brakes and starts a
 * coroutine that sets the pitch each frame; getting out stops the sound, brakes, and lets the
 * coroutine end by itself. They share isPlayerIn_ with the resume handler and with WheelDrive,
 * which reads input only while it is set.
 */
#include "game/vehicles/Vehicle.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/core/Events.h"
#include "game/vehicles/VehicleCollisionReceivers.h"
#include "game/vehicles/WheelDrive.h"

namespace Korvex {

using Nimbra::Events;

void Vehicle::Awake() {
  _wheelDrive = GetComponent<WheelDrive>();
  _rigidbody = GetComponent<kx::Rigidbody>();
  // Only reported: the later calls test the handle and skip the brakes when there is no drive.
  if (!_wheelDrive) kx::Log::Error("Vehicle: '" + gameObject()->Name() + "' needs a WheelDrive beside it.");
  if (subscribed_) return;
  subscribed_ = true;
  Events::GamePaused.Subscribe(this, &Vehicle::OnGamePaused);
  Events::GameResumed.Subscribe(this, &Vehicle::OnGameResumed);
  Events::GameFinished.Subscribe(this, &Vehicle::OnGameFinished);
}

void Vehicle::OnDestroy() {
  if (!subscribed_) return;
  subscribed_ = false;
  Events::GamePaused.Unsubscribe(this, &Vehicle::OnGamePaused);
  Events::GameResumed.Unsubscribe(this, &Vehicle::OnGameResumed);
  Events::GameFinished.Unsubscribe(this, &Vehicle::OnGameFinished);
}

void Vehicle::OnGamePaused() {
  if (kx::AudioSource* s = idleSound.Get()) s->Stop();
}

void Vehicle::OnGameFinished() { OnGamePaused(); }

void Vehicle::OnGameResumed() {
  kx::AudioSource* s = idleSound.Get();
  // Pausing leaves isPlayerIn_ alone, so an empty car stays silent on resume.
  if (s && isPlayerIn_) s->Play();
}

void Vehicle::PlayerGetIn() {
  isPlayerIn_ = true;
  if (kx::AudioSource* s = idleSound.Get()) s->Play();
  if (WheelDrive* drive = _wheelDrive.Get()) drive->DeactivateBrake();
  // The old loop looks at the flag only after its wait, so getting out and in again within one
  // frame would leave it running beside the new one.
  StopCoroutine(pitchRoutine_);
  pitchRoutine_ = StartCoroutine(ChangeSoundPitch());
}

void Vehicle::PlayerGetOut() {
  isPlayerIn_ = false;
  if (kx::AudioSource* s = idleSound.Get()) s->Stop();
  if (WheelDrive* drive = _wheelDrive.Get()) drive->Brake();
}

// A speed of 10 gives 1.5; a speed of 30 would give 2.5 and is held at 2.
float Vehicle::EnginePitch(float speed) { return std::min(2.0f, 1.0f + speed * 0.05f); }

kx::Routine Vehicle::ChangeSoundPitch() {
  while (isPlayerIn_) {
    kx::AudioSource* s = idleSound.Get();
    if (!s) co_return;
    kx::Rigidbody* body = _rigidbody.Get();
    s->pitch = EnginePitch(body ? body->Velocity().Magnitude() : 0.0f);
    co_await kx::NextFrame{};
  }
}

void Vehicle::OnCollisionEnter(const kx::Collision& collision) {
  // Whether or not anyone drives: each receiver decides what the contact does.
  kx::GameObject* other = collision.gameObject;
  if (!other) return;
  // Once the enemy receiver reports a hit, the zombie one is not asked. Each is tested before use
  // because calling an empty std::function throws.
  if (VehicleCollisionReceivers::enemy && VehicleCollisionReceivers::enemy(other)) return;
  if (VehicleCollisionReceivers::zombie) VehicleCollisionReceivers::zombie(other);
}

}  // namespace Korvex
