// The walker's cost per physics step: its ground check and move, among level-scale geometry.
#include <benchmark/benchmark.h>

#include "bench/support/FlatGround.h"
#include "engine/firstperson/FirstPersonWalker.h"
#include "engine/physics/Rigidbody.h"

namespace kx {
namespace {

constexpr float kStep = bench::FlatGround::kStep;

// A floor with 400 crates standing about, and one walker running in circles over it.
struct Yard : bench::FlatGround {
  FirstPersonWalker* walker = nullptr;
  Yard() {
    for (int i = 0; i < 400; ++i) {
      GameObject* go = world.CreateGameObject("crate");
      go->transform()->SetPosition(
          {static_cast<float>(i % 20) * 8 - 80, 0.5f, static_cast<float>(i / 20) * 8 - 80});
      go->AddComponent<BoxCollider>();
    }
    GameObject* go = world.CreateGameObject("walker");
    go->SetLayer(Layers::IgnoreRaycast);
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->center = {0, 0.9f, 0};
    capsule->radius = 0.35f;
    capsule->height = 1.8f;
    go->AddComponent<Rigidbody>()->SetMass(70.0f);
    walker = go->AddComponent<FirstPersonWalker>();
    walker->desktopInput = false;
    walker->runInput = {0, 1};
    walker->lookInput = {5, 0};  // one degree a step: round and round
    world.Step(kStep);
  }
};

void BM_WalkerStepOverAYard(benchmark::State& state) {
  static Yard yard;
  for (auto _ : state) yard.world.Step(kStep);
  state.counters["grounded"] = yard.walker->Grounded() ? 1 : 0;
}
BENCHMARK(BM_WalkerStepOverAYard);

}  // namespace
}  // namespace kx
