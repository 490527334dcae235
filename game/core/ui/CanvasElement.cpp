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

void CanvasElement::OnEnable() {
  Core::Base::OnEnable();
  // A handle still set here belongs to a transition that its parent cut short by switching off.
  if (hideCoroutine) {
    hideCoroutine = {};
    OnFinishHiding();
    Deactivate();
  } else if (showCoroutine) {
    showCoroutine = {};
    OnFinishShowing();
  }
}

void CanvasElement::OnDisable() {
  Core::Base::OnDisable();
  // Switched off by itself (not by a parent): whatever was pending is over.
  if (!gameObject()->activeSelf()) {
    showCoroutine = {};
    hideCoroutine = {};
  }
}

void CanvasElement::Show() {
  StopShowCoroutine();
  StopHideCoroutine();
  Activate();
  OnStartShowing();
  if (!gameObject()->activeInHierarchy()) {
    OnFinishShowing();  // a routine cannot run in a tree that is switched off
    return;
  }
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
  if (!gameObject()->activeInHierarchy()) {
    OnFinishHiding();
    Deactivate();
    return;
  }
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
  std::vector<kx::GameObject*> path;
  std::vector<kx::GameObject*> switchedOn;
  for (CanvasElement* e : found) {
    // Waking the object runs the element's own creation before it subscribes. That needs the path
    // from the manager down to the element on in the hierarchy: an element hidden before it, or an
    // element or a group that is off in the level, is switched on for the while; an object whose
    // tree is waking right now (on by itself, not yet on in the hierarchy) is switched off and on.
    kx::GameObject* own = e->gameObject();
    path.clear();
    for (kx::GameObject* go = own; go != gameObject();) {
      kx::Transform* parent = go->transform()->Parent();
      if (!parent) break;
      go = parent->gameObject();
      path.push_back(go);
    }
    switchedOn.clear();
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      kx::GameObject* go = *it;
      if (go->activeInHierarchy()) continue;
      if (go->activeSelf())
        go->SetActive(false);
      else
        switchedOn.push_back(go);
      go->SetActive(true);
    }
    // The element itself may be on and still asleep (a loaded tree wakes after its manager), so it
    // is always switched off and on.
    if (own != gameObject()) {
      own->SetActive(false);
      own->SetActive(true);
    }
    e->Subscribe();
    own->SetActive(false);
    for (auto it = switchedOn.rbegin(); it != switchedOn.rend(); ++it) (*it)->SetActive(false);
  }
}

void CanvasManager::OnDestroy() {
  for (auto& h : canvasElements)
    if (CanvasElement* e = h.Get()) e->Unsubscribe();
  canvasElements.clear();
}

}  // namespace Nimbra::UI
