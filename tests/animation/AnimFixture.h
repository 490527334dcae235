#pragma once
// A world with the animation system, a receiver of animation events and a recorder of their calls.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/scene/Operations.h"
#include "tests/support/TestWorld.h"

namespace kx::test {

struct EventCall {
  std::string operation;
  float time;  // animator's world clock when it ran
  OperationArg arg;
};

// Takes every operation whose name is listed; records the calls.
class EventReceiver : public Component {
 public:
  std::string_view TypeName() const override { return "EventReceiver"; }
  std::vector<std::string> accepts;
  std::vector<EventCall> calls;
  std::vector<int> ikLayers;
  void OnAnimatorIK(int layer) override { ikLayers.push_back(layer); }
  int Count(std::string_view op) const {
    int n = 0;
    for (auto& c : calls) n += c.operation == op;
    return n;
  }
};

class AnimWorld : public TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    anim = std::make_unique<AnimationSystem>(*world);
    SetOperationInvoker(&Invoke);
  }
  void TearDown() override {
    SetOperationInvoker(nullptr);
    anim.reset();
    TestWorld::TearDown();
  }
  static bool Invoke(Component* target, std::string_view op, const OperationArg& arg) {
    auto* r = dynamic_cast<EventReceiver*>(target);
    if (!r) return false;
    for (auto& a : r->accepts)
      if (a == op) {
        r->calls.push_back({std::string(op), target->world()->time().time, arg});
        return true;
      }
    return false;
  }

  static std::shared_ptr<AnimatorController> Controller(const nlohmann::json& j) {
    std::string error;
    auto c = AnimatorController::FromJson(j, error);
    EXPECT_TRUE(c) << error;
    return c;
  }
  // An animated object with an event receiver that accepts `accepts`.
  Animator* Animated(const nlohmann::json& graph, std::vector<std::string> accepts = {}) {
    GameObject* go = Create("Character");
    receiver = go->AddComponent<EventReceiver>();
    receiver->accepts = std::move(accepts);
    auto* a = go->AddComponent<Animator>();
    a->SetController(Controller(graph));
    return a;
  }
  // A child bone under `parent`, offset by `local`.
  Transform* Bone(Transform* parent, const std::string& name, Vec3 local = {}) {
    GameObject* b = Create(name);
    b->transform()->SetParent(parent, false);
    b->transform()->SetLocalPosition(local);
    return b->transform();
  }
  static std::string StateName(const Animator* a, int layer = 0) {
    return std::string(a->GetCurrentAnimatorStateInfo(layer).name);
  }

  std::unique_ptr<AnimationSystem> anim;
  EventReceiver* receiver = nullptr;
};

}  // namespace kx::test
