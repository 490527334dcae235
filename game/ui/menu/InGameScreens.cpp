/*
 * Links the in-game screens to the event bus in both directions. A button only raises a request,
 * and the screen changes when the matching notification comes back, so a request that is refused
 * leaves it as it was. The replay and home notifications hide Pause and Finish and show
 * Downloading, whose bar then fills from a coroutine. The last class here sets the application's
 * frame rate and is independent of the screens.
 */
#include "game/ui/menu/InGameScreens.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "game/core/Events.h"

namespace Korvex::UI {

using Nimbra::Bind;
using Nimbra::Events;
using Nimbra::UI::CanvasElement;

// Pause

void Pause::Subscribe() {
  // The base class's own subscriptions are kept by calling it first. A binding added here needs
  // the same line with -= in Unsubscribe.
  CanvasElement::Subscribe();
  Events::GamePaused += Bind(this, &CanvasElement::Show);
  Events::GameResumed += Bind(this, &CanvasElement::Hide);
  // Leaving from the pause screen raises no GameResumed, so the home and replay notifications have
  // to hide it as well.
  Events::GameLoadHomeScene += Bind(this, &CanvasElement::Hide);
  Events::GameReplay += Bind(this, &CanvasElement::Hide);
}

void Pause::Unsubscribe() {
  CanvasElement::Unsubscribe();
  Events::GamePaused -= Bind(this, &CanvasElement::Show);
  Events::GameResumed -= Bind(this, &CanvasElement::Hide);
  Events::GameLoadHomeScene -= Bind(this, &CanvasElement::Hide);
  Events::GameReplay -= Bind(this, &CanvasElement::Hide);
}

void Pause::OnResume() { Events::GameResumeRequested.Call(); }
void Pause::OnReplay() { Events::GameReplayRequested.Call(); }
void Pause::OnLoadHome() { Events::GameLoadHomeSceneRequested.Call(); }

// Finish

void Finish::Subscribe() {
  CanvasElement::Subscribe();
  Events::GameFinished += Bind(this, &CanvasElement::Show);
  Events::GameLoadHomeScene += Bind(this, &CanvasElement::Hide);
  Events::GameReplay += Bind(this, &CanvasElement::Hide);
}

void Finish::Unsubscribe() {
  CanvasElement::Unsubscribe();
  Events::GameFinished -= Bind(this, &CanvasElement::Show);
  Events::GameLoadHomeScene -= Bind(this, &CanvasElement::Hide);
  Events::GameReplay -= Bind(this, &CanvasElement::Hide);
}

void Finish::OnReplay() { Events::GameReplayRequested.Call(); }
void Finish::OnLoadHome() { Events::GameLoadHomeSceneRequested.Call(); }

// Downloading

void Downloading::Awake() {
  const std::string name = gameObject()->Name();
  // Missing references are only reported. The fill tests each handle again, so the parts that are
  // present still work.
  if (!foreground) kx::Log::Error("Downloading: '" + name + "' has no foreground image.");
  if (!progressTextHolder) kx::Log::Error("Downloading: '" + name + "' has no progressTextHolder.");
  if (!progressText) kx::Log::Error("Downloading: '" + name + "' has no progressText.");
}

void Downloading::Subscribe() {
  CanvasElement::Subscribe();
  Events::GameLoadHomeScene += Bind(this, &CanvasElement::Show);
  Events::GameReplay += Bind(this, &CanvasElement::Show);
}

void Downloading::Unsubscribe() {
  CanvasElement::Unsubscribe();
  Events::GameLoadHomeScene -= Bind(this, &CanvasElement::Show);
  Events::GameReplay -= Bind(this, &CanvasElement::Show);
}

void Downloading::OnStartShowing() {
  CanvasElement::OnStartShowing();
  FillProgress();
}

void Downloading::FillProgress() {
  // A second show starts the bar again rather than running two fills against each other.
  if (fill_) StopCoroutine(fill_);
  fill_ = StartCoroutine(FillProgressCoroutine());
}

kx::Routine Downloading::FillProgressCoroutine() {
  float t = 0.0f;
  while (t < 1.0f) {
    // At t = 0.5 the bar is half full, the label reads 50% and, with the default width of 550, the
    // holder stands at 275.
    if (kx::Image* bar = foreground.Get()) bar->SetFillAmount(t);
    if (Nimbra::UI::BaseText* label = progressText.Get())
      label->SetText(std::to_string(static_cast<int>(t * 100.0f)) + "%");
    if (Nimbra::Core::Base* holder = progressTextHolder.Get()) holder->SetPositionX(t * progressWidth);
    // This is scaled time. The game manager sets the scale back to 1 before it raises the
    // notifications that show this screen, so the bar also moves when the player leaves from a
    // pause.
    t += kx::Time::DeltaTime();
    co_await kx::NextFrame{};
  }
}

}  // namespace Korvex::UI

namespace Korvex {

void DesiredFrameRate::Awake() { kx::Application::targetFrameRate = frameRate; }
void DesiredFrameRate::OnDestroy() {
  // The rate is given back only while it is still the one set here: with frameRate 60, a target
  // that something else has since changed to 30 is left alone.
  if (kx::Application::targetFrameRate == frameRate) kx::Application::targetFrameRate = -1;
}

}  // namespace Korvex
