// "ShooterTown" at its busiest: thirty soldiers, thirty zombies, three cars driven in circles, the
// helicopter flying its loop and 300 of the player's bullets in flight, all from the game's own
// templates. A whole headless frame at the fixed step (game, physics, AI) is timed, with its heap
// allocations; and the physics step of the same world alone, to show its share.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/Crowds.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WheelCollider.h"
#include "game/ai/zombie/ZombieBehaviour.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerWeapon.h"
#include "game/vehicles/Vehicle.h"
#include "game/vehicles/WheelDrive.h"
#include "tests/support/AllocationCounter.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSoldiers = 30;
constexpr int kZombies = 30;
constexpr size_t kBullets = 300;
constexpr int kFrames = 600;  // ten seconds of play, measured once: the fight goes on all through

struct BusyTown {
  Korvex::Runtime rt;
  std::vector<Korvex::EnemyBehaviour*> soldiers;
  kx::bench::BulletStream bullets;

  BusyTown() {
    kx::Log::SetEcho(false);
    std::string error;
    if (!rt.StartScene("ShooterTown", error)) throw std::runtime_error(error);
    kx::bench::RemoveTownSoldiers(rt);
    soldiers = kx::bench::PlaceSoldiers(rt, kSoldiers);
    kx::bench::PlaceZombies(rt, kZombies);
    // The town parks two cars; a third joins them on the north street.
    kx::Instantiate(rt.Scenes().Library().Template("templates/Saloon.json"), {-3, 0.9f, 30},
                    kx::Quat::Identity());
    Korvex::PlayerBehaviour* player = Korvex::PlayerBehaviour::GetInstance();
    if (!player) throw std::runtime_error("the town has no player");
    player->transform()->SetPosition({0, 0.05f, -8});
    for (int i = 0; i < 90; ++i) Frame();  // the starting gun is in hand
    DriveTheCars();
    Korvex::PlayerWeapon* gun = player->CurrentWeaponBehaviour();
    bullets.prefab = gun ? gun->BulletPrefab.Get() : nullptr;
    if (!bullets.prefab) throw std::runtime_error("the player has no gun with bullets in hand");
    bullets.centre = player->transform()->Position();
    bullets.count = kBullets;
    for (int i = 0; i < 90; ++i) Frame();  // every kind of fight and drive is running
  }

  // Each car with its parking brake off, half throttle and the front wheels turned full right,
  // as a driver would hold them; nobody is in them, so the player stays on foot.
  void DriveTheCars() {
    for (Korvex::Vehicle* car : rt.World().FindObjectsOfType<Korvex::Vehicle>()) {
      auto* drive = car->GetComponent<Korvex::WheelDrive>();
      float torque = drive ? drive->maxTorque * 0.5f : 250.0f;
      float steer = drive ? drive->maxAngle : 30.0f;
      for (kx::WheelCollider* w : car->gameObject()->GetComponentsInChildren<kx::WheelCollider>()) {
        w->brakeTorque = 0.0f;
        w->motorTorque = torque;
        if (w->transform()->LocalPosition().z > 0.0f) w->steerAngle = steer;
      }
    }
  }

  // One frame in which nobody dies, so the fight keeps all its parts: the soldiers, zombies and
  // the player are healed before it, and the bullets that hit are replaced.
  void Frame() {
    if (auto* p = Korvex::PlayerBehaviour::GetInstance()) p->hp = Korvex::PlayerBehaviour::MaxHP;
    for (Korvex::EnemyBehaviour* e : soldiers) e->hp = 100.0f;
    for (Korvex::ZombieBehaviour* z : rt.World().ComponentsOf<Korvex::ZombieBehaviour>()) z->hp = 100.0f;
    if (bullets.prefab) bullets.Refill();
    rt.Step(kFrame);
  }
};

void Report(benchmark::State& state, BusyTown& town) {
  int soldiers = 0, zombies = 0, cars = 0;
  for (Korvex::EnemyBehaviour* e : town.soldiers) soldiers += e->isActiveAndEnabled() && e->GetHP() > 0.0f;
  for (Korvex::ZombieBehaviour* z : town.rt.World().FindObjectsOfType<Korvex::ZombieBehaviour>())
    zombies += z->isActiveAndEnabled() && z->GetHP() > 0.0f;
  for (Korvex::Vehicle* v : town.rt.World().FindObjectsOfType<Korvex::Vehicle>())
    cars += v->isActiveAndEnabled();
  state.counters["soldiers"] = soldiers;
  state.counters["zombies"] = zombies;
  state.counters["cars"] = cars;
  state.counters["bullets"] = static_cast<double>(town.bullets.Alive());
  state.counters["objects"] = static_cast<double>(town.rt.World().ObjectCount());
}

void BM_BusyTownFrame(benchmark::State& state) {
  BusyTown town;
  long made = town.bullets.made;
  kx::test::ResetAllocationCount();
  kx::test::StartCountingAllocations();
  long frames = 0;
  for (auto _ : state) {
    town.Frame();
    ++frames;
  }
  kx::test::StopCountingAllocations();
  double n = frames ? static_cast<double>(frames) : 1.0;
  state.counters["allocs/frame"] = static_cast<double>(kx::test::CountedAllocations()) / n;
  state.counters["new bullets/frame"] = static_cast<double>(town.bullets.made - made) / n;
  Report(state, town);
}
BENCHMARK(BM_BusyTownFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

void BM_BusyTownPhysicsStep(benchmark::State& state) {
  BusyTown town;
  float step = town.rt.World().time().fixedDeltaTime;
  for (auto _ : state) town.rt.Physics().FixedStep(town.rt.World(), step);
  Report(state, town);
}
BENCHMARK(BM_BusyTownPhysicsStep)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

}  // namespace
