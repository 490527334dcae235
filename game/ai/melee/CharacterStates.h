#pragma once
// The melee character's states, held in Character::CURRENT_STATE.
namespace Orvane {

struct CharacterStates {
  static constexpr int STATE_IDLE = 0;
  static constexpr int STATE_DAME = 1;  // staggering after a hit
  static constexpr int STATE_ATTACK = 2;
  static constexpr int STATE_FOLLOW = 3;
  static constexpr int STATE_PATROL = 4;
  static constexpr int STATE_GUARD = 5;  // declared; nothing enters it
  static constexpr int STATE_DEAD = 6;
};

}  // namespace Orvane
