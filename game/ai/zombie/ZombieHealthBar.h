#pragma once
// The bar over a zombie's head: filled to hp / 100, turned upright toward the player each frame,
// gone at death.
#include "engine/core/Handle.h"
#include "game/core/Base.h"

namespace kx {
class GameObject;
class Image;
}  // namespace kx

namespace Korvex {

class ZombieBehaviour;

class ZombieHealthBar : public Nimbra::Core::Base {
 public:
  std::string_view TypeName() const override { return "ZombieHealthBar"; }

  kx::Handle<kx::GameObject> holder;
  kx::Handle<kx::Image> fillImage;

  void UpdateHP();
  void OnHpChanged() { UpdateHP(); }
  void OnDied();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  kx::Handle<ZombieBehaviour> zombie;
  kx::Handle<kx::GameObject> player;
  int hpListener_ = 0, diedListener_ = 0;
};

}  // namespace Korvex
