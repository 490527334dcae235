/*
 * Flies a helicopter round a closed loop of checkpoints, turning at each one towards the next,
 * while the rotor spins every frame. Move queues one leg and its turn, and the last callback calls
 * Move again, so the flight sustains itself. The motor sound follows pause and resume.
 */
#include "game/vehicles/Helicopter.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Transform.h"
#include "game/core/Events.h"

namespace Korvex {

using Nimbra::Events;

namespace {
// The same for every checkpoint, unlike moveTime, which belongs to the point.
constexpr float kTurnTime = 2.0f;
}

void Helicopter::Awake() {
  if (points.size() == 1) kx::Log::Error("Helicopter: points count must be more than 1.");
  if (!subscribed_) {
    subscribed_ = true;
    Events::GamePaused.Subscribe(this, &Helicopter::StopMotorSound);
    Events::GameResumed.Subscribe(this, &Helicopter::PlayMotorSound);
  }
  // The order matters: SetupPosition copies the rotation computed here, and Move needs the target
  // chosen by UpdateNextPoint.
  UpdatePointsRotation();
  SetupPosition();
  UpdateNextPoint();
  Move();
}

void Helicopter::OnDestroy() {
  if (subscribed_) {
    subscribed_ = false;
    Events::GamePaused.Unsubscribe(this, &Helicopter::StopMotorSound);
    Events::GameResumed.Unsubscribe(this, &Helicopter::PlayMotorSound);
  }
}

void Helicopter::StopMotorSound() {
  if (kx::AudioSource* s = motorSound.Get()) s->Stop();
}

void Helicopter::PlayMotorSound() {
  if (kx::AudioSource* s = motorSound.Get()) s->Play();
}

void Helicopter::UpdatePointsRotation() {
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    kx::Transform* here = points[i].point.Get();
    kx::Transform* next = points[(i + 1) % n].point.Get();
    // A point is not aimed at itself, since that gives no direction.
    if (here && next && here != next) here->LookAt(next);
  }
}

void Helicopter::SetupPosition() {
  if (points.size() < 2) return;
  if (kx::Transform* first = points[0].point.Get()) {
    transform()->SetPosition(first->Position());
    transform()->SetRotation(first->Rotation());
  }
}

void Helicopter::UpdateNextPoint() {
  if (points.size() < 2) return;
  ++nextPointIndex;
  // The index keeps growing and is wrapped only here: with 3 points, index 3 selects point 0.
  nextPoint = points[static_cast<size_t>(nextPointIndex) % points.size()];
}

void Helicopter::Move() {
  if (points.size() < 2) return;
  kx::Transform* target = nextPoint.point.Get();
  if (!target) return;
  // The turn aims at the checkpoint being flown to now, taken before the callback moves the index
  // on: that checkpoint faces the next one, so the helicopter turns on the spot towards its next leg.
  kx::Quat turnTo = target->Rotation();
  // Base::Move names the inherited step, which this class's own Move() hides.
  Sequence({Base::Move(target->Position(), nextPoint.moveTime).SetEase(kx::Ease::InOutQuad),
            OnFinish([this] { UpdateNextPoint(); }), Rotate(turnTo, kTurnTime).SetEase(kx::Ease::InOutQuad),
            OnFinish([this] { Move(); })});
}

void Helicopter::Update() { RotateRotor(); }

// Scaling by the frame time keeps the spin independent of the frame rate.
void Helicopter::RotateRotor() {
  if (kx::Transform* r = rotor.Get())
    r->Rotate(kx::Vec3::Up(), rotorSpeed * kx::Time::DeltaTime(), kx::Space::Self);
}

}  // namespace Korvex
