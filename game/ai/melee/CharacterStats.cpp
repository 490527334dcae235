/*
 * Turns three attributes and a multiplier into stored hit points, speed and damage. The
 * constructor corrects the multiplier before it calculates, so the damage uses the corrected
 * value, and the getters return what was last stored.
 */
#include "game/ai/melee/CharacterStats.h"

#include <charconv>
#include <cstdint>

#include "engine/core/Log.h"

namespace Orvane {

std::string FloatText(float value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating zero, so the end pointer it returns sets the length.
  return std::string(buffer, result.ptr);
}

CharacterStats::CharacterStats(float m_StatsMultiplier_, int m_Strength_, int m_Intelligence_, int m_Faith_)
    : m_StatsMultiplier(m_StatsMultiplier_),
      m_Strength(m_Strength_),
      m_Intelligence(m_Intelligence_),
      m_Faith(m_Faith_) {
  if (m_StatsMultiplier > 10.0f || m_StatsMultiplier == 0.0f) m_StatsMultiplier = 1.75f;
  CalculateExtensionStats();
}

void CharacterStats::CalculateExtensionStats() {
  // The product is taken in 64 bits: large attributes from level data must not overflow.
  int64_t product = static_cast<int64_t>(m_Strength) * m_Intelligence * m_Faith;
  m_HitPoints = static_cast<float>(product);
  // Each attribute is divided before the sum and loses its remainder: 19, 19 and 19 give 1 + 1 + 1
  // + 3 = 6, and values below 10 add nothing.
  m_MovementSpeed = static_cast<float>(m_Strength / 10 + m_Intelligence / 10 + m_Faith / 10 + 3);
  kx::Log::Info("Stats Mult: " + FloatText(m_StatsMultiplier));
  m_PhysicalDamage = m_StatsMultiplier * static_cast<float>(m_Strength);
  m_MentalDamage = m_StatsMultiplier * static_cast<float>(m_Intelligence);
  m_SpiritualDamage = m_StatsMultiplier * static_cast<float>(m_Faith);
  m_AttackDamage = m_PhysicalDamage + m_MentalDamage + m_SpiritualDamage;
  kx::Log::Info("Damage: " + FloatText(m_AttackDamage));
}

void CharacterStats::LevelUp() {
  m_Level += 1;
  m_Strength += 5;
  m_Intelligence += 3;
  m_Faith += 1;
}

}  // namespace Orvane
