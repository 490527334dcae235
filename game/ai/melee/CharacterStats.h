#pragma once
// A melee character's statistics, derived from its strength, intelligence and faith.
#include <string>

namespace Orvane {

class CharacterStats {
 public:
  // A multiplier above 10 or of exactly 0 becomes 1.75. Logs the multiplier and the damage.
  CharacterStats(float m_StatsMultiplier, int m_Strength, int m_Intelligence, int m_Faith);

  // Hit points, speed and damage from the attributes (integer products and divisions).
  void CalculateExtensionStats();
  // Raises the level and the attributes; the derived values stay until recalculated.
  void LevelUp();

  int Level() const { return m_Level; }
  int Strength() const { return m_Strength; }
  int Intelligence() const { return m_Intelligence; }
  int Faith() const { return m_Faith; }
  float HitPoints() const { return m_HitPoints; }
  float MovementSpeed() const { return m_MovementSpeed; }
  float AttackDamage() const { return m_AttackDamage; }
  float PhysicalDamage() const { return m_PhysicalDamage; }
  float MentalDamage() const { return m_MentalDamage; }
  float SpiritualDamage() const { return m_SpiritualDamage; }

  float StatsMultiplier() const { return m_StatsMultiplier; }
  void SetStatsMultiplier(float v) { m_StatsMultiplier = v; }
  float DetectionRadius() const { return m_DetectionRadius; }
  void SetDetectionRadius(float v) { m_DetectionRadius = v; }
  float AttackRange() const { return m_AttackRange; }
  void SetAttackRange(float v) { m_AttackRange = v; }
  float DamageAngle() const { return m_DamageAngle; }
  void SetDamageAngle(float v) { m_DamageAngle = v; }

 private:
  int m_Level = 1;
  float m_StatsMultiplier = 1.75f;
  int m_Strength = 0;
  int m_Intelligence = 0;
  int m_Faith = 0;
  float m_HitPoints = 0.0f;
  float m_MovementSpeed = 0.0f;
  float m_AttackDamage = 0.0f;
  float m_PhysicalDamage = 0.0f;
  float m_MentalDamage = 0.0f;
  float m_SpiritualDamage = 0.0f;
  float m_DetectionRadius = 0.0f;
  float m_AttackRange = 0.0f;
  float m_DamageAngle = 0.0f;
};

// A float as the logs write it: the shortest text that reads back as the same value ("15.75").
std::string FloatText(float value);

}  // namespace Orvane
