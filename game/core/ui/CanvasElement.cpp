#include "game/core/ui/CanvasElement.h"

#include <algorithm>

#include "engine/scene/GameObject.h"

namespace Nimbra::UI {

void CanvasElement::Subscribe() { subscribed_ = true; }
void CanvasElement::Unsubscribe() { subscribed_ = false; }

void CanvasElement::OnValidate() {
  showTime = std::max(showTime, 0.0f);
  hideTime = std::max(hideTime, 0.0f);
}

void CanvasElement::OnDestroy() {
  if (subscribed_) Unsubscribe();
}

void CanvasElement::StopShowCoroutine() {
  if (showCoroutine) StopCoroutine(showCoroutine);
  showCoroutine = {};
}

void CanvasElement::StopHideCoroutine() {
  if (hideCoroutine) StopCoroutine(hideCoroutine);
  hideCoroutine = {};
}

void CanvasElement::Show() {
  StopShowCoroutine();
  StopHideCoroutine();
  Activate();
  OnStartShowing();
  showCoroutine = DelayAction(
      showTime,
      [this] {
        showCoroutine = {};
        OnFinishShowing();
      },
      true);
}

void CanvasElement::InstantShow() {
  StopShowCoroutine();
  StopHideCoroutine();
  Activate();
  OnStartShowing();
  OnFinishShowing();
}

void CanvasElement::Hide() {
  if (!gameObject()->activeSelf()) return;
  StopShowCoroutine();
  StopHideCoroutine();
  OnStartHiding();
  hideCoroutine = DelayAction(
      hideTime,
      [this] {
        hideCoroutine = {};
        OnFinishHiding();
        Deactivate();
      },
      true);
}

void CanvasElement::InstantHide() {
  if (!gameObject()->activeSelf()) return;
  StopShowCoroutine();
  StopHideCoroutine();
  OnStartHiding();
  OnFinishHiding();
  Deactivate();
}

void CanvasManager::Awake() {
  std::vector<CanvasElement*> found;
  gameObject()->GetComponentsInChildren<CanvasElement>(found, true);
  canvasElements.assign(found.begin(), found.end());
  for (CanvasElement* e : found) {
    // Waking the object runs the element's own creation before it subscribes. An object that is
    // already on may not have woken yet (its tree is waking right now), so it is switched off and on.
    kx::GameObject* go = e->gameObject();
    if (go != gameObject() && go->activeSelf()) go->SetActive(false);
    go->SetActive(true);
    e->Subscribe();
    go->SetActive(false);
  }
}

void CanvasManager::OnDestroy() {
  for (auto& h : canvasElements)
    if (CanvasElement* e = h.Get()) e->Unsubscribe();
  canvasElements.clear();
}

}  // namespace Nimbra::UI
