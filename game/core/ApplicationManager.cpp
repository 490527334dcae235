/*
 * Passes focus, pause and scene-load callbacks on as Events calls. If the flag is set, the time
 * scale changes before the event goes out, so handlers already see the new scale.
 */
#include "game/core/ApplicationManager.h"

#include "engine/content/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"
#include "game/core/Events.h"

namespace Nimbra::Core {

void ApplicationManager::Awake() {
  if (kx::World* w = world()) w->DontDestroyOnLoad(gameObject());
  // Zero stands for not registered, so a repeated Awake adds no second callback.
  if (sceneLoadedId_ == 0) {
    // The scene manager's callback may outlast this component; the handle then gives null and the
    // call is skipped.
    kx::Handle<ApplicationManager> self(this);
    sceneLoadedId_ = kx::SceneManager::sceneLoaded.Add([self](const kx::Scene&, kx::LoadSceneMode) {
      if (ApplicationManager* m = self.Get()) m->OnSceneLoaded();
    });
  }
}

void ApplicationManager::OnDestroy() {
  if (sceneLoadedId_ != 0) kx::SceneManager::sceneLoaded.Remove(sceneLoadedId_);
  sceneLoadedId_ = 0;
}

void ApplicationManager::OnSceneLoaded() { Events::SceneLoaded.Call(); }

void ApplicationManager::OnApplicationFocus(bool focused) {
  if (focused) {
    if (isNeedToChangeTimeScale) kx::Time::SetTimeScale(1.0f);
    Events::ApplicationResumed.Call();
  } else {
    if (isNeedToChangeTimeScale) kx::Time::SetTimeScale(0.0f);
    Events::ApplicationPaused.Call();
  }
}

void ApplicationManager::OnApplicationPause(bool paused) {
  if (paused) {
    if (isNeedToChangeTimeScale) kx::Time::SetTimeScale(0.0f);
    Events::ApplicationPaused.Call();
  } else {
    if (isNeedToChangeTimeScale) kx::Time::SetTimeScale(1.0f);
    Events::ApplicationResumed.Call();
  }
}

}  // namespace Nimbra::Core
