#pragma once
// Waves of soldiers: one soldier at each spawn point of the current wave; when the count of the
// living reaches zero the next wave comes at once. Every soldier death in the level counts.
#include <vector>

#include "engine/core/Handle.h"
#include "game/core/Base.h"

namespace kx {
class GameObject;
class Transform;
}  // namespace kx

namespace Korvex {

class EnemyBehaviour;

struct GenerationWave {
  kx::Handle<kx::GameObject> enemyPrefab;
  std::vector<kx::Handle<kx::Transform>> spawnPoints;
};

class EnemyGenerator : public Nimbra::Core::Base {
 public:
  std::string_view TypeName() const override { return "EnemyGenerator"; }

  std::vector<GenerationWave> generationWaves;
  int _currentWaveIndex = 0;
  int _aliveEnemies = 0;

  void SpawnEnemies();
  void OnEnemyKilled(EnemyBehaviour* enemy);
  int Spawned() const { return spawned_; }

  void Start() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
  int spawned_ = 0;
};

}  // namespace Korvex
