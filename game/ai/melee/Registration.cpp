/*
 * Ties text names to the melee components, their editable fields and the operations that can be
 * called on them by name. Types are registered one after another on the same registry, and a
 * derived type names its base and lists only what it adds. Values computed at run time are not
 * registered as fields.
 */
#include "game/ai/melee/Registration.h"

#include "engine/content/Registry.h"
#include "engine/content/ValueKinds.h"
#include "engine/ui/Graphics.h"
#include "game/ai/melee/ArenaCamera.h"
#include "game/ai/melee/BasicAIController.h"
#include "game/ai/melee/Character.h"
#include "game/ai/melee/Enemy.h"
#include "game/ai/melee/MeleeArenaTally.h"
#include "game/ai/melee/PlayerController.h"
#include "game/ai/melee/SimpleAIController.h"

namespace Korvex {

void RegisterMeleeTypes(kx::content::Registry& r) {
  using Orvane::Character;
  // Strength, intelligence and faith take effect through Start, which builds the statistics from
  // them, while the radius, range, angle and multiplier are copied again on each UpdateStats.
  // ReceiveDamage and the two animation events are virtual, so a call through these pointers
  // reaches a derived class's override.
  r.Component<Character>("Orvane.Character")
      .Field("m_StatsMultiplier", &Character::m_StatsMultiplier)
      .Field("m_Strength", &Character::m_Strength)
      .Field("m_Intelligence", &Character::m_Intelligence)
      .Field("m_Faith", &Character::m_Faith)
      .Field("m_DetectionRadius", &Character::m_DetectionRadius)
      .Field("m_AttackRange", &Character::m_AttackRange)
      .Field("m_DamageAngle", &Character::m_DamageAngle)
      .Field("canAttack", &Character::canAttack)
      .Field("enemyTags", &Character::enemyTags)
      .Field("patrolPoints", &Character::patrolPoints)
      .Field("patrolInOrder", &Character::patrolInOrder)
      .Field("isPatrolling", &Character::isPatrolling)
      .Field("enableHeadLook", &Character::enableHeadLook)
      .Field("headLookIntensity", &Character::headLookIntensity)
      .Operation("ReceiveDamage", &Character::ReceiveDamage)
      .Operation("ResumeFromDamage", &Character::ResumeFromDamage)
      .Operation("CharacterDead", &Character::CharacterDead);
  using Orvane::AI::BasicAIController;
  // Target, patrolTarget and patrolCount stay out because the scan and the patrol write them while
  // running.
  r.Component<BasicAIController>("Orvane.AI.BasicAIController", "Orvane.Character")
      .Field("headLookTarget", &BasicAIController::headLookTarget)
      .Operation("Attack", &BasicAIController::Attack);

  r.Component<SimpleAIController>("SimpleAIController")
      .Field("target", &SimpleAIController::target)
      .Field("followTarget", &SimpleAIController::followTarget)
      .Field("speed", &SimpleAIController::speed)
      .Field("stoppingDistance", &SimpleAIController::stoppingDistance)
      .Field("destroyOnCollision", &SimpleAIController::destroyOnCollision)
      .Field("orbit", &SimpleAIController::orbit);
  r.Component<Enemy>("Enemy").Field("Player", &Enemy::Player);
  // Adds no field: the higher speed comes from the constructor, so choosing this type name is what
  // makes a chaser faster.
  r.Component<EnemyHard>("EnemyHard", "Enemy");
  // The walking and turning speeds are private and not registered, so they keep the values from
  // the class.
  r.Component<PlayerController>("PlayerController")
      .Operation("ReceiveDamage", &PlayerController::ReceiveDamage);
  using Orvane::MeleeArenaTally;
  // Uses the same operation name as Character and PlayerController, which is also the string
  // BasicAIController::Attack sends, so a renamed operation has to change in all these places.
  r.Component<MeleeArenaTally>("Orvane.MeleeArenaTally")
      .Field("tallyText", &MeleeArenaTally::tallyText)
      .Field("quarry", &MeleeArenaTally::quarry)
      .Field("flashSeconds", &MeleeArenaTally::flashSeconds)
      .Operation("ReceiveDamage", &MeleeArenaTally::ReceiveDamage);
  using Orvane::ArenaCamera;
  // The camera's resting place is no field here: Start reads it from the transform's local
  // position.
  r.Component<ArenaCamera>("Orvane.ArenaCamera")
      .Field("pivotHeight", &ArenaCamera::pivotHeight)
      .Field("radius", &ArenaCamera::radius)
      .Field("nearest", &ArenaCamera::nearest);
}

}  // namespace Korvex
