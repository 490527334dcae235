/*
 * Each frame Update reads the duck and jump input, applies the duck, then moves the runner
 * vertically by its own velocity and gravity, with the starting height as the ground. Start
 * records the standing box and body, and SetDucking scales from those records rather than from the
 * current values, so repeated ducks do not add up. The first matching trigger contact raises
 * onHit.
 */
#include "game/modes/runner/RunnerControl.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "game/modes/runner/GameControl.h"

void RunnerControl::OnValidate() {
  jumpSpeed = std::max(jumpSpeed, 0.0f);
  // Gravity above zero makes every jump come down again.
  gravity = std::max(gravity, 0.1f);
  duckHeight = std::clamp(duckHeight, 0.1f, 1.0f);
}

void RunnerControl::Start() {
  groundY_ = transform()->Position().y;
  if (auto* box = GetComponent<kx::BoxCollider>()) {
    standSize_ = box->size;
    standCenter_ = box->center;
  }
  if (kx::Transform* b = body.Get()) {
    bodyScale_ = b->LocalScale();
    bodyPos_ = b->LocalPosition();
  }
}

bool RunnerControl::JumpPressed() const {
  if (kx::Input::GetButtonDown("Jump") || kx::Input::GetKeyDown(kx::KeyCode::UpArrow) ||
      kx::Input::GetKeyDown(kx::KeyCode::W))
    return true;
  const float low = static_cast<float>(kx::Screen::height()) / 3.0f;
  for (int i = 0; i < kx::Input::TouchCount(); ++i) {
    kx::Touch t = kx::Input::GetTouch(i);
    // Where ducking is allowed, a finger landing in the bottom third means duck, not jump: below
    // 360 on a screen 1080 high. Elsewhere the whole screen jumps.
    if (t.phase == kx::TouchPhase::Began && !(canDuck && t.position.y < low)) return true;
  }
  return false;
}

bool RunnerControl::DuckHeld() const {
  if (!canDuck) return false;
  if (kx::Input::GetKey(kx::KeyCode::DownArrow) || kx::Input::GetKey(kx::KeyCode::S)) return true;
  if (kx::InputSystem* in = kx::Input::System()) {
    if (in->GetPadButton(kx::PadButton::B) || in->GetPadButton(kx::PadButton::DPadDown)) return true;
    if (in->GetPadAxis(kx::PadAxis::LeftY) < -0.5f) return true;
  }
  const float low = static_cast<float>(kx::Screen::height()) / 3.0f;
  for (int i = 0; i < kx::Input::TouchCount(); ++i) {
    kx::Touch t = kx::Input::GetTouch(i);
    if (t.phase != kx::TouchPhase::Ended && t.phase != kx::TouchPhase::Canceled && t.position.y < low)
      return true;
  }
  return false;
}

void RunnerControl::SetDucking(bool duck) {
  // Resizes only on a change, so holding duck does not rebuild the shape each frame.
  if (duck == ducking_) return;
  ducking_ = duck;
  const float k = duck ? duckHeight : 1.0f;
  if (auto* box = GetComponent<kx::BoxCollider>()) {
    // Shrunk towards the feet, which sit at the bottom of the standing box.
    const float bottom = standCenter_.y - standSize_.y * 0.5f;
    // A box 2 high centred at 1 has its bottom at 0; at half height it becomes 1 high, centred at
    // 0.5, with the bottom still at 0.
    box->size = {standSize_.x, standSize_.y * k, standSize_.z};
    box->center = {standCenter_.x, bottom + standSize_.y * k * 0.5f, standCenter_.z};
    box->MarkShapeDirty();
  }
  if (kx::Transform* b = body.Get()) {
    b->SetLocalScale({bodyScale_.x, bodyScale_.y * k, bodyScale_.z});
    // Scaling the offset too keeps the body's base in place when its local origin is at the feet.
    b->SetLocalPosition({bodyPos_.x, bodyPos_.y * k, bodyPos_.z});
  }
}

void RunnerControl::Update() {
  if (GameControl::gameStopped) return;
  const float dt = kx::Time::DeltaTime();
  // While time stands still a jump press is dropped, not saved up.
  if (dt <= 0.0f) return;
  const bool duck = DuckHeld();
  if (grounded_ && !duck && JumpPressed()) {
    velocityY_ = jumpSpeed;
    grounded_ = false;
  }
  // Ducking needs the ground: holding it in the air takes effect on the frame after landing.
  SetDucking(duck && grounded_);
  if (!grounded_) {
    // With the defaults, a speed of 10 against 30 gives a jump of about 1.67 units lasting about
    // 0.67 seconds.
    velocityY_ -= gravity * dt;
    kx::Vec3 p = transform()->Position();
    p.y += velocityY_ * dt;
    if (p.y <= groundY_) {
      p.y = groundY_;
      velocityY_ = 0.0f;
      grounded_ = true;
    }
    transform()->SetPosition(p);
  }
}

void RunnerControl::OnTriggerEnter(kx::Collider* other) {
  if (hit_ || !other) return;
  if (!hitTag.empty() && !other->gameObject()->CompareTag(hitTag)) return;
  // Set before the event and not cleared here, so later contacts, even ones during the handlers,
  // raise nothing.
  hit_ = true;
  onHit.Invoke();
}
