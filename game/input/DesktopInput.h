#pragma once
// Keyboard and mouse turned into the shared input state and the request events, in desktop levels.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/input/InputTypes.h"
#include "engine/scene/Component.h"

namespace Korvex {

class DesktopInput : public kx::Component {
 public:
  std::string_view TypeName() const override { return "DesktopInput"; }

  float mouseSensitivity = 4.0f;
  bool isCursorLocked = true;  // whether this component manages the cursor lock at all
  kx::KeyCode runKeyCode = kx::KeyCode::LeftShift;
  kx::KeyCode jumpKeyCode = kx::KeyCode::Space;
  kx::KeyCode crouchKeyCode = kx::KeyCode::C;
  kx::KeyCode reloadKeyCode = kx::KeyCode::R;
  kx::KeyCode dropWeaponKeyCode = kx::KeyCode::K;
  kx::KeyCode grenadeKeyCode = kx::KeyCode::G;
  kx::KeyCode chooseWeaponKeyCode = kx::KeyCode::P;
  // Index i asks for slot i - 1, so the main-row digits 1..9 are slots 0..8 and 0 is -1.
  std::vector<kx::KeyCode> swapWeaponKeyCodes{kx::KeyCode::Alpha0, kx::KeyCode::Alpha1, kx::KeyCode::Alpha2,
                                              kx::KeyCode::Alpha3, kx::KeyCode::Alpha4, kx::KeyCode::Alpha5,
                                              kx::KeyCode::Alpha6, kx::KeyCode::Alpha7, kx::KeyCode::Alpha8,
                                              kx::KeyCode::Alpha9};
  kx::KeyCode carBrakeKeyCode = kx::KeyCode::Space;
  kx::KeyCode useVehicleKeyCode = kx::KeyCode::F;
  kx::KeyCode pauseGameKeyCode = kx::KeyCode::Escape;
  kx::KeyCode fireKeyCode = kx::KeyCode::Mouse0;  // held
  kx::KeyCode aimKeyCode = kx::KeyCode::Mouse1;
  bool isWeaponChoose = false;  // the weapon choice key is held

  void LockCursor();
  void UnlockCursor();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void OnGamePaused();
  void OnGameResumed();
  void OnPlayerDied();

  // Takes the player's rebound keys, look sensitivities and invert when they change.
  void RefreshBindings();
  // Look sensitivity per axis: the stored one, else the level's mouseSensitivity.
  float SensitivityX() const { return storedSensitivityX_ > 0.0f ? storedSensitivityX_ : mouseSensitivity; }
  float SensitivityY() const { return storedSensitivityY_ > 0.0f ? storedSensitivityY_ : mouseSensitivity; }

  bool subscribed_ = false;
  uint32_t bindingsVersion_ = 0;
  std::vector<kx::KeyCode> levelKeys_;
  float storedSensitivityX_ = 0.0f;
  float storedSensitivityY_ = 0.0f;
  bool invertLook_ = false;
};

}  // namespace Korvex
