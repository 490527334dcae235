#pragma once
// Pointer-driven demo pieces: colour changers for a material or light, drag-and-drop of interface
// elements tagged "UIDrag", and the touch bridge of a first-person body (a button, a look area, a
// stick, and the script that feeds them to the body).
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"

namespace kx {
class Image;
class Rigidbody;
}  // namespace kx

class ChangeColor : public kx::Component {
 public:
  std::string_view TypeName() const override { return "ChangeColor"; }

  void SetRed(float value) { SetChannel(0, value); }
  void SetGreen(float value) { SetChannel(1, value); }
  void SetBlue(float value) { SetChannel(2, value); }
  // A click on the object: a random opaque colour.
  void OnClick();
  void Update() override;

 private:
  void SetChannel(int channel, float value);
  bool Read(kx::Color& out) const;
  void Write(kx::Color c);
  bool ownMaterial_ = false;
};

class UIElementDragger : public kx::Component {
 public:
  std::string_view TypeName() const override { return "UIElementDragger"; }

  static constexpr const char* DRAGGABLE_TAG = "UIDrag";
  bool dragging = false;
  kx::Vec2 originalPosition;
  kx::Handle<kx::Transform> objectToDrag;
  kx::Handle<kx::Image> objecttoDragImage;
  std::vector<kx::RaycastResult> hitObjects;

  void Update() override;
};

class FixedButton : public kx::Component, public kx::IPointerDownHandler, public kx::IPointerUpHandler {
 public:
  std::string_view TypeName() const override { return "FixedButton"; }
  bool Pressed = false;
  void OnPointerDown(kx::PointerEventData&) override { Pressed = true; }
  void OnPointerUp(kx::PointerEventData&) override { Pressed = false; }
};

class FixedTouchField : public kx::Component, public kx::IPointerDownHandler, public kx::IPointerUpHandler {
 public:
  std::string_view TypeName() const override { return "FixedTouchField"; }
  kx::Vec2 TouchDist;
  kx::Vec2 PointerOld;
  int PointerId = 0;
  bool Pressed = false;
  void OnPointerDown(kx::PointerEventData& e) override;
  void OnPointerUp(kx::PointerEventData&) override { Pressed = false; }
  void Update() override;
};

// A stick in a round area: the direction from the press point, at most 1 long.
class FixedJoystick : public kx::Component,
                      public kx::IPointerDownHandler,
                      public kx::IDragHandler,
                      public kx::IPointerUpHandler {
 public:
  std::string_view TypeName() const override { return "FixedJoystick"; }
  float radius = 80.0f;  // pixels for a full push
  kx::Vec2 Direction() const { return direction_; }
  void OnPointerDown(kx::PointerEventData& e) override;
  void OnDrag(kx::PointerEventData& e) override;
  void OnPointerUp(kx::PointerEventData&) override { direction_ = {}; }

 private:
  kx::Vec2 origin_, direction_;
};

// The demo room's walker: a kinematic first-person body driven by run, jump and look inputs.
class FirstPersonBody : public kx::Component {
 public:
  std::string_view TypeName() const override { return "FirstPersonBody"; }
  kx::Vec2 runInput;
  bool jumpInput = false;
  kx::Vec2 lookInput;  // pixels this frame
  float speed = 4.0f;
  float lookRate = 0.2f;  // degrees per pixel
  float jumpSpeed = 5.0f;
  void Update() override;

 private:
  float height_ = 0.0f, velocityY_ = 0.0f, groundY_ = 0.0f;
  bool started_ = false;
};

// Feeds the stick, the jump button and the look area to the first-person walker or body on its object.
class MyScript : public kx::Component {
 public:
  std::string_view TypeName() const override { return "MyScript"; }
  kx::Handle<FixedJoystick> MoveJoystick;
  kx::Handle<FixedButton> JumpButton;
  kx::Handle<FixedTouchField> TouchField;
  void Update() override;
};
