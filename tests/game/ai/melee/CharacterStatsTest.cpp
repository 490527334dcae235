/*
 * Pins the arithmetic that turns three attributes and a multiplier into hit points, speed and
 * damage. Hit points are the product of the attributes, speed is 3 plus the whole tenths of each,
 * and each damage part is one attribute times the multiplier. The constructor derives these values
 * itself; after LevelUp they stay old until CalculateExtensionStats is called.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/ai/melee/CharacterStats.h"

namespace Orvane {
namespace {

// One row: the constructor's arguments, then the values expected from them. usedMultiplier differs
// from multiplier where the constructor replaces it. The two texts must match the log exactly,
// without trailing zeros.
struct StatsCase {
  float multiplier;
  int strength, intelligence, faith;
  float usedMultiplier, hitPoints, speed, physical, mental, spiritual;
  const char* multText;
  const char* damageText;
};

TEST(CharacterStats, DerivedValuesFollowTheAttributesWithIntegerDivisions) {
  kx::Log::SetEcho(false);
  const StatsCase cases[] = {
      // The defaults: 27 hit points, speed 3, 5.25 per part, 15.75 a blow.
      {1.75f, 3, 3, 3, 1.75f, 27, 3, 5.25f, 5.25f, 5.25f, "Stats Mult: 1.75", "Damage: 15.75"},
      // Each tenth drops its remainder on its own: 19/10 + 10/10 + 9/10 = 2.
      {2.0f, 19, 10, 9, 2.0f, 1710, 5, 38, 20, 18, "Stats Mult: 2", "Damage: 76"},
      // Multipliers above 10 and exactly 0 become 1.75; a zero attribute zeroes the hit points.
      {12.0f, 25, 1, 0, 1.75f, 0, 5, 43.75f, 1.75f, 0, "Stats Mult: 1.75", "Damage: 45.5"},
      {0.0f, 10, 10, 10, 1.75f, 1000, 6, 17.5f, 17.5f, 17.5f, "Stats Mult: 1.75", "Damage: 52.5"},
      {10.0f, 1, 1, 1, 10.0f, 1, 3, 10, 10, 10, "Stats Mult: 10", "Damage: 30"},
      // Negative values stay, and their tenths round towards zero.
      {-2.0f, -15, 4, 4, -2.0f, -240, 2, 30, -8, -8, "Stats Mult: -2", "Damage: 14"},
      // Products beyond the range of an int stay right.
      {1.0f, 2000, 2000, 2000, 1.0f, 8e9f, 603, 2000, 2000, 2000, "Stats Mult: 1", "Damage: 6000"},
  };
  for (const StatsCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.multiplier << " " << c.strength << "/" << c.intelligence << "/"
                                    << c.faith);
    // Emptied for each row, so the two entries counted below are those of this one construction,
    // multiplier first.
    kx::Log::Clear();
    CharacterStats s(c.multiplier, c.strength, c.intelligence, c.faith);
    EXPECT_EQ(s.Level(), 1);
    EXPECT_FLOAT_EQ(s.StatsMultiplier(), c.usedMultiplier);
    EXPECT_FLOAT_EQ(s.HitPoints(), c.hitPoints);
    EXPECT_FLOAT_EQ(s.MovementSpeed(), c.speed);
    EXPECT_FLOAT_EQ(s.PhysicalDamage(), c.physical);
    EXPECT_FLOAT_EQ(s.MentalDamage(), c.mental);
    EXPECT_FLOAT_EQ(s.SpiritualDamage(), c.spiritual);
    EXPECT_FLOAT_EQ(s.AttackDamage(), c.physical + c.mental + c.spiritual);
    const auto& log = kx::Log::Entries();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].message, c.multText);
    EXPECT_EQ(log[1].message, c.damageText);
  }
}

TEST(CharacterStats, LevellingUpRaisesTheAttributesButNotTheDerivedValues) {
  kx::Log::SetEcho(false);
  CharacterStats s(1.75f, 3, 3, 3);
  s.LevelUp();
  EXPECT_EQ(s.Level(), 2);
  // A level adds 5 strength, 3 intelligence and 1 faith.
  EXPECT_EQ(s.Strength(), 8);
  EXPECT_EQ(s.Intelligence(), 6);
  EXPECT_EQ(s.Faith(), 4);
  EXPECT_FLOAT_EQ(s.HitPoints(), 27);
  EXPECT_FLOAT_EQ(s.AttackDamage(), 15.75f);
  s.CalculateExtensionStats();
  // 8 * 6 * 4 = 192 hit points, and 1.75 * 18 = 31.5 damage.
  EXPECT_FLOAT_EQ(s.HitPoints(), 192);
  EXPECT_FLOAT_EQ(s.AttackDamage(), 31.5f);
}

}  // namespace
}  // namespace Orvane
