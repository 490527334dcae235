/*
 * On start, passes the PlayerBehaviour beside it to the menu-weapon helper, or does nothing
 * without one.
 */
#include "game/player/PlayerMenuWeapon.h"

#include "game/player/PlayerBehaviour.h"

namespace Korvex {

void PlayerMenuWeapon::Start() {
  if (PlayerBehaviour* player = GetComponent<PlayerBehaviour>())
    PlayerBehaviour::SelectMenuWeaponUtil(player).SelectMenuWeapon();
}

}  // namespace Korvex
