/*
 * Independent helpers that share no state and each act on their own object or on handles they
 * hold. Most work by polling in Update, while IK runs inside the animator's IK callback and
 * PlaySoundScript waits for a hook it registers in Start.
 */
#include "game/modes/showcase/SceneTools.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphics.h"

// Mirrors the object along x and replaces any scale it had before.
void LookAtCamera::Start() { transform()->SetLocalScale({-1.0f, 1.0f, 1.0f}); }

void LookAtCamera::Update() {
  if (kx::Camera* cam = kx::Camera::Main()) transform()->LookAt(cam->transform()->Position());
}

void IK::Start() { animator = GetComponent<kx::Animator>(); }

void IK::OnAnimatorIK(int) {
  kx::Animator* a = animator.Get();
  if (!a) return;
  if (!ikActive) {
    // Zero weights hand the hand and the gaze back to the plain animation.
    a->SetIKPositionWeight(kx::AvatarIKGoal::LeftHand, 0.0f);
    a->SetIKRotationWeight(kx::AvatarIKGoal::LeftHand, 0.0f);
    a->SetLookAtWeight(0.0f);
    return;
  }
  if (kx::Transform* target = leftHandObj.Get()) {
    a->SetIKPositionWeight(kx::AvatarIKGoal::LeftHand, 1.0f);
    a->SetIKRotationWeight(kx::AvatarIKGoal::LeftHand, 1.0f);
    a->SetIKPosition(kx::AvatarIKGoal::LeftHand, target->Position());
    a->SetIKRotation(kx::AvatarIKGoal::LeftHand, target->Rotation());
  }
}

void FollowMousePosition::Update() {
  const kx::Vec2 m = kx::Input::MousePosition();
  transform()->SetPosition({m.x, m.y, 0.0f});
}

void PlaySoundScript::Start() {
  auto* a = GetComponent<kx::Animator>();
  if (!a || state.empty()) {
    kx::Log::Error("PlaySoundScript: '" + gameObject()->Name() + "' needs an animator and a state name.");
    return;
  }
  // The hook captures a handle instead of this, so a call arriving after the component is gone
  // finds null and does nothing.
  kx::Handle<PlaySoundScript> self(this);
  if (!a->AddStateEnterHook(layer, state, [self](kx::Animator&, int) {
        if (PlaySoundScript* s = self.Get()) s->OnStateEnter();
      }))
    kx::Log::Error("PlaySoundScript: the animator of '" + gameObject()->Name() + "' has no state '" + state +
                   "'.");
}

void PlaySoundScript::OnStateEnter() {
  auto* source = GetComponent<kx::AudioSource>();
  if (!source) return;
  // Set on every entry, because other code may have put a different clip on the same source.
  source->clip = soundClip;
  source->Play();
}

void AnimatorPlay::Play(const std::string& state) {
  auto* a = GetComponent<kx::Animator>();
  if (!a || !a->Play(state))
    kx::Log::Error("AnimatorPlay: '" + gameObject()->Name() + "' cannot play '" + state + "'.");
}

void GameManagerDemo::Update() {
  if (kx::Input::GetKeyDown(kx::KeyCode::T))
    kx::SceneManager::LoadScene(kx::SceneManager::GetActiveScene().buildIndex);
  if (kx::Input::GetKeyDown(kx::KeyCode::F1)) showHelp = !showHelp;
  // Applied every frame, so the text matches showHelp from the first update, before any key press.
  if (kx::Text* t = help.Get()) t->SetEnabled(showHelp);
}
