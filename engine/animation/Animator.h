#pragma once
// The animator: parameters driving a state graph, events at clip times, procedural bone poses,
// root motion and inverse-kinematics goals.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace kx {

class AnimationSystem;

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };
enum class AnimatorUpdateMode { Normal, UnscaledTime };

struct AnimatorStateInfo {
  std::string_view name;
  int nameHash = 0;
  float normalizedTime = 0.0f;  // whole part counts completed loops
  float length = 0.0f;          // seconds
  float speed = 1.0f;
  bool loop = false;
  bool valid = false;
  bool IsName(std::string_view n) const { return valid && n == name; }
};

class Animator : public Component {
 public:
  Animator();
  ~Animator() override;
  std::string_view TypeName() const override { return "Animator"; }

  // A stable 32-bit hash of a parameter or state name.
  static int StringToHash(std::string_view name);

  // Starts every layer in its default state with the parameters at their defaults.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return controller_.get(); }

  bool applyRootMotion = false;
  float speed = 1.0f;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

  void SetFloat(std::string_view name, float v) {
    Named n(this, name);
    SetFloat(StringToHash(name), v);
  }
  void SetFloat(int id, float v);
  float GetFloat(std::string_view name) const {
    Named n(this, name);
    return GetFloat(StringToHash(name));
  }
  float GetFloat(int id) const;
  void SetInteger(std::string_view name, int v) {
    Named n(this, name);
    SetInteger(StringToHash(name), v);
  }
  void SetInteger(int id, int v);
  int GetInteger(std::string_view name) const {
    Named n(this, name);
    return GetInteger(StringToHash(name));
  }
  int GetInteger(int id) const;
  void SetBool(std::string_view name, bool v) {
    Named n(this, name);
    SetBool(StringToHash(name), v);
  }
  void SetBool(int id, bool v);
  bool GetBool(std::string_view name) const {
    Named n(this, name);
    return GetBool(StringToHash(name));
  }
  bool GetBool(int id) const;
  void SetTrigger(std::string_view name) {
    Named n(this, name);
    SetTrigger(StringToHash(name));
  }
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name) {
    Named n(this, name);
    ResetTrigger(StringToHash(name));
  }
  void ResetTrigger(int id);
  bool HasParameter(int id) const;

  int layerCount() const { return static_cast<int>(layers_.size()); }
  int GetLayerIndex(std::string_view name) const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  // The state being faded into, or an invalid info when no transition runs.
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  // Jumps straight to a state (no fade); false with a warning when the state is unknown.
  bool Play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
  bool CrossFade(std::string_view state, float durationSeconds, int layer = 0);

  // Called with the animator and the layer index when a state is entered or left.
  using StateHook = std::function<void(Animator&, int layer)>;
  bool AddStateEnterHook(int layer, std::string_view state, StateHook hook);
  bool AddStateExitHook(int layer, std::string_view state, StateHook hook);

  // Goals are kept until changed; the solve runs after the components' OnAnimatorIK.
  void SetIKPosition(AvatarIKGoal goal, Vec3 position);
  void SetIKRotation(AvatarIKGoal goal, Quat rotation);
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  Vec3 GetIKPosition(AvatarIKGoal goal) const { return goals_[Index(goal)].position; }
  float GetIKPositionWeight(AvatarIKGoal goal) const { return goals_[Index(goal)].positionWeight; }
  float GetIKRotationWeight(AvatarIKGoal goal) const { return goals_[Index(goal)].rotationWeight; }
  void SetLookAtPosition(Vec3 position) { lookAt_.position = position; }
  void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f);

  // The movement the clips gave this frame (applied only with applyRootMotion).
  Vec3 deltaPosition() const { return deltaPosition_; }
  // Finds bones again, after the object's children were rebuilt; rest poses are taken anew.
  void Rebind();
  Transform* GetBoneTransform(std::string_view name) const;

  // One update: states and events, pose, root motion, IK pass. The animation system calls it.
  void Advance(float dt);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AnimationSystem;
  // Lends a warning the name a caller used, for the length of one call.
  struct Named {
    const Animator* a;
    Named(const Animator* animator, std::string_view name) : a(animator) { a->callName_ = name; }
    ~Named() { a->callName_ = {}; }
  };
  struct Value {
    float f = 0.0f;
    int i = 0;
    bool b = false;
  };
  struct LayerRun {
    int state = 0;
    float time = 0.0f;
    bool fresh = true;  // events at the entry time still fire on the next update
    int next = -1;
    float nextTime = 0.0f;
    bool nextFresh = true;
    float fadeElapsed = 0.0f;
    float fadeDuration = 0.0f;
    float weight = 1.0f;
  };
  struct BonePose {
    Quat rotation;
    Vec3 position;
    bool set = false;
  };
  struct Bone {
    Handle<Transform> transform;
    Quat restRotation;
    Vec3 restPosition;
  };
  struct Goal {
    Vec3 position;
    Quat rotation;
    float positionWeight = 0.0f;
    float rotationWeight = 0.0f;
  };
  struct LookAt {
    Vec3 position;
    float weight = 0.0f, body = 0.0f, head = 1.0f;
  };
  struct Hook {
    int layer;
    int state;
    bool exit;
    StateHook fn;
  };

  static size_t Index(AvatarIKGoal g) { return static_cast<size_t>(g); }
  int Param(int id, AnimatorParameterType type, const char* op) const;
  void Warn(int id, const char* what) const;
  float StateRate(const AnimatorState& s) const;
  void UpdateLayer(int li, float dt);
  bool ConditionsHold(const AnimatorTransition& t) const;
  void ConsumeTriggers(const AnimatorTransition& t);
  void StartTransition(int li, const AnimatorTransition& t);
  void Enter(int li, int state, float normalizedTime);
  void RunHooks(int li, int state, bool exit);
  // Leaves a state whose play head stands at `time`: its endings not yet reached fire, then the
  // exit hooks run.
  void Leave(int li, int state, float time, bool fresh);
  // Endings that an entry at `normalizedTime` jumps over.
  void FireEndingsBefore(int li, int state, float normalizedTime);
  void FireEvents(const AnimatorState& s, float from, float to, bool inclusive);
  void SendEvent(const AnimationClip& clip, const AnimationEvent& e);
  void SampleState(const AnimatorState& s, float time, std::vector<BonePose>& out) const;
  void ApplyPose();
  void ApplyRootMotion(float dt);
  void RunIKPass();
  void SolveIK();
  void Bind();

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<Value> values_;
  std::vector<LayerRun> layers_;
  std::vector<Bone> bones_;
  bool bound_ = false;
  std::vector<BonePose> poseA_, poseB_, layerPose_, result_;
  std::vector<Hook> hooks_;
  std::array<Goal, 4> goals_{};
  LookAt lookAt_;
  std::array<std::array<Handle<Transform>, 3>, 4> ikBones_{};
  Handle<Transform> headBone_, spineBone_;
  Vec3 deltaPosition_;
  mutable std::vector<int> warned_;
  mutable std::string_view callName_;
  std::vector<std::string> unhandledEvents_;
  AnimationSystem* system_ = nullptr;
};

}  // namespace kx
