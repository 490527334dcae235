/*
 * Reads the game controller each frame, writing sticks to the static InputController and sending
 * button presses as Events. Update settles what may run: during a pause only the start button
 * counts, the sticks are written only while the pad is the last device used, and requests are
 * raised either way. The aim events subscribed in Awake set aiming_, which slows the look. Both
 * helpers that read the pad rely on Update having checked that an input system exists.
 */
#include "game/input/PadInput.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/scene/World.h"
#include "game/core/Events.h"
#include "game/core/InputController.h"
#include "game/input/SaveLoad.h"
#include "game/player/PlayerBehaviour.h"
#include "game/ui/menu/GameManager.h"

namespace Korvex {

using kx::PadAxis;
using kx::PadButton;
using Nimbra::Bind;
using Nimbra::Events;

namespace {

bool Down(const kx::InputSystem& in, PadButton b) { return in.GetPadButtonDown(b); }

}  // namespace

void PadInput::Awake() {
  Events::PlayerAimActivated += Bind(this, &PadInput::OnPlayerAimActivated);
  Events::PlayerAimDeactivated += Bind(this, &PadInput::OnPlayerAimDeactivated);
  subscribed_ = true;
}

void PadInput::OnDestroy() {
  if (!subscribed_) return;
  subscribed_ = false;
  Events::PlayerAimActivated -= Bind(this, &PadInput::OnPlayerAimActivated);
  Events::PlayerAimDeactivated -= Bind(this, &PadInput::OnPlayerAimDeactivated);
}

void PadInput::OnValidate() {
  lookSensitivity = kx::Mathf::Clamp(lookSensitivity, 0.0f, 2000.0f);
  aimingLookScale = kx::Mathf::Clamp(aimingLookScale, 0.0f, 1.0f);
  stickDeadZone = kx::Mathf::Clamp(stickDeadZone, 0.0f, 0.9f);
  // The lower bound matters: with a threshold of 0 a trigger at rest would count as pulled, and
  // aim would never see a fresh press.
  triggerThreshold = kx::Mathf::Clamp(triggerThreshold, 0.05f, 1.0f);
}

// Aiming scales whichever sensitivity was picked, the level's or the stored one.
float PadInput::LookSensitivity() const {
  float s = lookSensitivity > 0.0f ? lookSensitivity : SaveLoad::PadSensitivity();
  return aiming_ ? s * aimingLookScale : s;
}

float PadInput::Stick(float v) const { return std::fabs(v) < stickDeadZone ? 0.0f : v; }

void PadInput::Update() {
  const kx::InputSystem* in = kx::Input::System();
  if (!in) return;
  const bool padInUse = in->LastDevice() == kx::InputDevice::Pad;

  if (GameManager::IsGamePaused()) {
    if (padInUse) {
      InputController::VerticalRotation = 0.0f;
      InputController::HorizontalRotation = 0.0f;
    }
    // Nothing on screen can be pointed at with a pad, so start also resumes.
    if (Down(*in, PadButton::Start)) Events::GameResumeRequested.Call();
    // Leaving here also keeps the start press that resumes from reaching RaiseRequests in the same
    // frame and asking for a pause again.
    return;
  }

  // When another device takes over it writes its own values from its first frame on, whichever
  // input runs first, so the sticks leave the state as it is.
  if (padInUse) WriteSticks(gameObject()->world()->time().unscaledDeltaTime);
  RaiseRequests();
}

void PadInput::WriteSticks(float dt) {
  const kx::InputSystem& in = *kx::Input::System();
  InputController::HorizontalMovement = Stick(in.GetPadAxis(PadAxis::LeftX));
  InputController::VerticalMovement = Stick(in.GetPadAxis(PadAxis::LeftY));
  // A stick gives a speed, so it is multiplied by the frame time to get degrees for this frame:
  // half deflection at 100 degrees per second over 0.02 s turns 1 degree, or 0.4 while aiming at
  // the default scale.
  const float look = LookSensitivity() * dt;
  InputController::HorizontalRotation = Stick(in.GetPadAxis(PadAxis::RightX)) * look;
  InputController::VerticalRotation = Stick(in.GetPadAxis(PadAxis::RightY)) * look;
  InputController::IsRun = in.GetPadButton(PadButton::LeftStick);
  InputController::IsBrakePressed = in.GetPadButton(PadButton::A);
}

void PadInput::RaiseRequests() {
  const kx::InputSystem& in = *kx::Input::System();
  // The left trigger is analog: it aims when it crosses the threshold, as a press would.
  const bool trigger = in.GetPadAxis(PadAxis::LeftTrigger) >= triggerThreshold;
  // Only the frame that crosses the threshold counts. The old state must be compared before the
  // next line replaces it, or no press would ever be seen.
  const bool aimPressed = trigger && !leftTrigger_;
  leftTrigger_ = trigger;

  // The same order as the keyboard's.
  if (Down(in, PadButton::Start)) Events::GamePauseRequested.Call();
  if (Down(in, PadButton::A)) Events::JumpRequested.Call();
  if (Down(in, PadButton::B)) Events::CrouchRequested.Call();
  if (in.GetPadButton(PadButton::RightTrigger)) Events::FireRequested.Call();
  if (Down(in, PadButton::X)) Events::ReloadRequested.Call();
  if (aimPressed) Events::AimActivateRequested.Call();
  if (Down(in, PadButton::Y)) SwapToNextGun();
  const PadButton slots[] = {PadButton::DPadUp, PadButton::DPadRight, PadButton::DPadDown,
                             PadButton::DPadLeft};
  // The position in the array is the slot asked for, so up is 0 and left is 3.
  for (int i = 0; i < 4; ++i)
    if (Down(in, slots[i])) Events::SwapWeaponRequested.Call(i);
  if (Down(in, PadButton::LeftShoulder))
    Events::GrenadeStartThrowRequest.Call();
  else if (in.GetPadButtonUp(PadButton::LeftShoulder))
    Events::GrenadeFinishThrowRequest.Call();
  if (Down(in, PadButton::RightShoulder)) Events::UseVehicleRequested.Call();
}

void PadInput::SwapToNextGun() {
  const PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  if (!player) return;
  const auto& guns = player->weaponSettings.AllWeapons;
  const int n = static_cast<int>(guns.size());
  const int current = player->CurrentWeaponIndex();
  // Walks forward from the current slot, wrapping round and skipping empty ones. With 4 slots and
  // slot 2 in hand it tries 3, 0, 1 and then 2, which is passed over as the current one. With no
  // gun in hand it begins at slot 0. An empty list never enters the loop, so there is no division
  // by zero, and if no other gun is found nothing is sent.
  for (int step = 1; step <= n; ++step) {
    int slot = ((current < 0 ? -1 : current) + step) % n;
    if (slot < 0) slot += n;
    if (slot != current && guns[static_cast<size_t>(slot)].Get()) {
      Events::SwapWeaponRequested.Call(slot);
      return;
    }
  }
}

}  // namespace Korvex
