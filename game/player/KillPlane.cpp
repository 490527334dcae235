#include "game/player/KillPlane.h"

#include "engine/scene/World.h"
#include "game/player/PlayerBehaviour.h"

namespace Korvex {

void KillPlane::Update() {
  PlayerBehaviour* p = player_.Get();
  if (!p) {
    if (searchIn_-- > 0) return;
    searchIn_ = 30;  // a level without a player looks again twice a second
    p = world()->FindObjectOfType<PlayerBehaviour>();
    player_ = p;
    if (!p) return;
  }
  if (p->IsAlive() && p->transform()->Position().y < height) p->Die();
}

}  // namespace Korvex
