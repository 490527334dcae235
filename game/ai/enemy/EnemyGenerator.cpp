/*
 * Spawns soldiers wave by wave, driven by the global EnemyKilled event. Spawning raises the living
 * count and each death lowers it; at zero the wave index advances and SpawnEnemies runs again.
 */
#include "game/ai/enemy/EnemyGenerator.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/core/Events.h"

namespace Korvex {

using Nimbra::Events;

void EnemyGenerator::Start() {
  SpawnEnemies();
  Events::EnemyKilled.Subscribe(this, &EnemyGenerator::OnEnemyKilled);
  subscribed_ = true;
}

void EnemyGenerator::OnDestroy() {
  if (subscribed_) Events::EnemyKilled.Unsubscribe(this, &EnemyGenerator::OnEnemyKilled);
  subscribed_ = false;
}

void EnemyGenerator::SpawnEnemies() {
  // Also how the waves end: after the last one the index equals the wave count, so this returns
  // without spawning.
  if (_currentWaveIndex < 0 || _currentWaveIndex >= static_cast<int>(generationWaves.size())) return;
  const GenerationWave& wave = generationWaves[static_cast<size_t>(_currentWaveIndex)];
  kx::GameObject* prefab = wave.enemyPrefab.Get();
  if (!prefab) {
    kx::Log::Error("EnemyGenerator: wave " + std::to_string(_currentWaveIndex) + " of " +
                   gameObject()->Name() + " has no enemyPrefab.");
    return;
  }
  for (const auto& point : wave.spawnPoints) {
    kx::Transform* p = point.Get();
    if (!p) continue;
    kx::GameObject* enemy = kx::Instantiate(prefab, p->Position(), p->Rotation());
    // Waves are shown from 1 while the soldier number runs on across waves: after a first wave of
    // three, the next soldier is "w2.4".
    if (enemy)
      enemy->SetName(prefab->Name() + " w" + std::to_string(_currentWaveIndex + 1) + "." +
                     std::to_string(++spawned_));
    ++_aliveEnemies;
  }
}

void EnemyGenerator::OnEnemyKilled(EnemyBehaviour*) {
  --_aliveEnemies;
  if (_aliveEnemies == 0) {
    ++_currentWaveIndex;
    SpawnEnemies();
  }
}

}  // namespace Korvex
