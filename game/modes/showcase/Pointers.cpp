/*
 * Turns pointer input into changes on scene objects. ChangeColor recolours its own object's
 * material or light after a click found by a camera ray, and UIElementDragger carries a tagged
 * interface element from press to release. The stick, button and touch field only hold the state
 * left by their pointer callbacks; MyScript copies that state each frame into the walker or body
 * beside it, and FirstPersonBody integrates it into turning, walking and jumping.
 */
#include "game/modes/showcase/Pointers.h"

#include <algorithm>
#include <memory>

#include "engine/core/Time.h"
#include "engine/firstperson/FirstPersonWalker.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphics.h"

// The mesh material wins over a light, in the same order as in Write, so a colour read here is
// written back to the same place. When neither exists, out stays untouched.
bool ChangeColor::Read(kx::Color& out) const {
  if (auto* r = GetComponent<kx::MeshRenderer>(); r && r->material) {
    out = r->material->color;
    return true;
  }
  if (auto* l = GetComponent<kx::Light>()) {
    out = l->color;
    return true;
  }
  return false;
}

void ChangeColor::Write(kx::Color c) {
  if (auto* r = GetComponent<kx::MeshRenderer>(); r && r->material) {
    // Materials are shared between objects; this one gets its own before it changes.
    if (!ownMaterial_) {
      r->material = std::make_shared<kx::Material>(*r->material);
      ownMaterial_ = true;
    }
    r->material->color = c;
  } else if (auto* l = GetComponent<kx::Light>()) {
    l->color = c;
  }
}

// Starts from the current colour so that the other two channels and alpha survive. A channel other
// than 0 or 1 counts as blue.
void ChangeColor::SetChannel(int channel, float value) {
  kx::Color c = kx::Color::White();
  if (!Read(c)) return;
  (channel == 0 ? c.r : channel == 1 ? c.g : c.b) = value;
  Write(c);
}

void ChangeColor::OnClick() {
  kx::Color c;
  if (!Read(c)) return;
  kx::Random& rng = kx::Random::Global();
  const float r = rng.Range(0.0f, 1.0f), g = rng.Range(0.0f, 1.0f), b = rng.Range(0.0f, 1.0f);
  Write({r, g, b, 1.0f});
}

void ChangeColor::Update() {
  if (!kx::Input::GetMouseButtonDown(0)) return;
  kx::Camera* cam = kx::Camera::Main();
  kx::PhysicsWorld* physics = world() ? world()->Service<kx::PhysicsWorld>() : nullptr;
  if (!cam || !physics) return;
  const kx::Vec2 m = kx::Input::MousePosition();
  const kx::Ray ray = cam->ScreenPointToRay({m.x, m.y, 0.0f});
  auto hit = physics->Raycast(ray.origin, ray.direction, 500.0f);
  // Each ChangeColor casts its own ray on a click and reacts only when the hit is its own object.
  if (hit && hit->gameObject() == gameObject()) OnClick();
}

void UIElementDragger::Update() {
  const kx::Vec2 mouse = kx::Input::MousePosition();
  if (kx::Input::GetButtonDown("Fire")) {
    hitObjects.clear();
    if (auto* events = world() ? world()->Service<kx::EventSystem>() : nullptr)
      events->RaycastAll(mouse, hitObjects);
    // Only the front hit is considered, so an untagged element lying on top blocks the drag.
    if (!hitObjects.empty() && hitObjects.front().gameObject &&
        hitObjects.front().gameObject->CompareTag(DRAGGABLE_TAG)) {
      kx::GameObject* go = hitObjects.front().gameObject;
      objectToDrag = go->transform();
      const kx::Vec3 p = go->transform()->Position();
      originalPosition = {p.x, p.y};
      objecttoDragImage = go->GetComponent<kx::Image>();
      // The dragged image stops catching raycasts, so the elements beneath it can be hit; the
      // release turns this back on.
      if (kx::Image* img = objecttoDragImage.Get()) img->raycastTarget = false;
      dragging = true;
    }
  }
  if (dragging) {
    if (kx::Transform* t = objectToDrag.Get()) t->SetPosition({mouse.x, mouse.y, t->Position().z});
  }
  // Handled after the move, so the element rests at the position of the release.
  if (kx::Input::GetButtonUp("Fire") && dragging) {
    dragging = false;
    if (kx::Image* img = objecttoDragImage.Get()) img->raycastTarget = true;
    objectToDrag = nullptr;
  }
}

