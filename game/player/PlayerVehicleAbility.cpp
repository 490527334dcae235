/*
 * Moves the player between walking and driving. On foot, each frame tests the object under the
 * crosshair and announces only changes in whether a car can be entered; while driving, each frame
 * copies the seat's pose onto the player instead. The use request picks entry or exit from the two
 * flags those paths maintain, and both transitions raise their event last, once the state is
 * complete.
 */
#include "game/player/PlayerVehicleAbility.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/core/Events.h"
#include "game/player/PlayerBehaviour.h"
#include "game/vehicles/Vehicle.h"
#include "game/vehicles/VehicleHP.h"

namespace Korvex {

using Nimbra::Events;

namespace {
constexpr float kExitRise = 1.5f;
}

void PlayerVehicleAbility::Awake() {
  if (subscribed_) return;
  subscribed_ = true;
  // The same object and method pair must be given to Unsubscribe, and the flag keeps one use
  // request from being handled twice.
  Events::UseVehicleRequested.Subscribe(this, &PlayerVehicleAbility::OnUseVehicleRequested);
}

void PlayerVehicleAbility::OnDestroy() {
  if (!subscribed_) return;
  subscribed_ = false;
  Events::UseVehicleRequested.Unsubscribe(this, &PlayerVehicleAbility::OnUseVehicleRequested);
}

void PlayerVehicleAbility::OnUseVehicleRequested() {
  // Driving is tested first because _isCarDetected keeps its value from before entry while
  // detection is paused.
  if (_isDriving)
    GetOutVehicle();
  else if (_isCarDetected)
    GetInVehicle();
}

Vehicle* PlayerVehicleAbility::CheckNearbyVehicles() const {
  const PlayerBehaviour* player = GetComponent<PlayerBehaviour>();
  kx::Transform* hit = player ? player->FireHitObject() : nullptr;
  if (!hit) return nullptr;
  Vehicle* vehicle = hit->gameObject()->GetComponentInParent<Vehicle>();
  if (!vehicle) return nullptr;
  // The distance runs to the object that was hit, not to the vehicle's root; with a reach of 3,
  // exactly 3 units still counts.
  if (kx::Vec3::Distance(transform()->Position(), hit->Position()) > minVehicleDistance) return nullptr;
  const VehicleHP* hp = hit->GetComponent<VehicleHP>();
  if (hp && hp->WasExplode()) return nullptr;
  return vehicle;
}

void PlayerVehicleAbility::CheckVehicleDetection() {
  bool found = CheckNearbyVehicles() != nullptr;
  if (found && !_isCarDetected) {
    _isCarDetected = true;
    Events::PlayerDetectVehicle.Call();
  } else if (!found && _isCarDetected) {
    _isCarDetected = false;
    Events::PlayerUndetectVehicle.Call();
  }
}

void PlayerVehicleAbility::Update() {
  if (_isDriving)
    UpdatePlayerPositionInVehicle();
  else
    CheckVehicleDetection();
}

void PlayerVehicleAbility::UpdatePlayerPositionInVehicle() {
  Vehicle* vehicle = currentVechicleBehaviour.Get();
  kx::Transform* seat = vehicle ? vehicle->playerSit.Get() : nullptr;
  if (!seat) return;
  transform()->SetPosition(seat->Position());
  transform()->SetRotation(seat->Rotation());
}

void PlayerVehicleAbility::GetInVehicle() {
  Vehicle* vehicle = CheckNearbyVehicles();
  // Nothing has changed yet at this point, so a refused entry needs no undoing.
  if (!vehicle) return;  // the car went out of reach since the last frame
  currentVechicleBehaviour = vehicle;
  _isDriving = true;
  vehicle->PlayerGetIn();
  if (hideSkinWhileDriving && skin) skin->SetActive(false);
  if (PlayerBehaviour* player = GetComponent<PlayerBehaviour>()) {
    player->SetIsDrivingVehicle(true);
    player->SetDrivingVehicle(vehicle);
  }
  // Seats the player at once, so listeners to the event below do not see the old position.
  UpdatePlayerPositionInVehicle();
  Events::PlayerGetInVehicle.Call();
}

void PlayerVehicleAbility::GetOutVehicle() {
  Vehicle* vehicle = currentVechicleBehaviour.Get();
  // The vehicle may be gone by now; the player then still leaves the driving state but stays where
  // they are.
  if (vehicle) vehicle->PlayerGetOut();
  _isDriving = false;
  if (kx::Transform* stand = vehicle ? vehicle->playerStand.Get() : nullptr) {
    transform()->SetPosition(stand->Position() + kx::Vec3(0, kExitRise, 0));
    // Only the heading is taken, so the player stands upright: a marker tilted to (10, 90, 5)
    // gives (0, 90, 0).
    transform()->SetEulerAngles({0, stand->EulerAngles().y, 0});
  }
  if (hideSkinWhileDriving && skin) skin->SetActive(true);
  if (PlayerBehaviour* player = GetComponent<PlayerBehaviour>()) {
    player->SetIsDrivingVehicle(false);
    player->SetDrivingVehicle(nullptr);
  }
  currentVechicleBehaviour.Reset();
  Events::PlayerGetOutVehicle.Call();
}

}  // namespace Korvex
