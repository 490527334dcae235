#pragma once
// On the player: finds a car under the crosshair within reach, gets in and out on the use request,
// and keeps the player in the seat while driving.
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace kx {
class GameObject;
}

namespace Korvex {

class Vehicle;

class PlayerVehicleAbility : public kx::Component {
 public:
  std::string_view TypeName() const override { return "PlayerVehicleAbility"; }

  bool hideSkinWhileDriving = true;
  kx::Handle<kx::GameObject> skin;  // the body model
  float minVehicleDistance = 3.0f;  // units from the player to the car that can be entered

  bool IsDriving() const { return _isDriving; }
  bool IsCarDetected() const { return _isCarDetected; }
  Vehicle* CurrentVehicle() const { return currentVechicleBehaviour.Get(); }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void OnUseVehicleRequested();
  // A usable car under the crosshair within reach, or none.
  Vehicle* CheckNearbyVehicles() const;
  void CheckVehicleDetection();

 private:
  void GetInVehicle();
  void GetOutVehicle();
  void UpdatePlayerPositionInVehicle();

  kx::Handle<Vehicle> currentVechicleBehaviour;
  bool _isDriving = false;
  bool _isCarDetected = false;
  bool subscribed_ = false;
};

}  // namespace Korvex
