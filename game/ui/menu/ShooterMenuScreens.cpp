/*
 * Runs the home menu as a chain of screens joined by events: Menu leads to Settings or to
 * WeaponChoose, then LocationChoose, then Downloading, which loads the level. A screen shows
 * itself on its own request event; when the player leaves it, it raises the event of the next or
 * previous screen and hides, so no screen holds a reference to another. The chosen weapon is
 * handed on through SaveLoad, and the chosen level travels as a scene index inside the last event.
 */
#include "game/ui/menu/ShooterMenuScreens.h"

#include <memory>
#include <string>

#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "game/core/Events.h"
#include "game/input/SaveLoad.h"

namespace Korvex::UI::Menu {

using Nimbra::Bind;
using Nimbra::Events;
using Nimbra::UI::CanvasElement;

namespace {

// Seconds between showing the loading screen and starting the load, about six frames at 60 frames
// a second.
constexpr float kLoadDelay = 0.1f;
// A load with activation held waits at this progress. With a higher value here the release would
// not come and the level would not open.
constexpr float kActivationProgress = 0.9f;

// Used only in log messages, so a component without an object gets a placeholder name rather than
// a null access.
std::string NameOf(const kx::Component& c) { return c.gameObject() ? c.gameObject()->Name() : "?"; }

// Steps an index through a list of n entries, wrapping at both ends.
int Wrap(int index, int n) { return ((index % n) + n) % n; }

}  // namespace

// Menu

void Menu::Subscribe() {
  CanvasElement::Subscribe();
  // There are two ways in: SceneLoaded brings up the first screen, and RequestMenu is raised by
  // the back buttons of Settings and WeaponChoose.
  Events::SceneLoaded += Bind(this, &CanvasElement::Show);
  Events::RequestMenu += Bind(this, &CanvasElement::Show);
}

void Menu::Unsubscribe() {
  CanvasElement::Unsubscribe();
  Events::SceneLoaded -= Bind(this, &CanvasElement::Show);
  Events::RequestMenu -= Bind(this, &CanvasElement::Show);
}

void Menu::OnStartShowing() {
  CanvasElement::OnStartShowing();
  if (auto* b = playButton.Get()) b->AnimateScaleShow(0.0f, 0.3f);
  if (auto* b = settingsButton.Get()) b->AnimateScaleShow(0.15f, 0.3f);
  if (auto* b = exitButton.Get()) b->AnimateScaleShow(0.3f, 0.3f);
}

void Menu::OnPlay() {
  Events::MenuClickSound.Call();
  Events::RequestMenuWeapon.Call();
  Hide();
}

void Menu::OnSettings() {
  Events::MenuClickSound.Call();
  Events::RequestMenuSettings.Call();
  Hide();
}

void Menu::OnExit() { kx::Application::Quit(); }

// Settings

void Settings::Subscribe() {
  CanvasElement::Subscribe();
  Events::RequestMenuSettings += Bind(this, &CanvasElement::Show);
}

void Settings::Unsubscribe() {
  CanvasElement::Unsubscribe();
  Events::RequestMenuSettings -= Bind(this, &CanvasElement::Show);
}

void Settings::OnStartShowing() {
  CanvasElement::OnStartShowing();
  // Showing the stored values is not a change the player made: no click, no write.
  if (auto* t = autoShootToggle.Get()) t->SetIsOnWithoutNotify(SaveLoad::IsAutoShoot());
  if (auto* s = touchpadSensitivitySlider.Get()) s->SetValueWithoutNotify(SaveLoad::TouchpadSensitivity());
  if (auto* s = touchpadAimingSensitivitySlider.Get())
    s->SetValueWithoutNotify(SaveLoad::TouchpadAimingSensitivity());
}

void Settings::OnAutoshootValueChanged() {
  Events::MenuClickSound.Call();
  if (auto* t = autoShootToggle.Get()) SaveLoad::SetIsAutoShoot(t->isOn());
}

// Unlike the toggle, the sliders make no click, since one drag can report many changes. Each
// change goes to SaveLoad at once.
void Settings::OnTouchpadSensitivityChanged() {
  if (auto* s = touchpadSensitivitySlider.Get()) SaveLoad::SetTouchpadSensitivity(s->value());
}

void Settings::OnTouchpadAimingSensitivityChanged() {
  if (auto* s = touchpadAimingSensitivitySlider.Get()) SaveLoad::SetTouchpadAimingSensitivity(s->value());
}

// There is nothing to save here, because the change handlers have already passed on each new
// value.
void Settings::OnBack() {
  Events::MenuClickSound.Call();
  Events::RequestMenu.Call();
  Hide();
}

// WeaponChoose

void WeaponChoose::Subscribe() {
  CanvasElement::Subscribe();
  Events::RequestMenuWeapon += Bind(this, &CanvasElement::Show);
}

void WeaponChoose::Unsubscribe() {
  CanvasElement::Unsubscribe();
  Events::RequestMenuWeapon -= Bind(this, &CanvasElement::Show);
}

void WeaponChoose::OnStartShowing() {
  CanvasElement::OnStartShowing();
  // This also stores the current weapon, so a player who goes on without pressing next or previous
  // still has a choice recorded.
  UpdateInfo();
}

void WeaponChoose::UpdateInfo() {
  if (weapons.empty()) {
    kx::Log::Error("WeaponChoose: '" + NameOf(*this) + "' has no weapons to choose from.");
    return;
  }
  // The index can come from content or from a list that has since become shorter, so it is brought
  // into range before it is used.
  weaponIndex = Wrap(weaponIndex, static_cast<int>(weapons.size()));
  kx::GameObject* chosen = weapons[static_cast<size_t>(weaponIndex)].Get();
  // A missing entry leaves the label, the stored tag and the visible weapon as they were. The
  // index keeps its new position, so the next press steps past the gap.
  if (!chosen) {
    kx::Log::Error("WeaponChoose: '" + NameOf(*this) + "' weapon " + std::to_string(weaponIndex) +
                   " is missing.");
    return;
  }
  if (auto* t = infoText.Get()) t->SetText(chosen->Tag());
  // The choice is stored by tag, not by position, so reordering the list does not change what a
  // stored choice means.
  SaveLoad::SetWeaponTag(chosen->Tag());
  // Runs only once a chosen object is known, so a missing entry does not hide the others. Objects
  // are compared rather than positions, so a weapon listed twice stays visible.
  for (auto& w : weapons)
    if (kx::GameObject* go = w.Get()) go->SetActive(go == chosen);
}

void WeaponChoose::OnNext() {
  // With three weapons, 2 + 1 = 3 wraps to 0. Wrap divides by the list size, so an empty list must
  // skip it; UpdateInfo then reports the empty list.
  if (!weapons.empty()) weaponIndex = Wrap(weaponIndex + 1, static_cast<int>(weapons.size()));
  UpdateInfo();
  Events::MenuClickSound.Call();
}

void WeaponChoose::OnPrevious() {
  // From 0 the index becomes -1. In C++ -1 % 3 is -1, and adding 3 before the second remainder
  // gives 2, the last of three weapons.
  if (!weapons.empty()) weaponIndex = Wrap(weaponIndex - 1, static_cast<int>(weapons.size()));
  UpdateInfo();
  Events::MenuClickSound.Call();
}

void WeaponChoose::OnPlay() {
  Events::MenuClickSound.Call();
  Events::RequestMenuLocation.Call();
  Hide();
}

void WeaponChoose::OnBack() {
  Events::MenuClickSound.Call();
  Events::RequestMenu.Call();
  Hide();
}

// LocationChoose

void LocationChoose::Subscribe() {
  CanvasElement::Subscribe();
  Events::RequestMenuLocation += Bind(this, &CanvasElement::Show);
}

void LocationChoose::Unsubscribe() {
  CanvasElement::Unsubscribe();
  Events::RequestMenuLocation -= Bind(this, &CanvasElement::Show);
}

void LocationChoose::OnStartShowing() {
  CanvasElement::OnStartShowing();
  UpdateLocationInfo();
}

void LocationChoose::UpdateLocationInfo() {
  if (locations.empty()) {
    kx::Log::Error("LocationChoose: '" + NameOf(*this) + "' has no locations to choose from.");
    return;
  }
  // Writing the wrapped value back keeps the field in range, so the next step starts from the
  // entry shown.
  locationIndex = Wrap(locationIndex, static_cast<int>(locations.size()));
  const LocationInfo& l = locations[static_cast<size_t>(locationIndex)];
  if (auto* t = locationInfoText.Get()) t->SetText(l.info);
  if (auto* i = locationImage.Get()) i->sprite = l.image;
}

void LocationChoose::OnNext() {
  if (!locations.empty()) locationIndex = Wrap(locationIndex + 1, static_cast<int>(locations.size()));
  UpdateLocationInfo();
  Events::MenuClickSound.Call();
}

void LocationChoose::OnPrevious() {
  if (!locations.empty()) locationIndex = Wrap(locationIndex - 1, static_cast<int>(locations.size()));
  UpdateLocationInfo();
  Events::MenuClickSound.Call();
}

void LocationChoose::OnPlay() {
  // Checked before the click and the request, so with an empty list this screen stays up and no
  // load begins.
  if (locations.empty()) {
    kx::Log::Error("LocationChoose: '" + NameOf(*this) + "' has no locations; nothing to load.");
    return;
  }
  // The index is an open field that may have changed since it was last shown, and it is about to
  // be used to read the list.
  locationIndex = Wrap(locationIndex, static_cast<int>(locations.size()));
  Events::MenuClickSound.Call();
  // What is sent is the entry's build index, not its place in the list: if the second entry has
  // sceneIndex 4, scene 4 is loaded.
  Events::RequestMenuDownloading.Call(locations[static_cast<size_t>(locationIndex)].sceneIndex);
  Hide();
}

void LocationChoose::OnBack() {
  Events::MenuClickSound.Call();
  // Goes back one step, to the weapons, rather than to the first menu.
  Events::RequestMenuWeapon.Call();
  Hide();
}

// Downloading

void Downloading::Subscribe() {
  CanvasElement::Subscribe();
  Events::RequestMenuDownloading += Bind(this, &Downloading::OnRequestMenuDownloading);
}

void Downloading::Unsubscribe() {
  CanvasElement::Unsubscribe();
  Events::RequestMenuDownloading -= Bind(this, &Downloading::OnRequestMenuDownloading);
}

void Downloading::OnRequestMenuDownloading(int sceneIndex) {
  Show();
  // The two coroutines run side by side and share nothing: the bar follows a one-second clock,
  // while the other one waits for the real load.
  StartCoroutine(AnimateProgressBar());
  StartCoroutine(LoadScene(sceneIndex));
}

kx::Routine Downloading::AnimateProgressBar() {
  float t = 0.0f;
  while (t < 1.0f) {
    int p = static_cast<int>(t * 100.0f);
    if (auto* label = progressText.Get()) label->SetText(std::to_string(p) + "%");
    // The bar is given whole percents, so its slider needs a range of 0 to 100 to agree with the
    // label. At t = 0.256 both show 25, since the cast drops the fraction.
    if (auto* bar = progressBar.Get()) bar->SetValueWithoutNotify(static_cast<float>(p));
    t += kx::Time::DeltaTime();
    co_await kx::NextFrame{};
  }
}

kx::Routine Downloading::LoadScene(int sceneIndex) {
  co_await kx::WaitForSeconds(kLoadDelay);
  std::shared_ptr<kx::AsyncOperation> op = kx::SceneManager::LoadSceneAsync(sceneIndex);
  op->allowSceneActivation = false;
  while (!op->isDone) {
    if (op->progress >= kActivationProgress) op->allowSceneActivation = true;
    co_await kx::NextFrame{};
  }
  // A failed load also ends the loop through isDone, so the error text is what tells failure
  // apart.
  if (!op->error.empty())
    kx::Log::Error("Downloading: the level with build index " + std::to_string(sceneIndex) +
                   " could not be loaded: " + op->error);
}

}  // namespace Korvex::UI::Menu
