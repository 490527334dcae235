/*
 * Turns the level menus' button presses into scene changes by three routes: a plain load by name,
 * a load that first swaps the menu for the loading canvas, and a coroutine that loads in the
 * background while it moves a slider. The coroutine route alone checks and sets loading_, so the
 * other buttons still act while a bar is running.
 */
#include "game/ui/main/MenuScript.h"

#include <memory>

#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace {
// Progress at which the bar is drawn full: 0.45 is shown as 0.5, and anything above 0.9 is clamped
// to 1.
constexpr float kReadyProgress = 0.9f;
}  // namespace

void MenuScript::playbutton() { kx::SceneManager::LoadScene("LevelSelection"); }
void MenuScript::quitt() { kx::Application::Quit(); }
void MenuScript::menuu() { kx::SceneManager::LoadScene("Menu"); }
void MenuScript::droneselection() { kx::SceneManager::LoadScene("DroneLevelSelection"); }
void MenuScript::gameplayselection() { kx::SceneManager::LoadScene("GameplayLevelSelection"); }
void MenuScript::collectorselection() { kx::SceneManager::LoadScene("CollectorSelection"); }
void MenuScript::gastank() { StartCoroutine(LoadAsychronously1()); }
void MenuScript::openworldmayhem() { StartCoroutine(LoadAsychronously()); }
void MenuScript::instructionss() { kx::SceneManager::LoadScene("Instructions"); }
void MenuScript::credits() { kx::SceneManager::LoadScene("Credits"); }

// A toggle, not a "show": a second call brings the menu back, with Canvas and Logo set opposite to
// LoadingCanvas.
void MenuScript::FlipLoadingCanvas() {
  isShowing = !isShowing;
  if (kx::GameObject* go = LoadingCanvas.Get()) go->SetActive(isShowing);
  if (kx::GameObject* go = Canvas.Get()) go->SetActive(!isShowing);
  if (kx::GameObject* go = Logo.Get()) go->SetActive(!isShowing);
}

void MenuScript::ToonCity() {
  FlipLoadingCanvas();
  kx::SceneManager::LoadScene("GAMEP");
}

void MenuScript::deadlydesert() {
  FlipLoadingCanvas();
  kx::SceneManager::LoadScene("DESERT");
}

void MenuScript::WhiteCity() {
  FlipLoadingCanvas();
  kx::SceneManager::LoadScene("WHITE");
}

kx::Routine MenuScript::LoadAsychronously() { return LoadWithBar("OPW"); }
kx::Routine MenuScript::LoadAsychronously1() { return LoadWithBar("Gameplay"); }

// The name is taken by value because the coroutine still needs it, for the error text, after its
// caller has returned.
kx::Routine MenuScript::LoadWithBar(std::string scene) {
  // One load at a time: a second press while the bar runs is ignored.
  if (loading_) co_return;
  loading_ = true;
  std::shared_ptr<kx::AsyncOperation> op = kx::SceneManager::LoadSceneAsync(scene);
  if (kx::GameObject* go = loadingScreen.Get()) go->SetActive(true);
  while (!op->isDone) {
    float shown = op->progress / kReadyProgress;
    if (kx::Slider* s = slider.Get())
      s->SetValueWithoutNotify(shown > 1.0f ? 1.0f : (shown < 0.0f ? 0.0f : shown));
    // Hands the frame back to the engine; without this the loop would spin and the bar would never
    // be redrawn.
    co_await kx::NextFrame{};
  }
  // A failed load also ends the loop, so the loading screen is taken down and the menu can be used
  // again.
  if (!op->error.empty()) {
    kx::Log::Error("MenuScript: '" + scene + "' could not be loaded: " + op->error);
    if (kx::GameObject* go = loadingScreen.Get()) go->SetActive(false);
  }
  loading_ = false;
}
