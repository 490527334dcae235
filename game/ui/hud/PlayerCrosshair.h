#pragma once
// The crosshair: one image when nothing hostile is under the aim, another over a soldier or a
// zombie (alive or dead), and none while the player cannot shoot from the hip.
#include "engine/core/Handle.h"
#include "game/core/ui/CanvasElement.h"

namespace kx {
class Image;
class Transform;
}  // namespace kx

namespace Korvex {
class PlayerBehaviour;
}

namespace Korvex::UI {

class PlayerCrosshair : public Nimbra::UI::CanvasElement {
 public:
  std::string_view TypeName() const override { return "PlayerCrosshair"; }

  kx::Handle<kx::Image> peacefulCrosshair;
  kx::Handle<kx::Image> enemyCrosshair;
  bool showCrosshairWhileRunning = true;

  // Whether the object or one of its ancestors is a soldier or a zombie.
  static bool IsHostile(const kx::Transform* t);

  void Subscribe() override;
  void Unsubscribe() override;
  void Start() override;
  void Update() override;
  void UpdateAim();

 private:
  kx::Handle<PlayerBehaviour> _player;
};

}  // namespace Korvex::UI
