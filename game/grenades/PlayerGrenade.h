#pragma once
// The player's grenade: its blast kills soldiers and zombies in reach, blows up vehicles and can
// kill the player; a small fuse display (a fill and a "05s" label) travels with it.
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "game/grenades/AbstractGrenade.h"

namespace kx {
class Image;
class Text;
}  // namespace kx

namespace Korvex {

class PlayerGrenade : public AbstractGrenade {
 public:
  PlayerGrenade() {
    delay = 5.0f;
    explosionRadius = 5.0f;
    explosionForce = 1000.0f;
  }
  std::string_view TypeName() const override { return "PlayerGrenade"; }

  kx::Handle<kx::Image> fillImage;  // may be none
  kx::Handle<kx::Text> infoText;    // may be none

  void Update() override;
  void LateUpdate() override;

  // "{0:00}s" of the fuse left, rounded up: "05s" at the start of a 5 s fuse.
  static void FormatFuse(float secondsLeft, std::string& out);

 protected:
  void AbstractImpact(std::span<kx::Collider* const> colliders) override;

 private:
  std::vector<kx::Component*> struck_;
  std::string label_;
};

}  // namespace Korvex
