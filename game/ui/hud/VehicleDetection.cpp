/*
 * Turns player and scene events into two switches, one for the get-in control and one for the
 * get-out control. No vehicle state is kept here: the controls show whatever the last notification
 * set. A click only sends a request, and the controls change when the get-in or get-out event
 * comes back.
 */
#include "game/ui/hud/VehicleDetection.h"

#include "engine/scene/GameObject.h"
#include "game/core/Events.h"

namespace Korvex::UI {

using Nimbra::Bind;
using Nimbra::Events;
using Nimbra::UI::CanvasElement;

namespace {
// A handle that resolves to nothing is skipped, so either control may be left unset.
void Switch(const kx::Handle<kx::GameObject>& control, bool on) {
  if (kx::GameObject* go = control.Get()) go->SetActive(on);
}
}  // namespace

void VehicleDetection::Subscribe() {
  CanvasElement::Subscribe();
  Events::SceneLoaded += Bind(this, &CanvasElement::Show);
  Events::PlayerDetectVehicle += Bind(this, &VehicleDetection::OnPlayerDetectVehicle);
  Events::PlayerUndetectVehicle += Bind(this, &VehicleDetection::OnPlayerUndetectVehicle);
  Events::PlayerGetInVehicle += Bind(this, &VehicleDetection::OnPlayerGetInVehicle);
  Events::PlayerGetOutVehicle += Bind(this, &VehicleDetection::OnPlayerGetOutVehicle);
  Events::GameFinished += Bind(this, &CanvasElement::Hide);
}

// Mirrors Subscribe line by line; a binding added there needs its removal here.
void VehicleDetection::Unsubscribe() {
  CanvasElement::Unsubscribe();
  Events::SceneLoaded -= Bind(this, &CanvasElement::Show);
  Events::PlayerDetectVehicle -= Bind(this, &VehicleDetection::OnPlayerDetectVehicle);
  Events::PlayerUndetectVehicle -= Bind(this, &VehicleDetection::OnPlayerUndetectVehicle);
  Events::PlayerGetInVehicle -= Bind(this, &VehicleDetection::OnPlayerGetInVehicle);
  Events::PlayerGetOutVehicle -= Bind(this, &VehicleDetection::OnPlayerGetOutVehicle);
  Events::GameFinished -= Bind(this, &CanvasElement::Hide);
}

void VehicleDetection::OnStartShowing() {
  CanvasElement::OnStartShowing();
  // The events report only changes, so each showing starts with both controls off.
  Switch(getInVehichleUI, false);
  Switch(getOutVehicleUI, false);
}

void VehicleDetection::OnUseVehicleClick() { Events::UseVehicleRequested.Call(); }
void VehicleDetection::OnPlayerDetectVehicle() { Switch(getInVehichleUI, true); }
void VehicleDetection::OnPlayerUndetectVehicle() { Switch(getInVehichleUI, false); }
// Detection may still hold while the player gets in, so the get-in control is turned off here too.
void VehicleDetection::OnPlayerGetInVehicle() {
  Switch(getInVehichleUI, false);
  Switch(getOutVehicleUI, true);
}
void VehicleDetection::OnPlayerGetOutVehicle() { Switch(getOutVehicleUI, false); }

}  // namespace Korvex::UI
