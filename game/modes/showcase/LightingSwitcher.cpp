/*
 * Keeps one entry of treatments switched on: Start turns them all off and then activates the one
 * chosen by startingIndex, and CycleTreatments turns the current one off before activating the
 * next. currentIndex carries the choice from call to call. Both first ask Usable, which logs and
 * refuses an empty list, so the modulo by the list size cannot divide by zero.
 */
#include "game/modes/showcase/LightingSwitcher.h"

#include "engine/core/Log.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/GameObject.h"

bool LightingSwitcher::Usable() {
  if (!treatments.empty()) return true;
  kx::Log::Error("LightingSwitcher: no treatments on '" + gameObject()->Name() + "', nothing to switch.");
  return false;
}

void LightingSwitcher::Activate(const SkyboxLightingPair& p) {
  if (kx::GameObject* g = p.lightingGameObject.Get()) g->SetActive(true);
  if (p.skyBoxMaterial) kx::RenderSettings::skybox = p.skyBoxMaterial;
  if (kx::GameObject* c = p.camera.Get()) c->SetActive(true);
  if (kx::Transform* sun = sunTransform.Get()) sun->SetLocalEulerAngles(p.sunEulerAngles);
}

void LightingSwitcher::Deactivate(const SkyboxLightingPair& p) {
  if (kx::GameObject* c = p.camera.Get()) c->SetActive(false);
  if (kx::GameObject* g = p.lightingGameObject.Get()) g->SetActive(false);
  if (kx::Transform* sun = sunTransform.Get()) sun->SetLocalEulerAngles(p.sunEulerAngles);
}

void LightingSwitcher::Start() {
  if (!Usable()) return;
  // Everything goes off before one entry goes on, so an object shared by two entries still ends up
  // active.
  for (const SkyboxLightingPair& p : treatments) Deactivate(p);
  const int n = static_cast<int>(treatments.size());
  // C++ % keeps the sign, so the second step lifts negatives into range: with 3 entries, -1 gives
  // (-1 + 3) % 3 = 2.
  currentIndex = ((startingIndex % n) + n) % n;
  Activate(treatments[static_cast<size_t>(currentIndex)]);
}

void LightingSwitcher::CycleTreatments() {
  if (!Usable()) return;
  const int n = static_cast<int>(treatments.size());
  // currentIndex is public and may lie outside the list, so it is checked before use.
  if (currentIndex >= 0 && currentIndex < n) Deactivate(treatments[static_cast<size_t>(currentIndex)]);
  currentIndex = (((n + currentIndex + 1) % n) + n) % n;
  Activate(treatments[static_cast<size_t>(currentIndex)]);
}
