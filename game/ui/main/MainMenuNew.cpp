/*
 * Runs the main menu by switching whole objects on and off: the sub-menus, two groups of settings
 * tabs, and the loading screen. The public methods are small steps without arguments, apart from
 * SetTheme, and each leaves its panels in a known state whatever was open before. Level loading
 * runs as a coroutine that holds the new scene back until a key is pressed. Theme changes go
 * through the shared theme record, which the themed elements read on their own.
 */
#include "game/ui/main/MainMenuNew.h"

#include <initializer_list>

#include "engine/audio/AudioSource.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/ui/Graphics.h"
#include "game/ui/main/MenuObjects.h"

namespace Quillon::Vellum {

namespace {

// The load counts as ready here and the bar is full: a progress of 0.45 shows as 0.5.
constexpr float kReadyProgress = 0.9f;

// A missing object or one without an audio source stays silent.
void PlaySound(const kx::Handle<kx::GameObject>& h) {
  if (kx::GameObject* go = h.Get())
    if (auto* s = go->GetComponent<kx::AudioSource>()) s->Play();
}

// Turns on the one that matches and the rest off; a null choice turns the whole group off. Unset
// members are skipped.
void ShowOneOf(kx::GameObject* shown, std::initializer_list<kx::GameObject*> group) {
  for (kx::GameObject* go : group)
    if (go) go->SetActive(go == shown);
}

}  // namespace

void MainMenuNew::Start() {
  // The animator sits on this same object; Position1 and Position2 drive it.
  CameraObject = GetComponent<kx::Animator>();
  SetActive(playMenu, false);
  SetActive(exitMenu, false);
  SetActive(extrasMenu, false);
  SetActive(firstMenu, true);
  SetActive(mainMenu, true);
}

void MainMenuNew::PlayCampaign() {
  SetActive(exitMenu, false);
  SetActive(extrasMenu, false);
  SetActive(playMenu, true);
}

// The touch layout shows one menu at a time, so the main menu goes off as well; ReturnMenu brings
// it back.
void MainMenuNew::PlayCampaignMobile() {
  PlayCampaign();
  SetActive(mainMenu, false);
}

void MainMenuNew::ReturnMenu() {
  SetActive(playMenu, false);
  SetActive(extrasMenu, false);
  SetActive(exitMenu, false);
  SetActive(mainMenu, true);
}

void MainMenuNew::DisablePlayCampaign() { SetActive(playMenu, false); }

void MainMenuNew::AreYouSure() {
  SetActive(exitMenu, true);
  SetActive(extrasMenu, false);
  SetActive(playMenu, false);
}

void MainMenuNew::AreYouSureMobile() {
  SetActive(exitMenu, true);
  SetActive(extrasMenu, false);
  SetActive(mainMenu, false);
  SetActive(playMenu, false);
}

void MainMenuNew::ExtrasMenu() {
  SetActive(playMenu, false);
  SetActive(extrasMenu, true);
  SetActive(exitMenu, false);
}

void MainMenuNew::Yes() { kx::Application::Quit(); }

// Closes the play menu first, then sets the animator's parameter to 1; Position1 sets it back to
// 0.
void MainMenuNew::Position2() {
  SetActive(playMenu, false);
  if (kx::Animator* a = CameraObject.Get()) a->SetFloat("Animate", 1.0f);
}

void MainMenuNew::Position1() {
  if (kx::Animator* a = CameraObject.Get()) a->SetFloat("Animate", 0.0f);
}

// Each tab is a panel with its line. Both lists must name the same tabs, or a line could stay lit
// beside a closed panel.
void MainMenuNew::ShowFirstGroup(kx::GameObject* panel, kx::GameObject* line) {
  ShowOneOf(panel, {PanelGame.Get(), PanelVideo.Get(), PanelControls.Get(), PanelKeyBindings.Get()});
  ShowOneOf(line, {lineGame.Get(), lineVideo.Get(), lineControls.Get(), lineKeyBindings.Get()});
}

// Separate from the first group, so changing a tab here leaves the outer tab open.
void MainMenuNew::ShowSecondGroup(kx::GameObject* panel, kx::GameObject* line) {
  ShowOneOf(panel, {PanelMovement.Get(), PanelCombat.Get(), PanelGeneral.Get()});
  ShowOneOf(line, {lineMovement.Get(), lineCombat.Get(), lineGeneral.Get()});
}

void MainMenuNew::GamePanel() { ShowFirstGroup(PanelGame.Get(), lineGame.Get()); }
void MainMenuNew::VideoPanel() { ShowFirstGroup(PanelVideo.Get(), lineVideo.Get()); }
void MainMenuNew::ControlsPanel() { ShowFirstGroup(PanelControls.Get(), lineControls.Get()); }
void MainMenuNew::KeyBindingsPanel() { ShowFirstGroup(PanelKeyBindings.Get(), lineKeyBindings.Get()); }
void MainMenuNew::MovementPanel() { ShowSecondGroup(PanelMovement.Get(), lineMovement.Get()); }
void MainMenuNew::CombatPanel() { ShowSecondGroup(PanelCombat.Get(), lineCombat.Get()); }
void MainMenuNew::GeneralPanel() { ShowSecondGroup(PanelGeneral.Get(), lineGeneral.Get()); }

void MainMenuNew::PlayHover() { PlaySound(hoverSound); }
void MainMenuNew::PlaySFXHover() { PlaySound(sliderSound); }
void MainMenuNew::PlaySwoosh() { PlaySound(swooshSound); }

void MainMenuNew::NewGame() {
  if (!sceneName.empty()) StartCoroutine(LoadAsynchronously("Gameplay"));
}

void MainMenuNew::OPW() {
  if (!sceneName.empty()) StartCoroutine(LoadAsynchronously("OPW"));
}

void MainMenuNew::SetTheme(int index) {
  // Checked before the cast, so a bad index leaves the current theme as it was.
  if (index < 0 || index > 2) {
    kx::Log::Error("MainMenuNew: there is no theme " + std::to_string(index) +
                   "; the themes are 0, 1 and 2.");
    return;
  }
  theme = static_cast<Theme>(index);
}

// Copies the chosen pair into the current colours. Elements that share this record pick them up at
// their next Update, so nothing has to be notified. SetTheme alone changes no colours.
void MainMenuNew::SetThemeColors() {
  FlexibleUIData* d = themeController.get();
  if (!d) return;
  switch (theme) {
    case Theme::custom1:
      d->currentColor = d->custom1.graphic1;
      d->textColor = d->custom1.text1;
      themeIndex = 0;
      break;
    case Theme::custom2:
      d->currentColor = d->custom2.graphic2;
      d->textColor = d->custom2.text2;
      themeIndex = 1;
      break;
    case Theme::custom3:
      d->currentColor = d->custom3.graphic3;
      d->textColor = d->custom3.text3;
      themeIndex = 2;
      break;
  }
}

// The scene name is taken by value because the coroutine goes on after its caller has returned.
kx::Routine MainMenuNew::LoadAsynchronously(std::string scene) {
  // A second press while a level loads would start a second load of the same level.
  if (loading_) co_return;
  loading_ = true;
  std::shared_ptr<kx::AsyncOperation> op = kx::SceneManager::LoadSceneAsync(scene);
  // Keeps the loaded scene from taking over until the player presses a key.
  op->allowSceneActivation = false;
  SetActive(mainCanvas, false);
  SetActive(loadingMenu, true);
  while (!op->isDone) {
    float shown = op->progress / kReadyProgress;
    // Clamped to 0 to 1, since progress beyond the ready mark would give more than a full bar.
    if (kx::Slider* bar = loadBar.Get())
      bar->SetValueWithoutNotify(shown < 0.0f ? 0.0f : (shown > 1.0f ? 1.0f : shown));
    if (op->progress >= kReadyProgress) {
      SetActive(finishedLoadingText, true);
      // Keys are read only once the load is ready, so an earlier press does not skip the wait.
      if (kx::Input::AnyKeyDown()) op->allowSceneActivation = true;
    }
    co_await kx::NextFrame{};
  }
  // A failed load also ends the loop; the menu comes back, and clearing the flag below allows
  // another try.
  if (!op->error.empty()) {
    kx::Log::Error("MainMenuNew: '" + scene + "' could not be loaded: " + op->error);
    SetActive(loadingMenu, false);
    SetActive(mainCanvas, true);
  }
  loading_ = false;
}

}  // namespace Quillon::Vellum
