#pragma once
// The data of an animator's state graph: parameters, layers of states with clips, transitions and
// events. Shared, read-only, by every animator that uses it.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace kx {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  int id = 0;  // Animator::StringToHash(name)
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEquals };

struct AnimatorCondition {
  int parameter = -1;  // index into AnimatorController::parameters
  ConditionMode mode = ConditionMode::If;
  float threshold = 0.0f;
};

struct AnimatorTransition {
  int destination = -1;  // state index in the same layer
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;             // normalised time of the source state
  float duration = 0.0f;             // cross-fade, seconds
  float offset = 0.0f;               // normalised start time in the destination
  bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimationEvent {
  float time = 0.0f;  // normalised clip time, 0..1
  std::string function;
  // An ending also fires when its state is left, or entered, past it without the play head
  // crossing it: an action cut short or skipped still finishes.
  bool ending = false;
  bool hasFloat = false, hasInt = false, hasString = false;
  float floatParameter = 0.0f;
  int intParameter = 0;
  std::string stringParameter;
};

struct BoneKey {
  float time = 0.0f;  // normalised
  Vec3 rotation;      // Euler degrees, applied after the rest rotation
  Vec3 position;      // offset from the rest position
  Quat rotationQuat;  // derived from `rotation` when loaded
};

struct BoneTrack {
  std::string bone;
  int boneIndex = -1;  // into AnimatorController::bones
  bool hasPosition = false;
  std::vector<BoneKey> keys;  // sorted by time
};

struct AnimationClip {
  std::string name;
  float length = 1.0f;  // seconds
  bool loop = false;
  std::vector<AnimationEvent> events;  // sorted by time
  std::vector<BoneTrack> tracks;
  Vec3 rootVelocity;  // local units per second, moves the object when root motion is on
};

struct AnimatorState {
  std::string name;
  int nameHash = 0;
  AnimationClip clip;
  float speed = 1.0f;
  int speedParameter = -1;  // a float parameter multiplying the speed, or -1
  std::vector<AnimatorTransition> transitions;
  // Names of state behaviours for content to attach (with their raw fields as JSON text).
  std::vector<std::pair<std::string, std::string>> behaviours;
};

struct AnimatorLayer {
  std::string name;
  float defaultWeight = 1.0f;
  std::vector<AnimatorState> states;
  int defaultState = 0;
  std::vector<AnimatorTransition> anyStateTransitions;
  // Bones this layer may pose; empty means every bone.
  std::vector<int> mask;
  bool ikPass = false;
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;
  std::vector<std::string> bones;  // every bone any clip poses

  // Null with `error` naming the layer, state, transition or field at fault.
  static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j, std::string& error);
  // Reads a file; the error names the file.
  static std::shared_ptr<AnimatorController> Load(const std::string& path, std::string& error);

  int ParameterIndex(int id) const;
  int LayerIndex(std::string_view layerName) const;
  int StateIndex(int layer, std::string_view stateName) const;
};

}  // namespace kx
