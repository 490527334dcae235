/*
 * Swaps canvases and objects on and off, with isShowing as the state that the countdowns, the
 * death trigger and the pause swap derive their objects from. The local SetActive skips empty
 * handles, so a level can leave any of them unset. PauseAudio reaches the music through the static
 * handle that BGSoundScript fills in Awake.
 */
#include "game/modes/score/EndOfGame.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphics.h"

namespace {
void SetActive(const kx::Handle<kx::GameObject>& h, bool active) {
  if (kx::GameObject* go = h.Get()) go->SetActive(active);
}
}  // namespace

void CountdownTimer::Update() {
  timeLeft -= kx::Time::DeltaTime();
  if (kx::Text* t = startText.Get()) t->text = std::to_string(std::lround(timeLeft));
  // The label rounds to the nearest second, so it already shows 0 at 0.4 while the swap waits for
  // the time to drop below zero.
  if (timeLeft < 0.0f) Flip();
}

void CountdownTimer::Flip() {
  isShowing = !isShowing;
  SetActive(overCanvas, isShowing);
  SetActive(playCanvas, !isShowing);
  SetActive(PlayerBody, !isShowing);
}

void OPWCountdownTimer::Flip() {
  // Must run first: it toggles isShowing, which the next line reads.
  CountdownTimer::Flip();
  SetActive(MobileInput, !isShowing);
}

void PlayerDeath::OnTriggerEnter(kx::Collider*) {
  isShowing = !isShowing;
  SetActive(overCanvas, isShowing);
  SetActive(playCanvas, !isShowing);
  SetActive(PlayerBody, !isShowing);
  SetActive(MobileInput, !isShowing);
}

void PauseButton::Update() {
  isShowing = !isShowing;
  SetActive(pauseCanvas, isShowing);
  SetActive(playCanvas, !isShowing);
}

void ObjectSwitch::Switch() {
  // Hiding comes first, so an object in both lists ends up on.
  for (auto& h : hide) SetActive(h, false);
  for (auto& h : show) SetActive(h, true);
  if (timeScale >= 0.0f) kx::Time::SetTimeScale(timeScale);
}

void ObjectSwitch::OnEnable() { enabledFrame_ = kx::Time::FrameCount(); }

void ObjectSwitch::Update() {
  // This lets a pause and a resume switch share Escape: the one just turned on by the press skips
  // that frame, or it would undo the swap at once.
  if (!key.empty() && kx::Time::FrameCount() != enabledFrame_ && kx::Input::GetKeyDown(key)) Switch();
}

void BGSoundScript::Awake() {
  // A newcomer leaves before touching the handle, so the first carrier and its music stay
  // registered.
  if (BGSoundScript* other = instance.Get(); other && other != this) {
    kx::Destroy(gameObject());
    return;
  }
  instance = this;
  if (kx::World* w = world()) w->DontDestroyOnLoad(gameObject());
}

void PauseAudio::Start() {
  // Does nothing when there is no music carrier or it has no audio source.
  if (BGSoundScript* music = BGSoundScript::instance.Get())
    if (auto* source = music->GetComponent<kx::AudioSource>()) source->Pause();
}
