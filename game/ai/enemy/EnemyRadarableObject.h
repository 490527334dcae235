#pragma once
// A soldier's marker on the radar, removed the moment its soldier dies.
#include "engine/core/Handle.h"
#include "game/ui/hud/Radar.h"

namespace Korvex {

class EnemyBehaviour;

class EnemyRadarableObject : public UI::RadarableObject {
 public:
  std::string_view TypeName() const override { return "EnemyRadarableObject"; }

  void Awake() override;
  void OnDestroy() override;
  void OnEnemyKilled(EnemyBehaviour* killed);

 private:
  kx::Handle<EnemyBehaviour> enemy;
  bool subscribed_ = false;
};

}  // namespace Korvex
