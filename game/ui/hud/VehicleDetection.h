#pragma once
// The get-in and get-out vehicle controls, switched by the player's vehicle notifications; their
// click asks to use the vehicle.
#include "engine/core/Handle.h"
#include "game/core/ui/CanvasElement.h"

namespace kx {
class GameObject;
}

namespace Korvex::UI {

class VehicleDetection : public Nimbra::UI::CanvasElement {
 public:
  std::string_view TypeName() const override { return "VehicleDetection"; }

  kx::Handle<kx::GameObject> getInVehichleUI;
  kx::Handle<kx::GameObject> getOutVehicleUI;

  void Subscribe() override;
  void Unsubscribe() override;
  void OnStartShowing() override;
  void OnUseVehicleClick();

  void OnPlayerDetectVehicle();
  void OnPlayerUndetectVehicle();
  void OnPlayerGetInVehicle();
  void OnPlayerGetOutVehicle();
};

}  // namespace Korvex::UI
