/*
 * Enters the grenade components in the content registry under their "Korvex." names, then fills
 * the static GrenadeReceivers slots with the member functions a blast is to reach. The registry
 * entries tie field names in content to members. The receiver slots are shared by the whole
 * program, so running this again simply assigns the same handlers.
 */
#include "game/grenades/Registration.h"

#include "engine/audio/AudioSource.h"
#include "engine/content/ValueKinds.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Graphics.h"
#include "game/ai/enemy/EnemyBehaviour.h"
#include "game/ai/zombie/ZombieBehaviour.h"
#include "game/grenades/AbstractGrenade.h"
#include "game/grenades/GrenadeReceivers.h"
#include "game/grenades/PlayerGrenade.h"
#include "game/grenades/PlayerGrenadeProjectile.h"
#include "game/player/PlayerBehaviour.h"
#include "game/vehicles/VehicleHP.h"

namespace Korvex {

void RegisterGrenadeTypes(kx::content::Registry& r) {
  r.Component<AbstractGrenade>("Korvex.AbstractGrenade")
      .Field("delay", &AbstractGrenade::delay)
      .Field("explosionRadius", &AbstractGrenade::explosionRadius)
      .Field("explosionForce", &AbstractGrenade::explosionForce)
      .Field("explosionParticle", &AbstractGrenade::explosionParticle)
      .Field("explosionSound", &AbstractGrenade::explosionSound);
  // The second name points to the base entry made just above, so only the two fields PlayerGrenade
  // adds are listed. Keep the base registered first.
  r.Component<PlayerGrenade>("Korvex.PlayerGrenade", "Korvex.AbstractGrenade")
      .Field("fillImage", &PlayerGrenade::fillImage)
      .Field("infoText", &PlayerGrenade::infoText);
  // The coroutine handle is public too but is left out: it is running state, not a setting for a
  // level to give.
  r.Component<PlayerGrenadeProjectile>("Korvex.PlayerGrenadeProjectile")
      .Field("lineRenderer", &PlayerGrenadeProjectile::lineRenderer)
      .Field("landingRing", &PlayerGrenadeProjectile::landingRing)
      .Field("ringRadius", &PlayerGrenadeProjectile::ringRadius);

  // The blast switches a soldier to its death, blows up a vehicle, and reaches the player and the
  // zombies through their grenade entry points.
  GrenadeReceivers::enemy = GrenadeReceivers::Calls(&EnemyBehaviour::OnGrenadeHit);
  GrenadeReceivers::vehicle = GrenadeReceivers::Calls(&VehicleHP::Explode);
  GrenadeReceivers::player = GrenadeReceivers::Calls(&PlayerBehaviour::OnGrenadeHit);
  GrenadeReceivers::zombie = GrenadeReceivers::Calls(&ZombieBehaviour::OnGrenadeHit);
}

}  // namespace Korvex
