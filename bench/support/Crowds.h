#pragma once
// Crowds for the level benchmarks, all from the game's own templates: soldiers placed round the
// town's streets, zombies along them, and the player's bullets kept in flight from around the
// player. Each benchmark that fills a level takes its crowd from here.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/Library.h"
#include "engine/content/SceneManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/ai/enemy/EnemyBehaviour.h"
#include "game/projectiles/PlayerBullet.h"
#include "game/runtime/Runtime.h"

namespace kx::bench {

// Takes out the town's own soldiers and their waves, so that a benchmark places its own.
inline void RemoveTownSoldiers(Korvex::Runtime& rt) {
  for (const char* name : {"Soldiers", "Enemy Generator"})
    if (GameObject* g = rt.World().Find(name)) rt.World().DestroyImmediate(g);
}

// Soldiers in the town, by tens: the first ten patrol the north street, the next ten stand in the
// cross street and the rest are spread over the east side; every third one strafes. With the
// player in the south, some see it, some hear it and some do not.
inline std::vector<Korvex::EnemyBehaviour*> PlaceSoldiers(Korvex::Runtime& rt, int count) {
  GameObject* tmpl = rt.Scenes().Library().Template("templates/Soldier.json");
  GameObject* strafe = rt.Scenes().Library().Template("templates/SoldierStrafe.json");
  std::vector<Transform*> route;
  for (Vec3 p : {Vec3(-3, 0.05f, 20), Vec3(3, 0.05f, 36), Vec3(-3, 0.05f, 36)}) {
    GameObject* w = rt.World().CreateGameObject("Waypoint");
    w->transform()->SetPosition(p);
    route.push_back(w->transform());
  }
  std::vector<Korvex::EnemyBehaviour*> soldiers;
  for (int i = 0; i < count; ++i) {
    Vec3 at;
    if (i < 10)
      at = {-3.0f + 0.7f * static_cast<float>(i), 0.05f, 22.0f + 1.2f * static_cast<float>(i)};
    else if (i < 20)
      at = {-30.0f + 3.0f * static_cast<float>(i - 10), 0.05f, (i % 2) ? 2.0f : -2.0f};
    else
      at = {20.0f + 2.0f * static_cast<float>(i - 20) * 0.8f, 0.05f,
            -4.0f + static_cast<float>(i - 20) * 1.0f};
    GameObject* go = Instantiate(i % 3 == 2 ? strafe : tmpl, at, Quat::Euler(0, 180, 0));
    auto* e = go->GetComponent<Korvex::EnemyBehaviour>();
    if (i < 10)
      for (Transform* t : route) e->PatrollingSettings.Waypoints.push_back({t, 1.0f});
    soldiers.push_back(e);
  }
  return soldiers;
}

// Zombies along the two main streets, alternating between them, each facing its own way.
inline void PlaceZombies(Korvex::Runtime& rt, int count) {
  GameObject* tmpl = rt.Scenes().Library().Template("templates/Zombie.json");
  for (int k = 0; k < count; ++k) {
    float along = -40.0f + 2.5f * static_cast<float>(k);
    Vec3 at = (k % 2) ? Vec3(along, 0.05f, (k % 4 == 1) ? 2.5f : -2.5f)
                      : Vec3((k % 4 == 0) ? 2.5f : -2.5f, 0.05f, along);
    Instantiate(tmpl, at, Quat::Euler(0, static_cast<float>(37 * k), 0));
  }
}

// The player's bullets kept in flight: fired from around `centre` in every direction at heights
// from the knee to the eye and a little down. Refill() fires new ones up to the count through the
// bullets' pool, as the game's guns do: a bullet that hit, or lived out its template's life, goes
// back to the pool and comes out again. The same seed gives the same bullets.
struct BulletStream {
  GameObject* prefab = nullptr;
  Vec3 centre;
  size_t count = 0;
  uint32_t seed = 12345u;
  long made = 0;
  std::vector<Handle<GameObject>> live;

  float Next() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  }
  static bool Flying(const Handle<GameObject>& h) { return h && h->activeSelf(); }
  size_t Alive() const { return static_cast<size_t>(std::count_if(live.begin(), live.end(), Flying)); }
  void Refill() {
    std::erase_if(live, [](const Handle<GameObject>& h) { return !Flying(h); });
    while (live.size() < count) {
      Vec3 from = centre + Vec3{Next() * 4.0f - 2.0f, 0.4f + Next() * 1.4f, Next() * 4.0f - 2.0f};
      Quat aim = Quat::Euler(Next() * 10.0f - 2.0f, Next() * 360.0f, 0.0f);
      GameObject* b = Korvex::AbstractBullet::Spawn(prefab, from, aim);
      if (!b) break;
      live.emplace_back(b);
      ++made;
    }
  }
};

}  // namespace kx::bench