void FixedTouchField::OnPointerDown(kx::PointerEventData& e) {
  Pressed = true;
  PointerId = e.pointerId;
  // Measuring starts at the press, so the first difference does not jump from where an earlier
  // touch ended.
  PointerOld = e.position;
}

void FixedTouchField::Update() {
  if (!Pressed) {
    TouchDist = {0.0f, 0.0f};
    return;
  }
  // An id outside the current touches is treated as the mouse.
  if (PointerId >= 0 && PointerId < kx::Input::TouchCount()) {
    const kx::Vec2 p = kx::Input::GetTouch(PointerId).position;
    TouchDist = p - PointerOld;
    PointerOld = p;
  } else {
    const kx::Vec2 p = kx::Input::MousePosition();
    TouchDist = p - PointerOld;
    PointerOld = p;
  }
}

void FixedJoystick::OnPointerDown(kx::PointerEventData& e) {
  origin_ = e.position;
  direction_ = {};
}

void FixedJoystick::OnDrag(kx::PointerEventData& e) {
  // The floor of 1 prevents division by zero. With radius 80, a 40 pixel drag gives length 0.5,
  // while 120 pixels give 1.5, which is cut to 1 below with its direction kept.
  kx::Vec2 d = (e.position - origin_) * (1.0f / std::max(radius, 1.0f));
  const float len = d.Magnitude();
  direction_ = len > 1.0f ? d * (1.0f / len) : d;
}

void FirstPersonBody::Update() {
  const float dt = kx::Time::DeltaTime();
  kx::Transform* t = transform();
  if (!started_) {
    // The height at the first update serves as flat ground from then on; later steps do not follow
    // slopes.
    groundY_ = t->Position().y;
    started_ = true;
  }
  kx::Vec3 e = t->EulerAngles();
  // Only yaw is kept. lookInput is already a per-frame distance, so it is not multiplied by dt: 10
  // pixels at 0.2 turn 2 degrees.
  t->SetEulerAngles({0.0f, e.y + lookInput.x * lookRate, 0.0f});
  kx::Vec3 p = t->Position() + (t->Forward() * runInput.y + t->Right() * runInput.x) * (speed * dt);
  // A jump starts only from the ground; holding the input jumps again after landing.
  if (jumpInput && height_ <= 0.0f) velocityY_ = jumpSpeed;
  velocityY_ -= 9.81f * dt;
  height_ = std::max(0.0f, height_ + velocityY_ * dt);
  // Gravity also pulls while standing, so the speed is cleared here, or it would build up on the
  // ground.
  if (height_ <= 0.0f) velocityY_ = 0.0f;
  p.y = groundY_ + height_;
  t->SetPosition(p);
}

void MyScript::Update() {
  if (auto* walker = GetComponent<kx::FirstPersonWalker>()) {
    // An unset handle leaves the matching input at its last value.
    if (FixedJoystick* j = MoveJoystick.Get()) walker->runInput = j->Direction();
    if (FixedButton* b = JumpButton.Get()) walker->jumpInput = b->Pressed;
    if (FixedTouchField* f = TouchField.Get()) walker->lookInput = f->TouchDist;
  }
  auto* body = GetComponent<FirstPersonBody>();
  if (!body) return;
  if (FixedJoystick* j = MoveJoystick.Get()) body->runInput = j->Direction();
  if (FixedButton* b = JumpButton.Get()) body->jumpInput = b->Pressed;
  if (FixedTouchField* f = TouchField.Get()) body->lookInput = f->TouchDist;
}
