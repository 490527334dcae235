#pragma once
// A zombie's marker on the radar, removed the moment its zombie dies.
#include "engine/core/Handle.h"
#include "game/ui/hud/Radar.h"

namespace Korvex {

class ZombieBehaviour;

class ZombieRadarableObject : public UI::RadarableObject {
 public:
  std::string_view TypeName() const override { return "ZombieRadarableObject"; }

  void Awake() override;
  void OnDestroy() override;
  void OnEnemyKilled(ZombieBehaviour* killed);

 private:
  kx::Handle<ZombieBehaviour> zombie;
  bool subscribed_ = false;
};

}  // namespace Korvex
