// One frame of 100 animators running the player graph on the humanoid bone set.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/animation/AnimationSystem.h"

namespace {

using namespace kx;

// Loading and building the crowd happen before the timed loop, which covers just the triggers and
// the animator update.
void BM_Animators100(benchmark::State& state) {
  std::string error;
  auto controller = AnimatorController::Load(std::string(KX_CONTENT_DIR) + "/animators/player.json", error);
  if (!controller) {
    state.SkipWithError(error.c_str());
    return;
  }
  World world;
  AnimationSystem anim(world);
  const char* bones[] = {"Hips",        "Spine",        "Head",    "LeftArm", "RightArm",
                         "LeftForeArm", "RightForeArm", "LeftLeg", "RightLeg"};
  std::vector<Animator*> animators;
  for (int i = 0; i < 100; ++i) {
    GameObject* go = world.CreateGameObject("Player");
    for (const char* b : bones) world.CreateGameObject(b)->transform()->SetParent(go->transform(), false);
    auto* a = go->AddComponent<Animator>();
    a->SetController(controller);
    // The remainders give the animators different parameters: Forward is 0, 0.5 or 1, WeaponMode
    // alternates, and every fourth one runs. The mix repeats after 12 animators.
    a->SetFloat("Forward", static_cast<float>(i % 3) * 0.5f);
    a->SetInteger("WeaponMode", i % 2 == 0 ? 0 : -1);
    a->SetBool("IsRun", i % 4 == 0);
    animators.push_back(a);
  }
  int frame = 0;
  for (auto _ : state) {
    // Every 90th frame, 1.5 seconds of animation time, triggers a reload on animators 0, 7, 14 up
    // to 98, which is 15 of the 100.
    if (++frame % 90 == 0)
      for (size_t i = 0; i < animators.size(); i += 7) animators[i]->SetTrigger("Reload");
    anim.UpdateAnimators(1.0f / 60.0f, 1.0f / 60.0f);
  }
}
BENCHMARK(BM_Animators100)->Unit(benchmark::kMicrosecond);

}  // namespace
