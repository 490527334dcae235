#pragma once
// The melee character: tunable settings, statistics, current hit points and the damage handling.
// Blows arrive as the message "ReceiveDamage"; the stagger and death animations end in
// ResumeFromDamage and CharacterDead.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "game/ai/melee/CharacterStates.h"
#include "game/ai/melee/CharacterStats.h"

namespace kx {
class Animator;
class GameObject;
}  // namespace kx

namespace Orvane {

class Character : public kx::Component {
 public:
  // Settings edited in the level data.
  float m_StatsMultiplier = 1.75f;
  int m_Strength = 3;
  int m_Intelligence = 3;
  int m_Faith = 3;
  float m_DetectionRadius = 20.0f;
  float m_AttackRange = 7.0f;
  float m_DamageAngle = 90.0f;  // the whole cone, half on each side of forward
  bool canAttack = true;
  std::vector<std::string> enemyTags;
  std::vector<kx::Handle<kx::GameObject>> patrolPoints;
  bool patrolInOrder = true;
  bool isPatrolling = false;
  bool enableHeadLook = false;
  float headLookIntensity = 1.0f;

  // Run-time values, mirrored from the statistics by UpdateStats.
  std::optional<CharacterStats> stats;
  int level = 0;
  float attackDamage = 0.0f;
  float physicalDamage = 0.0f;
  float mentalDamage = 0.0f;
  float spiritualDamage = 0.0f;
  int CURRENT_STATE = CharacterStates::STATE_IDLE;

  float HitPoints() const { return hitPoints_; }
  float MovementSpeed() const { return movementSpeed_; }
  float Damage() const { return damage_; }
  bool IsStunned() const { return isStunned_; }
  kx::Animator* animator() const { return animator_.Get(); }

  void Start() override;
  // The patrol override and the statistics; controllers add their behaviour.
  void Update() override;

  // Copies the settings into the statistics and mirrors the statistics. The current hit points are
  // refilled only when the statistics' full hit points change, so damage adds up.
  void UpdateStats();

  virtual void ReceiveDamage(float damage);
  // Animation events: the end of the stagger and of the death.
  virtual void ResumeFromDamage();
  virtual void CharacterDead();

 protected:
  // Step 1 of every frame: patrol mode overrides the state.
  void ApplyPatrolOverride();
  void SetBool(const char* name, bool value);

  kx::Handle<kx::Animator> animator_;

 private:
  float hitPoints_ = 0.0f;
  float movementSpeed_ = 0.0f;
  float damage_ = 0.0f;
  bool isStunned_ = false;
  std::optional<float> refilledFrom_;  // the full hit points the current ones were last filled to
};

}  // namespace Orvane
