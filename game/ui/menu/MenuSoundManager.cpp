/*
 * Plays one sound source whenever the shared click event is raised, so the menu screens need no
 * reference to it; the subscription lasts from Awake to OnDestroy.
 */
#include "game/ui/menu/MenuSoundManager.h"

#include "game/core/Events.h"

namespace Korvex {

using Nimbra::Bind;
using Nimbra::Events;

void MenuSoundManager::Awake() {
  Events::MenuClickSound += Bind(this, &MenuSoundManager::OnMenuClickSound);
  subscribed_ = true;
}

void MenuSoundManager::OnDestroy() {
  if (!subscribed_) return;
  subscribed_ = false;
  Events::MenuClickSound -= Bind(this, &MenuSoundManager::OnMenuClickSound);
}

void MenuSoundManager::OnMenuClickSound() {
  if (kx::AudioSource* s = clickSource.Get()) s->Play();
}

}  // namespace Korvex
