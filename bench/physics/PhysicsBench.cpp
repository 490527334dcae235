// Query and step costs at level scale.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace kx {
namespace {

// Used as the frame time of every Step here, and in the last benchmark as the fixed step too.
constexpr float kStep = 0.02f;

// 1,000 boxes of assorted sizes scattered over a 200 x 20 x 200 m block, like level geometry.
struct Level {
  // Members are destroyed in reverse order, so the physics declared first outlives the world
  // attached to it. Hillside and the step benchmark keep the same order.
  PhysicsWorld physics;
  World world;
  std::vector<Vec3> origins, directions;
  Level() {
    Log::SetEcho(false);
    physics.Attach(world);
    uint32_t seed = 12345;
    // A fixed seed and wrapping unsigned arithmetic give the same layout in every run. The top 24
    // bits divided by 2^24 give a value from 0 up to but not including 1, so next() * 200 - 100
    // covers -100 to 100.
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 1000; ++i) {
      GameObject* go = world.CreateGameObject("box");
      go->transform()->SetPosition({next() * 200 - 100, next() * 20, next() * 200 - 100});
      go->transform()->SetRotation(Quat::Euler(0, next() * 360, 0));
      go->AddComponent<BoxCollider>()->size = {1 + next() * 4, 1 + next() * 4, 1 + next() * 4};
    }
    for (int i = 0; i < 256; ++i) {
      origins.push_back({next() * 200 - 100, next() * 20, next() * 200 - 100});
      // The vertical part is cut to a fifth, within 0.1 either way against 0.5 for the others, so
      // most rays run nearly level through the block.
      directions.push_back(Vec3(next() - 0.5f, (next() - 0.5f) * 0.2f, next() - 0.5f).Normalized());
    }
    // One step before any query keeps its work on the new boxes out of the timings.
    world.Step(kStep);
  }
};

// Built on the first call, which each benchmark makes before its timed loop, and kept until the
// program ends. The benchmarks share it, so none may move or remove a box.
Level& SharedLevel() {
  static Level level;
  return level;
}

void BM_RaycastClosest1000Boxes(benchmark::State& state) {
  Level& l = SharedLevel();
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    auto hit = l.physics.Raycast(l.origins[i], l.directions[i], 100.0f);
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
    // The mask wraps 255 back to 0 without a division. It works only for a power of two and has to
    // match the 256 stored queries.
    i = (i + 1) & 255;
  }
  state.counters["hit rate"] =
      benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RaycastClosest1000Boxes);

void BM_SphereCast1000Boxes(benchmark::State& state) {
  Level& l = SharedLevel();
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    // The rays are the same as in the raycast benchmark, so the two differ only in the 0.5 m
    // radius.
    auto hit = l.physics.SphereCast(l.origins[i], 0.5f, l.directions[i], 100.0f);
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
    i = (i + 1) & 255;
  }
  state.counters["hit rate"] =
      benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SphereCast1000Boxes);

void BM_OverlapSphere1000Boxes(benchmark::State& state) {
  Level& l = SharedLevel();
  // Kept outside the loop so that its storage can be reused from one query to the next.
  std::vector<Collider*> found;
  size_t i = 0, total = 0;
  for (auto _ : state) {
    total += l.physics.OverlapSphere(l.origins[i], 5.0f, Physics::AllLayers, found);
    benchmark::DoNotOptimize(found.data());
    i = (i + 1) & 255;
  }
  state.counters["found"] =
      benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OverlapSphere1000Boxes);

// A terrain of 33 x 33 samples over 160 x 160 m, a hill in one half and flat ground in the other,
// with the spots where the ground checks and camera probes run: on the surface, spread over both.
struct Hillside {
  PhysicsWorld physics;
  World world;
  std::vector<Vec3> ground;
  Hillside() {
    Log::SetEcho(false);
    physics.Attach(world);
    GameObject* go = world.CreateGameObject("terrain");
    // The terrain extends from its corner, so this shift centres the 160 m square on the origin.
    go->transform()->SetPosition({-80, 0, -80});
    Terrain* t = go->AddComponent<Terrain>();
    t->SetHeightmapResolution(33);
    t->SetSize({160, 12, 160});
    std::vector<float> h(33 * 33, 0.0f);
    for (int z = 0; z < 33; ++z)
      for (int x = 17; x < 33; ++x) {
        // Samples are 5 m apart and heights are fractions of the 12 m size. The peak is at sample
        // (25, 16), which is x = 45, z = 0 in the world, and reaches 0.8 * 12 = 9.6 m. Columns 0
        // to 16 keep their zeros and form the flat half.
        float dx = static_cast<float>(x - 25) / 6.0f, dz = static_cast<float>(z - 16) / 9.0f;
        h[static_cast<size_t>(z * 33 + x)] = 0.8f * std::exp(-(dx * dx + dz * dz));
      }
    t->SetHeights(h);
    go->AddComponent<TerrainCollider>();
    world.Step(kStep);
    uint32_t seed = 99;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    while (ground.size() < 256) {
      // Points stay within 75 m of the centre, clear of the edges at 80. The ray starts above the
      // peak and ends 30 m below the flat ground. Only a hit adds a point, so the loop needs the
      // collider in place to finish.
      Vec3 at{next() * 150 - 75, 30, next() * 150 - 75};
      if (auto hit = physics.Raycast(at, Vec3::Down(), 60.0f)) ground.push_back(hit->point);
    }
  }
};

