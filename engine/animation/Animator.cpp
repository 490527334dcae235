/*
 * Runs a layered state machine over animation clips and writes the resulting pose to the bones.
 * Advance drives a frame: each layer moves its play head, fires clip events and may start a
 * transition; then the layers are blended into one pose, root motion is applied, components set
 * their IK goals and the limbs are solved on top. Parameters set by game code feed the transition
 * conditions. Times inside states are normalized, 1 being one full pass of the clip, and keep
 * counting up over loops. Hooks and events call out to other code in the middle of an update.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Operations.h"
#include "engine/scene/World.h"

namespace kx {

namespace {

// Bones each limb goal drives: upper, middle, end.
constexpr const char* kIKChains[4][3] = {
    {"LeftLeg", "LeftLowerLeg", "LeftFoot"},
    {"RightLeg", "RightLowerLeg", "RightFoot"},
    {"LeftArm", "LeftForeArm", "LeftHand"},
    {"RightArm", "RightForeArm", "RightHand"},
};

const char* ParamTypeName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Trigger:
      return "trigger";
  }
  return "?";
}

// Any vector at right angles to `v`.
Vec3 Perpendicular(Vec3 v) {
  // The cross product vanishes when `v` lies along the forward axis, so the right axis stands in
  // then.
  Vec3 p = Vec3::Cross(v, Vec3::Forward());
  if (p.SqrMagnitude() < 1e-8f) p = Vec3::Cross(v, Vec3::Right());
  return p.Normalized();
}

}  // namespace

int Animator::StringToHash(std::string_view name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (char ch : name) {
    // The cast keeps bytes above 127 from being sign-extended, so the hash is the same whether
    // char is signed or not. The unsigned product wraps by definition.
    h ^= static_cast<uint8_t>(ch);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

Animator::Animator() = default;

Animator::~Animator() {
  if (system_) system_->Unregister(this);
}

void Animator::OnEnable() {
  if (World* w = world())
    if (AnimationSystem* s = w->Service<AnimationSystem>()) s->Register(this);
}

void Animator::OnDisable() {
  if (system_) system_->Unregister(this);
}

// Starts over with the new controller: parameters take their defaults and each layer sits in its
// default state, with no enter hook run for it. Clearing `bound_` makes the next ApplyPose look
// the bones up again. A null controller leaves the animator idle.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  values_.clear();
  layers_.clear();
  bound_ = false;
  if (!controller_) return;
  for (const auto& p : controller_->parameters)
    values_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
  for (const auto& l : controller_->layers) {
    LayerRun run;
    run.state = l.defaultState;
    run.weight = l.defaultWeight;
    layers_.push_back(run);
  }
  // One slot per controller bone, since SampleState indexes these buffers by a track's bone index.
  size_t nb = controller_->bones.size();
  poseA_.assign(nb, {});
  poseB_.assign(nb, {});
  layerPose_.assign(nb, {});
  result_.assign(nb, {});
}

// Parameters

void Animator::Warn(int id, const char* what) const {
  // One warning per id, whatever the complaint, so a bad call made each frame does not flood the
  // log. State names from Play and CrossFade share the list through their hashes.
  if (std::find(warned_.begin(), warned_.end(), id) != warned_.end()) return;
  warned_.push_back(id);
  std::string obj = gameObject() ? gameObject()->Name() : std::string("?");
  Log::Warning("Animator on '" + obj + "': " + what);
}

// Turns an id into an index into `values_`, which runs parallel to the controller's parameters. An
// unknown id or wrong type gives -1 after a warning; setters then do nothing and getters return
// zero or false.
int Animator::Param(int id, AnimatorParameterType type, const char* op) const {
  int i = controller_ ? controller_->ParameterIndex(id) : -1;
  if (i < 0) {
    std::string what =
        callName_.empty() ? "with hash " + std::to_string(id) : "'" + std::string(callName_) + "'";
    Warn(id, (std::string(op) + ": no parameter " + what).c_str());
    return -1;
  }
  const AnimatorParameter& p = controller_->parameters[static_cast<size_t>(i)];
  if (p.type != type) {
    Warn(id, (std::string(op) + ": parameter '" + p.name + "' is a " + ParamTypeName(p.type)).c_str());
    return -1;
  }
  return i;
}

bool Animator::HasParameter(int id) const { return controller_ && controller_->ParameterIndex(id) >= 0; }

void Animator::SetFloat(int id, float v) {
  if (int i = Param(id, AnimatorParameterType::Float, "SetFloat"); i >= 0)
    values_[static_cast<size_t>(i)].f = v;
}
float Animator::GetFloat(int id) const {
  int i = Param(id, AnimatorParameterType::Float, "GetFloat");
  return i >= 0 ? values_[static_cast<size_t>(i)].f : 0.0f;
}
void Animator::SetInteger(int id, int v) {
  if (int i = Param(id, AnimatorParameterType::Int, "SetInteger"); i >= 0)
    values_[static_cast<size_t>(i)].i = v;
}
int Animator::GetInteger(int id) const {
  int i = Param(id, AnimatorParameterType::Int, "GetInteger");
  return i >= 0 ? values_[static_cast<size_t>(i)].i : 0;
}
void Animator::SetBool(int id, bool v) {
  if (int i = Param(id, AnimatorParameterType::Bool, "SetBool"); i >= 0)
    values_[static_cast<size_t>(i)].b = v;
}
// Triggers are looked at before Param is asked, because Param would report them as the wrong type.
bool Animator::GetBool(int id) const {
  int i = controller_ ? controller_->ParameterIndex(id) : -1;
  // Triggers read as bools too: set until consumed.
  if (i >= 0 && controller_->parameters[static_cast<size_t>(i)].type == AnimatorParameterType::Trigger)
    return values_[static_cast<size_t>(i)].b;
  i = Param(id, AnimatorParameterType::Bool, "GetBool");
  return i >= 0 && values_[static_cast<size_t>(i)].b;
}
// The trigger stays set until a transition that tests it is taken or ResetTrigger is called, so it
// can wait several frames.
void Animator::SetTrigger(int id) {
  if (int i = Param(id, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0)
    values_[static_cast<size_t>(i)].b = true;
}
void Animator::ResetTrigger(int id) {
  if (int i = Param(id, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0)
    values_[static_cast<size_t>(i)].b = false;
}

// Layers and states

int Animator::GetLayerIndex(std::string_view name) const {
  return controller_ ? controller_->LayerIndex(name) : -1;
}

float Animator::GetLayerWeight(int layer) const {
  if (layer < 0 || layer >= layerCount()) return 0.0f;
  return layers_[static_cast<size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
  if (layer <= 0 || layer >= layerCount()) return;  // the base layer always weighs 1
  layers_[static_cast<size_t>(layer)].weight = Mathf::Clamp01(weight);
}

// The time is passed on unwrapped: for a looping state 2.25 means a quarter of the way through the
// third pass.
static AnimatorStateInfo InfoOf(const AnimatorState& s, float time) {
  AnimatorStateInfo info;
  info.name = s.name;
  info.nameHash = s.nameHash;
  info.normalizedTime = time;
  info.length = s.clip.length;
  info.speed = s.speed;
  info.loop = s.clip.loop;
  info.valid = true;
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  const LayerRun& r = layers_[static_cast<size_t>(layer)];
  return InfoOf(controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(r.state)], r.time);
}

// While no fade runs there is no next state, and a default info is returned.
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  const LayerRun& r = layers_[static_cast<size_t>(layer)];
  if (r.next < 0) return {};
  return InfoOf(controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(r.next)],
                r.nextTime);
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < layerCount() && layers_[static_cast<size_t>(layer)].next >= 0;
}

// Switches at once, without a fade. Naming the current state restarts it, with its exit and enter
// hooks both run.
bool Animator::Play(std::string_view state, int layer, float normalizedTime) {
  int s = controller_ ? controller_->StateIndex(layer, state) : -1;
  if (s < 0) {
    Warn(StringToHash(state),
         ("Play: no state '" + std::string(state) + "' in layer " + std::to_string(layer)).c_str());
    return false;
  }
  LayerRun& r = layers_[static_cast<size_t>(layer)];
  // In a fade both states have been entered, so both must be left. The outgoing one goes first,
  // then the incoming one takes its place and is left below.
  if (r.next >= 0) {
    Leave(layer, r.state, r.time, r.fresh);
    r.state = r.next;
    r.time = r.nextTime;
    r.fresh = r.nextFresh;
    r.next = -1;
  }
  Leave(layer, r.state, r.time, r.fresh);
  Enter(layer, s, normalizedTime);
  return true;
}

bool Animator::CrossFade(std::string_view state, float duration, int layer) {
  int s = controller_ ? controller_->StateIndex(layer, state) : -1;
  if (s < 0) {
    Warn(StringToHash(state),
         ("CrossFade: no state '" + std::string(state) + "' in layer " + std::to_string(layer)).c_str());
    return false;
  }
  AnimatorTransition t;
  t.destination = s;
  // A negative duration counts as zero, which StartTransition treats as an immediate switch.
  t.duration = std::max(duration, 0.0f);
  LayerRun& r = layers_[static_cast<size_t>(layer)];
  if (r.next >= 0) {  // a running fade completes at once
    // The outgoing state is copied so the layer can be moved on before Leave runs; its hooks then
    // already see the incoming state as current.
    int from = r.state;
    float fromTime = r.time;
    bool fromFresh = r.fresh;
    r.state = r.next;
    r.time = r.nextTime;
    r.fresh = r.nextFresh;
    r.next = -1;
    Leave(layer, from, fromTime, fromFresh);
  }
  StartTransition(layer, t);
  return true;
}

// The state is resolved to an index here, so a controller must be set first. False means an
// unknown state or an empty hook.
bool Animator::AddStateEnterHook(int layer, std::string_view state, StateHook hook) {
  int s = controller_ ? controller_->StateIndex(layer, state) : -1;
  if (s < 0 || !hook) return false;
  hooks_.push_back({layer, s, false, std::move(hook)});
  return true;
}

bool Animator::AddStateExitHook(int layer, std::string_view state, StateHook hook) {
  int s = controller_ ? controller_->StateIndex(layer, state) : -1;
  if (s < 0 || !hook) return false;
  hooks_.push_back({layer, s, true, std::move(hook)});
  return true;
}

void Animator::RunHooks(int li, int state, bool exit) {
  // The size is read again on each turn, so a matching hook added by another hook runs in this
  // same pass.
  for (size_t i = 0; i < hooks_.size(); ++i) {
    const Hook& h = hooks_[i];
    if (h.layer == li && h.state == state && h.exit == exit) {
      // Adding to `hooks_` may move its storage, which would destroy the function while it runs;
      // the copy prevents that.
      StateHook fn = h.fn;  // a hook may add hooks
      fn(*this, li);
    }
  }
}

// Ending events are promised even when a state is cut short: those the play head has not reached
// fire now, before the exit hooks. Left at 2.3, a looping clip is at phase 0.3, so an ending event
// at 0.8 fires and one at 0.2 does not. A fresh state has not been through FireEvents yet, so an
// event exactly at the phase is still owed.
void Animator::Leave(int li, int state, float time, bool fresh) {
  const AnimatorState& s = controller_->layers[static_cast<size_t>(li)].states[static_cast<size_t>(state)];
  float phase = s.clip.loop ? time - std::floor(time) : time;
  for (const AnimationEvent& e : s.clip.events)
    if (e.ending && (e.time > phase || (fresh && e.time >= phase))) SendEvent(s.clip, e);
  RunHooks(li, state, true);
}

// The counterpart for starting part-way: entering at 0.5 skips an ending event at 0.2, so it is
// sent here. One at exactly 0.5 is left to the first update, whose range includes its start.
void Animator::FireEndingsBefore(int li, int state, float normalizedTime) {
  if (normalizedTime <= 0.0f) return;
  const AnimatorState& s = controller_->layers[static_cast<size_t>(li)].states[static_cast<size_t>(state)];
  float phase = s.clip.loop ? normalizedTime - std::floor(normalizedTime) : normalizedTime;
  for (const AnimationEvent& e : s.clip.events)
    if (e.ending && e.time < phase) SendEvent(s.clip, e);
}

// The layer is fully set up before the hooks run, so a hook that asks for the current state gets
// the new one.
void Animator::Enter(int li, int state, float normalizedTime) {
  LayerRun& r = layers_[static_cast<size_t>(li)];
  r.state = state;
  r.time = normalizedTime;
  r.fresh = true;
  r.next = -1;
  RunHooks(li, state, false);
  FireEndingsBefore(li, state, normalizedTime);
}

// The update

float Animator::StateRate(const AnimatorState& s) const {
  // Normalized time per second: a 2-second clip at speed 1 gives 0.5. The clip's length must not
  // be zero.
  float rate = s.speed / s.clip.length;
  if (s.speedParameter >= 0) rate *= values_[static_cast<size_t>(s.speedParameter)].f;
  return rate;
}

// The conditions are joined by "and", and a transition without conditions holds. Greater and Less
// compare as floats, while Equals and NotEquals use the integer value and cut the threshold down
// to a whole number, so 2.7 compares as 2.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const Value& v = values_[static_cast<size_t>(c.parameter)];
    AnimatorParameterType type = controller_->parameters[static_cast<size_t>(c.parameter)].type;
    float x = type == AnimatorParameterType::Float ? v.f : static_cast<float>(v.i);
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If:
        ok = v.b;
        break;
      case ConditionMode::IfNot:
        ok = !v.b;
        break;
      case ConditionMode::Greater:
        ok = x > c.threshold;
        break;
      case ConditionMode::Less:
        ok = x < c.threshold;
        break;
      case ConditionMode::Equals:
        ok = v.i == static_cast<int>(c.threshold);
        break;
      case ConditionMode::NotEquals:
        ok = v.i != static_cast<int>(c.threshold);
        break;
    }
    if (!ok) return false;
  }
  return true;
}

// Called once the transition is certain to start. A trigger whose transition still waits for its
// exit time is therefore kept.
void Animator::ConsumeTriggers(const AnimatorTransition& t) {
  for (const AnimatorCondition& c : t.conditions)
    if (controller_->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
      values_[static_cast<size_t>(c.parameter)].b = false;
}

// Without a duration the old state is left and the new one entered here. With one, both run side
// by side until UpdateLayer sees the fade finish.
void Animator::StartTransition(int li, const AnimatorTransition& t) {
  LayerRun& r = layers_[static_cast<size_t>(li)];
  if (t.duration <= 0.0f) {
    Leave(li, r.state, r.time, r.fresh);
    Enter(li, t.destination, t.offset);
    return;
  }
  r.next = t.destination;
  r.nextTime = t.offset;
  r.nextFresh = true;
  r.fadeElapsed = 0.0f;
  r.fadeDuration = t.duration;
  // The incoming state counts as entered when the fade begins, so its enter hooks run now and not
  // again at the end; the outgoing state's exit hooks wait until then.
  RunHooks(li, t.destination, false);
  FireEndingsBefore(li, t.destination, t.offset);
}

// Whether the exit time was reached on this update, as the play head went from `prev` to `cur`.
static bool ExitReached(const AnimatorTransition& t, bool loop, float prev, float cur, bool fresh) {
  if (!t.hasExitTime) return true;
  if (loop && t.exitTime < 1.0f) {
    // `at` is the latest exit point not after `cur`, and it must fall within this step. With an
    // exit time of 0.75, going from 1.6 to 1.8 gives k = 1 and at = 1.75, which is reached; going
    // on from 1.8 to 1.9 gives 1.75 again, already behind, so the next chance is 2.75.
    float k = std::floor(cur - t.exitTime);
    float at = k + t.exitTime;
    return at > prev || (fresh && at >= prev);
  }
  // Outside the per-loop case the exit stays open once passed, so conditions may become true later
  // and still be served.
  return cur >= t.exitTime;
}

// Moves one layer by `dt`, already scaled by the animator's speed. Events come first and
// transitions after, so an event reached in the step that ends a state is still sent.
void Animator::UpdateLayer(int li, float dt) {
  const AnimatorLayer& layer = controller_->layers[static_cast<size_t>(li)];
  LayerRun& r = layers_[static_cast<size_t>(li)];
  const AnimatorState& cur = layer.states[static_cast<size_t>(r.state)];
  // The old position and the fresh flag are kept because both the events and the exit test need
  // the stretch covered in this step.
  float prev = r.time;
  bool fresh = r.fresh;
  r.time += dt * StateRate(cur);
  r.fresh = false;
  FireEvents(cur, prev, r.time, fresh);

  if (r.next >= 0) {
    const AnimatorState& nxt = layer.states[static_cast<size_t>(r.next)];
    float nprev = r.nextTime;
    bool nfresh = r.nextFresh;
    r.nextTime += dt * StateRate(nxt);
    r.nextFresh = false;
    FireEvents(nxt, nprev, r.nextTime, nfresh);
    // The fade counts time, not clip progress, so its length does not depend on either state's
    // rate.
    r.fadeElapsed += dt;
    if (r.fadeElapsed >= r.fadeDuration) {
      // The incoming state becomes current before Leave, so exit hooks see the layer settled. It
      // keeps its time and is not entered a second time.
      int from = r.state;
      float fromTime = r.time;
      r.state = r.next;
      r.time = r.nextTime;
      r.next = -1;
      Leave(li, from, fromTime, false);
    }
    return;  // a running fade is not interrupted
  }

  // Transitions from any state are tried before the state's own, and the first that qualifies
  // wins, so list order is priority. At most one starts per update.
  for (const AnimatorTransition& t : layer.anyStateTransitions) {
    // Without this test a condition that stays true would restart the state on each update.
    if (t.destination == r.state && !t.canTransitionToSelf) continue;
    if (!ConditionsHold(t) || !ExitReached(t, cur.clip.loop, prev, r.time, fresh)) continue;
    ConsumeTriggers(t);
    StartTransition(li, t);
    return;
  }
  for (const AnimatorTransition& t : cur.transitions) {
    if (!ConditionsHold(t) || !ExitReached(t, cur.clip.loop, prev, r.time, fresh)) continue;
    ConsumeTriggers(t);
    StartTransition(li, t);
    return;
  }
}

void Animator::FireEvents(const AnimatorState& s, float from, float to, bool inclusive) {
  const AnimationClip& clip = s.clip;
  // Nothing is sent while the play head runs backwards, as with a negative speed.
  if (clip.events.empty() || to < from) return;
  // The range excludes `from` and includes `to`, so an event on the boundary of two updates fires
  // once. `inclusive` adds the start for a state's first update; otherwise an event at time 0
  // would be lost.
  if (!clip.loop) {
    for (const AnimationEvent& e : clip.events)
      if ((e.time > from || (inclusive && e.time >= from)) && e.time <= to) SendEvent(clip, e);
    return;
  }
  // One pass per loop crossed; an event at the very end belongs to the pass it ends.
  for (float k = std::max(std::floor(from) - 1.0f, 0.0f); k <= std::floor(to); k += 1.0f)
    for (const AnimationEvent& e : clip.events) {
      // Going from 0.9 to 1.2 tries k = 0 and 1: an event at 0.1 fires as 1.1, and one at 1.0
      // fires as the end of pass 0. Starting one pass early catches such an end event when `from`
      // is a whole number.
      float t = k + e.time;
      if ((t > from || (inclusive && t >= from)) && t <= to) SendEvent(clip, e);
    }
}

// Offers the event to the other components of the same object, and each one that takes it gets it.
// When several parameters are present, the string decides the kind over the integer, and the
// integer over the float.
void Animator::SendEvent(const AnimationClip& clip, const AnimationEvent& e) {
  GameObject* go = gameObject();
  if (!go) return;
  OperationArg arg;
  if (e.hasFloat) arg = OperationArg::Float(e.floatParameter);
  if (e.hasInt) {
    arg.kind = OperationArg::Kind::Int;
    arg.i = e.intParameter;
  }
  if (e.hasString) {
    arg.kind = OperationArg::Kind::String;
    arg.s = e.stringParameter;
  }
  bool received = false;
  // By index: a receiver may add components.
  for (size_t i = 0; i < go->Components().size(); ++i) {
    Component* c = go->Components()[i].get();
    if (c != this && InvokeOperation(c, e.function, arg)) received = true;
  }
  if (!received &&
      std::find(unhandledEvents_.begin(), unhandledEvents_.end(), e.function) == unhandledEvents_.end()) {
    // An unclaimed event is reported once per function name for this animator.
    unhandledEvents_.push_back(e.function);
    Log::Warning("Animator on '" + go->Name() + "': no component takes the event '" + e.function +
                 "' of clip '" + clip.name + "'");
  }
}

// Poses

void Animator::Bind() {
  // Takes the bones' present local pose as the rest that animation is added to, so it should run
  // before the skeleton has been posed. A bone not found keeps an empty handle and ApplyPose
  // passes over it.
  bound_ = true;
  bones_.assign(controller_ ? controller_->bones.size() : 0, {});
  Transform* root = transform();
  if (!root) return;
  for (size_t i = 0; i < bones_.size(); ++i) {
    if (Transform* t = root->FindDeep(controller_->bones[i])) {
      bones_[i].transform = t;
      bones_[i].restRotation = t->LocalRotation();
      bones_[i].restPosition = t->LocalPosition();
    }
  }
  // Limb bones are looked up by fixed names, whether or not the controller animates them. A
  // missing one is allowed; SolveIK adapts or skips the limb.
  for (size_t g = 0; g < 4; ++g)
    for (size_t k = 0; k < 3; ++k) ikBones_[g][k] = root->FindDeep(kIKChains[g][k]);
  headBone_ = root->FindDeep("Head");
  spineBone_ = root->FindDeep("Spine");
}

void Animator::Rebind() {
  // Put the old rest pose back first, so the new rest is not an animated pose.
  for (Bone& b : bones_)
    if (Transform* t = b.transform.Get()) {
      t->SetLocalRotation(b.restRotation);
      t->SetLocalPosition(b.restPosition);
    }
  Bind();
}

Transform* Animator::GetBoneTransform(std::string_view name) const {
  // Searches the hierarchy on each call; a caller that needs the bone every frame does better to
  // keep the result.
  Transform* root = transform();
  return root ? root->FindDeep(name) : nullptr;
}

// Fills `out` with offsets from the rest pose. Bones without a track stay unset, which ApplyPose
// tells apart from a zero offset. A track needs at least one key, with keys in rising time order.
void Animator::SampleState(const AnimatorState& s, float time, std::vector<BonePose>& out) const {
  for (BonePose& p : out) p.set = false;
  // A looping clip at 2.25 is sampled at 0.25; one that does not loop holds its last pose after
  // the end.
  float phase = s.clip.loop ? time - std::floor(time) : Mathf::Clamp01(time);
  for (const BoneTrack& track : s.clip.tracks) {
    const auto& keys = track.keys;
    BonePose& p = out[static_cast<size_t>(track.boneIndex)];
    p.set = true;
    if (phase <= keys.front().time || keys.size() == 1) {
      p.rotation = keys.front().rotationQuat;
      p.position = keys.front().position;
      continue;
    }
    if (phase >= keys.back().time) {
      if (!s.clip.loop || keys.back().time >= 1.0f) {
        p.rotation = keys.back().rotationQuat;
        p.position = keys.back().position;
        continue;
      }
      // A looping track wraps from its last key back to its first.
      float span = 1.0f - keys.back().time + keys.front().time;
      // With the last key at 0.8 and the first at 0, the gap is 0.2 long, and phase 0.9 lies
      // halfway across it.
      float u = span > 0.0f ? (phase - keys.back().time) / span : 0.0f;
      p.rotation = Quat::Slerp(keys.back().rotationQuat, keys.front().rotationQuat, u);
      p.position = Vec3::Lerp(keys.back().position, keys.front().position, u);
      continue;
    }
    // The earlier branches leave a phase strictly between the first and last keys. The search
    // therefore stops inside the list with a.time < phase <= b.time, and the division below cannot
    // be by zero.
    size_t k = 1;
    while (k < keys.size() && keys[k].time < phase) ++k;
    const BoneKey& a = keys[k - 1];
    const BoneKey& b = keys[k];
    float u = (phase - a.time) / (b.time - a.time);
    p.rotation = Quat::Slerp(a.rotationQuat, b.rotationQuat, u);
    p.position = Vec3::Lerp(a.position, b.position, u);
  }
}

// Layers are laid over each other in order, each blended by its weight onto what lower layers left
// in `result_`. The transforms are written once, at the end.
void Animator::ApplyPose() {
  if (!bound_) Bind();
  if (bones_.empty()) return;
  // Starting from no offset means a bone that no layer poses returns to its rest.
  for (BonePose& p : result_) p = {Quat::Identity(), Vec3::Zero(), false};
  for (int li = 0; li < layerCount(); ++li) {
    const AnimatorLayer& layer = controller_->layers[static_cast<size_t>(li)];
    const LayerRun& r = layers_[static_cast<size_t>(li)];
    float lw = li == 0 ? 1.0f : r.weight;
    if (lw <= 0.0f) continue;
    SampleState(layer.states[static_cast<size_t>(r.state)], r.time, poseA_);
    float w = 0.0f;
    if (r.next >= 0) {
      SampleState(layer.states[static_cast<size_t>(r.next)], r.nextTime, poseB_);
      // The fade is linear: 0.1 seconds into a 0.4-second fade the incoming state weighs 0.25.
      w = r.fadeDuration > 0.0f ? Mathf::Clamp01(r.fadeElapsed / r.fadeDuration) : 1.0f;
    }
    for (size_t b = 0; b < bones_.size(); ++b) {
      const BonePose& a = poseA_[b];
      // `poseB_` still holds an older fade's sample when none is running, so `next` is checked
      // first.
      bool bset = r.next >= 0 && poseB_[b].set;
      if (!a.set && !bset) continue;
      // An empty mask lets the layer drive the whole skeleton.
      if (!layer.mask.empty() &&
          std::find(layer.mask.begin(), layer.mask.end(), static_cast<int>(b)) == layer.mask.end())
        continue;
      // A bone only one side poses fades from or to its rest.
      Quat qa = a.set ? a.rotation : Quat::Identity();
      Vec3 pa = a.set ? a.position : Vec3::Zero();
      Quat q = qa;
      Vec3 pos = pa;
      if (r.next >= 0) {
        Quat qb = bset ? poseB_[b].rotation : Quat::Identity();
        Vec3 pb = bset ? poseB_[b].position : Vec3::Zero();
        q = Quat::Slerp(qa, qb, w);
        pos = Vec3::Lerp(pa, pb, w);
      }
      BonePose& out = result_[b];
      // At full weight a layer replaces what is below it; at 0.5 it moves the bone halfway from
      // there to its own pose.
      out.rotation = lw >= 1.0f ? q : Quat::Slerp(out.rotation, q, lw);
      out.position = lw >= 1.0f ? pos : Vec3::Lerp(out.position, pos, lw);
      out.set = true;
    }
  }
  for (size_t b = 0; b < bones_.size(); ++b) {
    Transform* t = bones_[b].transform.Get();
    if (!t) continue;
    // Each bound bone is written every time, so local changes made elsewhere, including last
    // frame's IK, do not add up.
    t->SetLocalRotation(bones_[b].restRotation * result_[b].rotation);
    t->SetLocalPosition(bones_[b].restPosition + result_[b].position);
  }
}

// Works from the base layer alone. The delta is recorded even when `applyRootMotion` is off, so
// other code can move the object by it.
void Animator::ApplyRootMotion(float dt) {
  deltaPosition_ = Vec3::Zero();
  if (layers_.empty()) return;
  const AnimatorLayer& layer = controller_->layers[0];
  const LayerRun& r = layers_[0];
  const AnimatorState& a = layer.states[static_cast<size_t>(r.state)];
  Vec3 v = a.clip.rootVelocity * a.speed;
  if (r.next >= 0) {
    const AnimatorState& b = layer.states[static_cast<size_t>(r.next)];
    float w = r.fadeDuration > 0.0f ? Mathf::Clamp01(r.fadeElapsed / r.fadeDuration) : 1.0f;
    // During a fade the two velocities blend with the same weight as the pose, so the stride and
    // the travel change together.
    v = Vec3::Lerp(v, b.clip.rootVelocity * b.speed, w);
  }
  Transform* t = transform();
  if (!t || v.SqrMagnitude() == 0.0f) return;
  // Clip velocity is in the object's own space; the rotation turns it to the way the object faces.
  deltaPosition_ = t->Rotation() * (v * dt);
  if (applyRootMotion) t->SetPosition(t->Position() + deltaPosition_);
}

// Inverse kinematics

void Animator::SetIKPosition(AvatarIKGoal g, Vec3 p) { goals_[Index(g)].position = p; }
void Animator::SetIKRotation(AvatarIKGoal g, Quat q) { goals_[Index(g)].rotation = q; }
// Weights are held to 0..1, and SolveIK ignores a goal whose weight is 0.
void Animator::SetIKPositionWeight(AvatarIKGoal g, float w) {
  goals_[Index(g)].positionWeight = Mathf::Clamp01(w);
}
void Animator::SetIKRotationWeight(AvatarIKGoal g, float w) {
  goals_[Index(g)].rotationWeight = Mathf::Clamp01(w);
}

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight) {
  lookAt_.weight = Mathf::Clamp01(weight);
  lookAt_.body = Mathf::Clamp01(bodyWeight);
  lookAt_.head = Mathf::Clamp01(headWeight);
}

// Lets components set their goals after the pose is written, so they can read the animated bones
// first. They are called once for each layer that asks for the pass.
void Animator::RunIKPass() {
  GameObject* go = gameObject();
  if (!go || !controller_) return;
  for (int li = 0; li < layerCount(); ++li) {
    if (!controller_->layers[static_cast<size_t>(li)].ikPass) continue;
    // By index, since a callback may add components and move the list's storage.
    for (size_t i = 0; i < go->Components().size(); ++i) {
      Component* c = go->Components()[i].get();
      if (c != this && c->isActiveAndEnabled()) c->OnAnimatorIK(li);
    }
  }
}

// Bends the limbs toward their goals, then turns the spine and head. It starts from the pose just
// applied and works in world space; the goals are not cleared, so they hold until changed.
void Animator::SolveIK() {
  for (size_t g = 0; g < 4; ++g) {
    const Goal& goal = goals_[g];
    Transform* upper = ikBones_[g][0].Get();
    Transform* mid = ikBones_[g][1].Get();
    Transform* end = ikBones_[g][2].Get();
    if (goal.positionWeight > 0.0f && upper) {
      if (mid && end) {
        // Two bones: set the middle joint's bend for the reach, then swing the chain onto the goal.
        Vec3 a = upper->Position(), b = mid->Position(), c = end->Position();
        // A partial weight moves the target, not the joints: at 0.5 the limb reaches for the point
        // midway between its animated end and the goal.
        Vec3 target = Vec3::Lerp(c, goal.position, goal.positionWeight);
        float lab = Vec3::Distance(a, b), lbc = Vec3::Distance(b, c);
        if (lab > 1e-5f && lbc > 1e-5f) {
          // Keeps the three lengths a real triangle. With bones of 0.5 and 0.4, a target 2 away is
          // cut to 0.8999, leaving the limb a hair short of straight, and the nearest reach is
          // 0.1001.
          float reach =
              Mathf::Clamp(Vec3::Distance(a, target), std::fabs(lab - lbc) + 1e-4f, lab + lbc - 1e-4f);
          // The law of cosines for the angle at the middle joint: two bones of length 1 and a
          // reach of 1 give 0.5, which is 60 degrees. The clamp keeps rounding from pushing acos
          // out of its domain.
          float cosB =
              Mathf::Clamp((lab * lab + lbc * lbc - reach * reach) / (2.0f * lab * lbc), -1.0f, 1.0f);
          float angleB = std::acos(cosB);
          Vec3 u = (a - b).Normalized();
          // The part of the lower bone square to the upper one, which keeps the knee or elbow
          // bending the way the animation had it. A straight limb has no such part, so any
          // perpendicular serves.
          Vec3 side = Vec3::ProjectOnPlane(c - b, u);
          side = side.SqrMagnitude() > 1e-10f ? side.Normalized() : Perpendicular(u);
          // `u` points back up the limb, so an angle of 180 degrees gives a straight limb and a
          // small one folds it.
          Vec3 newDir = u * std::cos(angleB) + side * std::sin(angleB);
          mid->SetRotation(Quat::FromToRotation(c - b, newDir) * mid->Rotation());
          // Turning the middle joint has moved the end, so its position is read again before the
          // swing.
          c = end->Position();
          // The reach now matches the target's distance, so a swing about the upper joint lands
          // the end there; an unreachable target is only pointed at.
          upper->SetRotation(Quat::FromToRotation(c - a, target - a) * upper->Rotation());
        }
      } else {
        // One bone: point it, or its child, at the goal.
        Transform* tip = mid ? mid : end;
        Vec3 a = upper->Position();
        // With no child bone to aim along, the bone is taken to point down its own local axis.
        Vec3 along = tip ? tip->Position() - a : upper->Rotation() * Vec3::Down();
        Vec3 want = goal.position - a;
        if (along.SqrMagnitude() > 1e-10f && want.SqrMagnitude() > 1e-10f) {
          Quat full = Quat::FromToRotation(along, want);
          upper->SetRotation(Quat::Slerp(Quat::Identity(), full, goal.positionWeight) * upper->Rotation());
        }
      }
    }
    if (goal.rotationWeight > 0.0f) {
      // Done after the position, whose solving turns the end bone along with its parents. The
      // lowest bone present takes the rotation.
      Transform* last = end ? end : (mid ? mid : upper);
      if (last) last->SetRotation(Quat::Slerp(last->Rotation(), goal.rotation, goal.rotationWeight));
    }
  }
  if (lookAt_.weight > 0.0f) {
    auto turn = [&](Transform* t, float w) {
      if (!t || w <= 0.0f) return;
      Vec3 d = lookAt_.position - t->Position();
      // A target on top of the bone gives no direction to look in.
      if (d.SqrMagnitude() < 1e-10f) return;
      t->SetRotation(Quat::Slerp(t->Rotation(), Quat::LookRotation(d), w));
    };
    // The spine turns first, since a head below it is carried along and then corrects from its new
    // place. The weights multiply: 0.5 overall and 0.6 for the head turn the head 0.3 of the way.
    turn(spineBone_.Get(), lookAt_.weight * lookAt_.body);
    turn(headBone_.Get(), lookAt_.weight * lookAt_.head);
  }
}

void Animator::Advance(float dt) {
  // A negative delta is dropped, but a negative `speed` still runs the states backwards.
  if (!controller_ || dt < 0.0f) return;
  float step = dt * speed;
  for (int li = 0; li < layerCount(); ++li) UpdateLayer(li, step);
  // The order matters from here: IK callbacks need the finished pose and the moved root, and
  // SolveIK must come last or ApplyPose would overwrite it.
  ApplyPose();
  ApplyRootMotion(step);
  RunIKPass();
  SolveIK();
}

}  // namespace kx
