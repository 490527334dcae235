#pragma once
// The layer names the game relies on (the engine maps names to indices: kx::Layers::NameToLayer).
#include <string_view>

namespace Korvex::Layers {

inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view EnemyDamagable = "EnemyDamagable";
inline constexpr std::string_view Vehicle = "Vehicle";

}  // namespace Korvex::Layers