Hillside& SharedHillside() {
  static Hillside hillside;
  return hillside;
}

// The player's ground check: a 0.3 m sphere from 1 m above the feet, 1.1 m down.
void BM_GroundCheckOnTerrain(benchmark::State& state) {
  Hillside& l = SharedHillside();
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    // On level ground the sphere's underside starts 0.7 m above the surface, so it touches with
    // 0.4 m of the cast to spare.
    auto hit = l.physics.SphereCast(l.ground[i] + Vec3(0, 1, 0), 0.3f, Vec3::Down(), 1.1f);
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
    i = (i + 1) & 255;
  }
  state.counters["hit rate"] =
      benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GroundCheckOnTerrain);

// A camera's wall probe: a 0.2 m sphere 4 m back and a little down, from head height.
void BM_CameraProbeOverTerrain(benchmark::State& state) {
  Hillside& l = SharedHillside();
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    float angle = static_cast<float>(i) * 0.7f;
    // The angle turns the probe by 0.7 radians from one point to the next. It drops about 1.2 m
    // from 1.7 m, so the 0.2 m sphere clears level ground and hits come from rising slopes.
    Vec3 back(std::sin(angle), -0.3f, std::cos(angle));
    auto hit = l.physics.SphereCast(l.ground[i] + Vec3(0, 1.7f, 0), 0.2f, back, 4.0f);
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
    i = (i + 1) & 255;
  }
  state.counters["hit rate"] =
      benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CameraProbeOverTerrain);

// One frame's physics: 50 capsule movers walking and falling, 50 boxes tumbling on a floor.
void BM_Step50Movers50Bodies(benchmark::State& state) {
  // Unlike the queries, this benchmark changes its scene, so each call builds its own.
  PhysicsWorld physics;
  World world;
  Log::SetEcho(false);
  physics.Attach(world);
  world.time().fixedDeltaTime = kStep;
  GameObject* floor = world.CreateGameObject("floor");
  floor->transform()->SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->size = {200, 1, 200};
  std::vector<CharacterController*> movers;
  for (int i = 0; i < 50; ++i) {
    GameObject* go = world.CreateGameObject("mover");
    go->transform()->SetPosition({static_cast<float>(i % 10) * 4 - 20, 1.0f, static_cast<float>(i / 10) * 4});
    movers.push_back(go->AddComponent<CharacterController>());
  }
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 50; ++i) {
    GameObject* go = world.CreateGameObject("crate");
    // Five layers of ten crates: crate 23 starts at x = -8, y = 5. The explosion below goes off
    // under this row and its 40 m radius covers the starting places.
    go->transform()->SetPosition(
        {static_cast<float>(i % 10) * 4 - 20, 3.0f + static_cast<float>(i / 10), -20});
    go->AddComponent<BoxCollider>();
    bodies.push_back(go->AddComponent<Rigidbody>());
  }
  world.Step(kStep);
  int frame = 0;
  for (auto _ : state) {
    // The heading turns 0.05 radians a frame, so at 3 m/s a mover closes a circle of 1.2 m radius
    // in about 126 frames. All movers take the same step and keep their 4 m spacing; the -2
    // presses them to the floor.
    float a = static_cast<float>(frame++) * 0.05f;
    Vec3 walk{std::cos(a) * 3.0f, -2.0f, std::sin(a) * 3.0f};
    for (CharacterController* cc : movers) cc->Move(walk * kStep);
    // Keep the crates awake and tumbling, as in a fight.
    if (frame % 25 == 0)
      for (Rigidbody* rb : bodies)
        rb->AddExplosionForce(40.0f, {0, -1, -20}, 40.0f, 0.0f, ForceMode::Impulse);
    world.Step(kStep);
  }
}
BENCHMARK(BM_Step50Movers50Bodies)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kx
