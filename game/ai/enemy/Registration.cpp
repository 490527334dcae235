/*
 * Describes the soldier's enums, records and components to the content registry under string
 * names, then connects player bullets to the hit zones. Enums come before the records that hold
 * them, records before the components that use them, and EnemyDamagable before the head zone that
 * names it as base. The receiver is given a pointer to a virtual method, so a bullet on a head
 * zone still reaches the head's own override.
 */
#include "game/ai/enemy/Registration.h"

#include "engine/audio/AudioSource.h"
#include "engine/content/ValueKinds.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Graphics.h"
#include "game/ai/enemy/EnemyBehaviour.h"
#include "game/ai/enemy/EnemyBehaviourDebug.h"
#include "game/ai/enemy/EnemyDamagable.h"
#include "game/ai/enemy/EnemyGenerator.h"
#include "game/ai/enemy/EnemyHealthBar.h"
#include "game/ai/enemy/EnemyRadarableObject.h"
#include "game/ai/enemy/EnemyWeapon.h"
#include "game/projectiles/BulletReceivers.h"
#include "game/projectiles/PlayerBullet.h"

namespace Korvex {

void RegisterEnemyTypes(kx::content::Registry& r) {
  // The names are plain strings, so renaming a C++ enumerator or member leaves its registered name
  // as it was.
  r.Enum<AttackMotion>("Korvex.AttackMotion",
                       {{"None", AttackMotion::None}, {"Strafe", AttackMotion::Strafe}});
  r.Enum<SearchSettings>("Korvex.SearchSettings",
                         {{"None", SearchSettings::None}, {"Search", SearchSettings::Search}});
  r.Record<EnemyVisionSettings>("Korvex.EnemyVisionSettings")
      .Field("fov", &EnemyVisionSettings::fov)
      .Field("VisionPosition", &EnemyVisionSettings::VisionPosition)
      .Field("VisionLayers", &EnemyVisionSettings::VisionLayers);
  // Registered ahead of the patrolling record, whose Waypoints list is made of these.
  r.Record<WaypointBase>("Korvex.WaypointBase")
      .Field("Destination", &WaypointBase::Destination)
      .Field("WaitTime", &WaypointBase::WaitTime);
  r.Record<EnemyPatrollingSettings>("Korvex.EnemyPatrollingSettings")
      .Field("Waypoints", &EnemyPatrollingSettings::Waypoints);
  // TimeBeforeShot is subtracted from the weapon's ShootFrequency, which is set on another
  // component. Tune the two together and keep this one smaller, or no time is left for the aim to
  // follow the player.
  r.Record<EnemyWeaponSettings>("Korvex.EnemyWeaponSettings")
      .Field("Weapon", &EnemyWeaponSettings::Weapon)
      .Field("TimeBeforeShot", &EnemyWeaponSettings::TimeBeforeShot);
  // EnemyDieTime sets how long both the body and the dropped Items remain.
  r.Record<EnemyDeathSettings>("Korvex.EnemyDeathSettings")
      .Field("IsRagdolled", &EnemyDeathSettings::IsRagdolled)
      .Field("EnemyDieTime", &EnemyDeathSettings::EnemyDieTime)
      .Field("Items", &EnemyDeathSettings::Items);
  r.Record<EnemySettingsIK>("Korvex.EnemySettingsIK")
      .Field("Spine", &EnemySettingsIK::Spine)
      .Field("SpineRotation", &EnemySettingsIK::SpineRotation);
  r.Record<EnemyAIBehaviour>("Korvex.EnemyAIBehaviour")
      .Field("AttackMotion", &EnemyAIBehaviour::AttackMotion)
      .Field("SearchSettings", &EnemyAIBehaviour::SearchSettings);

  using E = EnemyBehaviour;
  // Only authored values are listed; the spine aim fields are left out because the attack states
  // write them during play. A soldier given 50 hp starts with a half-full bar, as the bar divides
  // by 100.
  r.Component<E>("Korvex.EnemyBehaviour", "Nimbra.Core.Base")
      .Field("VisionSettings", &E::VisionSettings)
      .Field("PatrollingSettings", &E::PatrollingSettings)
      .Field("WeaponSettings", &E::WeaponSettings)
      .Field("DeathSettings", &E::DeathSettings)
      .Field("SettingsIK", &E::SettingsIK)
      .Field("AI_Behaviour", &E::AI_Behaviour)
      .Field("InnerAttackRadius", &E::InnerAttackRadius)
      .Field("OuterAttackRadius", &E::OuterAttackRadius)
      .Field("MaxPlayerDetectionRadius", &E::MaxPlayerDetectionRadius)
      .Field("BloodEffect", &E::BloodEffect)
      .Field("hp", &E::hp)
      .Operation("OnVehicleCollision", &E::OnVehicleCollision)
      .Operation("OnPlayerDied", &E::OnPlayerDied);

  using W = EnemyWeapon;
  // The cool-down flag and shot count are not registered, so a weapon starts ready to fire with no
  // shots counted.
  r.Component<W>("Korvex.EnemyWeapon", "Nimbra.Core.Base")
      .Field("BulletPrefab", &W::BulletPrefab)
      .Field("BulletPosition", &W::BulletPosition)
      .Field("ShootFrequency", &W::ShootFrequency)
      .Field("FireSound", &W::FireSound)
      .Field("FireParticleSystem", &W::FireParticleSystem);

  r.Component<EnemyDamagable>("Korvex.EnemyDamagable", "Nimbra.Core.Base")
      .Field("_damageMultiplier", &EnemyDamagable::_damageMultiplier);
  // Adds no field of its own; the damage factor is declared on the base named here.
  r.Component<EnemyDamagableHead>("Korvex.EnemyDamagableHead", "Korvex.EnemyDamagable");

  r.Record<GenerationWave>("Korvex.GenerationWave")
      .Field("enemyPrefab", &GenerationWave::enemyPrefab)
      .Field("spawnPoints", &GenerationWave::spawnPoints);
  // The wave index and living count stay out, so they start at 0. Calling SpawnEnemies by name
  // spawns the current wave again and adds those soldiers to the count that must reach zero.
  r.Component<EnemyGenerator>("Korvex.EnemyGenerator", "Nimbra.Core.Base")
      .Field("generationWaves", &EnemyGenerator::generationWaves)
      .Operation("SpawnEnemies", &EnemyGenerator::SpawnEnemies);

  // Only the two display parts are set in content; the bar finds its soldier and the player itself
  // in Start.
  r.Component<EnemyHealthBar>("Korvex.EnemyHealthBar", "Nimbra.Core.Base")
      .Field("holder", &EnemyHealthBar::holder)
      .Field("fillImage", &EnemyHealthBar::fillImage);
  r.Component<EnemyRadarableObject>("Korvex.EnemyRadarableObject", "Korvex.UI.RadarableObject");
  r.Component<EnemyBehaviourDebug>("Korvex.EnemyBehaviourDebug", "Nimbra.Core.Base");

  // Player bullets reach the soldiers through their hit zones, heads included.
  BulletReceivers::enemyDamagable =
      BulletReceivers::Calls<EnemyDamagable, PlayerBullet>(&EnemyDamagable::OnBulletHit);
}

}  // namespace Korvex
