/*
 * Keeps hit points and state in step with the level settings and the blows received. Start must
 * run first, since it creates the statistics and UpdateStats does nothing without them. After that
 * each Update settles the patrol state before it refreshes the figures.
 */
#include "game/ai/melee/Character.h"

#include "engine/animation/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace Orvane {

void Character::Start() {
  stats.emplace(m_StatsMultiplier, m_Strength, m_Intelligence, m_Faith);
  // Hit points from the first frame on: a blow that lands before the first update is not fatal.
  UpdateStats();
}

void Character::Update() {
  ApplyPatrolOverride();
  UpdateStats();
}

// Switching isPatrolling off moves only a character still in patrol to idle; any other state is
// kept.
void Character::ApplyPatrolOverride() {
  if (isPatrolling)
    CURRENT_STATE = CharacterStates::STATE_PATROL;
  else if (CURRENT_STATE == CharacterStates::STATE_PATROL)
    CURRENT_STATE = CharacterStates::STATE_IDLE;
}

void Character::UpdateStats() {
  if (!stats) return;
  stats->SetDetectionRadius(m_DetectionRadius);
  stats->SetAttackRange(m_AttackRange);
  stats->SetDamageAngle(m_DamageAngle);
  stats->SetStatsMultiplier(m_StatsMultiplier);
  level = stats->Level();
  attackDamage = stats->AttackDamage();
  physicalDamage = stats->PhysicalDamage();
  mentalDamage = stats->MentalDamage();
  spiritualDamage = stats->SpiritualDamage();
  // With attributes 3, 3 and 3 the full value is 27. A blow of 10 leaves 17, and it stays 17
  // because 27 still equals refilledFrom_.
  if (!refilledFrom_ || *refilledFrom_ != stats->HitPoints()) {
    hitPoints_ = stats->HitPoints();
    refilledFrom_ = stats->HitPoints();
  }
  damage_ = stats->AttackDamage();
  movementSpeed_ = stats->MovementSpeed();
}

void Character::SetBool(const char* name, bool value) {
  if (kx::Animator* a = animator_.Get()) a->SetBool(name, value);
}

void Character::ReceiveDamage(float damage) {
  isStunned_ = true;
  // A blow equal to the remaining hit points is fatal, and the stored value stops at 0 instead of
  // going negative.
  if (hitPoints_ - damage <= 0.0f) {
    hitPoints_ = 0.0f;
    SetBool("isDead", true);
    CURRENT_STATE = CharacterStates::STATE_DEAD;
  } else {
    hitPoints_ -= damage;
    if (kx::Animator* a = animator_.Get()) a->SetTrigger("isDamaged");
    CURRENT_STATE = CharacterStates::STATE_DAME;
  }
}

void Character::ResumeFromDamage() {
  CURRENT_STATE = CharacterStates::STATE_IDLE;
  isStunned_ = false;
}

void Character::CharacterDead() {
  if (kx::World* w = world()) w->Destroy(gameObject());
}

}  // namespace Orvane
