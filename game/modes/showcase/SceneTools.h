#pragma once
// Small tools of the demo scenes: a billboard that faces the main camera, a left-hand reach goal, a
// screen-space mouse follower, a sound on entering an animation state, and the reload-and-help keys.
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace kx {
class Animator;
class Text;
}  // namespace kx

class LookAtCamera : public kx::Component {
 public:
  std::string_view TypeName() const override { return "LookAtCamera"; }
  void Start() override;
  void Update() override;
};

class IK : public kx::Component {
 public:
  std::string_view TypeName() const override { return "IK"; }

  kx::Handle<kx::Animator> animator;
  bool ikActive = false;
  kx::Handle<kx::Transform> leftHandObj;

  void Start() override;
  void OnAnimatorIK(int layer) override;
};

class FollowMousePosition : public kx::Component {
 public:
  std::string_view TypeName() const override { return "FollowMousePosition"; }
  void Update() override;
};

// Put on the animator's object; names the state whose entry plays the clip.
class PlaySoundScript : public kx::Component {
 public:
  std::string_view TypeName() const override { return "PlaySoundScript"; }

  kx::AudioClipPtr soundClip;
  std::string state;
  int layer = 0;

  void Start() override;
  // What the animator calls on entering the state.
  void OnStateEnter();
};

// Lets a button start an animation state of the animator on its object.
class AnimatorPlay : public kx::Component {
 public:
  std::string_view TypeName() const override { return "AnimatorPlay"; }
  void Play(const std::string& state);
};

class GameManagerDemo : public kx::Component {
 public:
  std::string_view TypeName() const override { return "GameManagerDemo"; }

  kx::Handle<kx::Text> help;
  bool showHelp = true;

  void Update() override;
};
