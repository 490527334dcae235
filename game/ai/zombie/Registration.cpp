/*
 * Describes the zombie's data and components to the content registry, binding each content name to
 * a C++ member so that level content can fill fields and call operations by name. It also sets the
 * shared receiver through which a player bullet reaches a ZombieDamagable.
 */
#include "game/ai/zombie/Registration.h"

#include "engine/content/ValueKinds.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Graphics.h"
#include "game/ai/zombie/ZombieBehaviour.h"
#include "game/ai/zombie/ZombieBehaviourDebug.h"
#include "game/ai/zombie/ZombieDamagable.h"
#include "game/ai/zombie/ZombieHealthBar.h"
#include "game/ai/zombie/ZombieRadarableObject.h"
#include "game/projectiles/BulletReceivers.h"
#include "game/projectiles/PlayerBullet.h"

namespace Korvex {

void RegisterZombieTypes(kx::content::Registry& r) {
  // Waypoint is a plain record, not a component; it is the element type of the waypoints list
  // bound below.
  r.Record<Waypoint>("Korvex.Waypoint")
      .Field("Destination", &Waypoint::Destination)
      .Field("WaitTime", &Waypoint::WaitTime);

  using ZB = ZombieBehaviour;
  // The walk and run speeds and the inner and outer attack radii are not bound here: they are
  // compile-time constants, the same for each zombie.
  r.Component<ZB>("Korvex.ZombieBehaviour", "Nimbra.Core.Base")
      .Field("fov", &ZB::fov)
      .Field("playerDetectionRadius", &ZB::playerDetectionRadius)
      .Field("visionPosition", &ZB::visionPosition)
      .Field("visionLayers", &ZB::visionLayers)
      .Field("damage", &ZB::damage)
      .Field("AttackSphereRadius", &ZB::AttackSphereRadius)
      .Field("AttackSphereOffset", &ZB::AttackSphereOffset)
      .Field("waypoints", &ZB::waypoints)
      .Field("bloodEffect", &ZB::bloodEffect)
      .Field("dieTime", &ZB::dieTime)
      .Field("hp", &ZB::hp)
      .Operation("OnAttack", &ZB::OnAttack)
      .Operation("OnVehicleCollision", &ZB::OnVehicleCollision)
      .Operation("OnPlayerDied", &ZB::OnPlayerDied);

  r.Component<ZombieDamagable>("Korvex.ZombieDamagable", "Nimbra.Core.Base")
      .Field("_damageMultiplier", &ZombieDamagable::_damageMultiplier);
  // Adds no field of its own and names ZombieDamagable as its base, which is where
  // _damageMultiplier is bound.
  r.Component<ZombieDamagableHead>("Korvex.ZombieDamagableHead", "Korvex.ZombieDamagable");
  // Both fields are inherited from ActorHealthBar, yet they are bound under this component's own
  // name.
  r.Component<ZombieHealthBar>("Korvex.ZombieHealthBar", "Nimbra.Core.Base")
      .Field("holder", &ZombieHealthBar::holder)
      .Field("fillImage", &ZombieHealthBar::fillImage);
  r.Component<ZombieRadarableObject>("Korvex.ZombieRadarableObject", "Korvex.UI.RadarableObject");
  r.Component<ZombieBehaviourDebug>("Korvex.ZombieBehaviourDebug", "Nimbra.Core.Base");

  // Player bullets reach the zombies through their hit zones, heads included.
  BulletReceivers::zombieDamagable =
      BulletReceivers::Calls<ZombieDamagable, PlayerBullet>(&ZombieDamagable::OnBulletHit);
}

}  // namespace Korvex
