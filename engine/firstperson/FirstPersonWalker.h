#pragma once
// A first-person walker on a rigid body: the body turns about its up axis with the look input, a
// child camera pitches within limits, and the body walks, runs and jumps on what it stands on.
//
// Input comes from the desktop (axes "Horizontal"/"Vertical", "Mouse X"/"Mouse Y", left shift to
// run, "Jump") when desktopInput is on, and from touch through runInput, jumpInput and lookInput,
// which a touch bridge writes each frame. Both add up.
//
// The body needs a Rigidbody and a CapsuleCollider on the same object; rotation is frozen on the
// body so contacts never tip it over. Ground checks and the body's own queries skip its own layer.
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"

namespace kx {

class Rigidbody;

class FirstPersonWalker : public Component {
 public:
  std::string_view TypeName() const override { return "FirstPersonWalker"; }

  // Movement, metres per second.
  float forwardSpeed = 6.0f;
  float backwardSpeed = 4.0f;
  float strafeSpeed = 4.0f;
  float runMultiplier = 1.8f;
  float jumpSpeed = 5.0f;   // upward speed given by a jump
  bool airControl = false;  // steer while in the air
  // How far below the capsule's foot still counts as standing, and how much thinner the probe is.
  float groundCheckDistance = 0.1f;
  float shellOffset = 0.1f;

  // Looking, degrees per unit of mouse axis and per touch pixel.
  float lookSensitivityX = 2.0f;
  float lookSensitivityY = 2.0f;
  float touchLookRate = 0.2f;
  float minimumPitch = -80.0f;        // looking up
  float maximumPitch = 80.0f;         // looking down
  Handle<Transform> cameraTransform;  // the pitched child; the first child when not set

  bool desktopInput = true;
  // With desktop input, the cursor is locked and hidden while the walker is enabled and time runs.
  bool lockCursor = true;
  // Touch inputs, written each frame by a touch bridge.
  Vec2 runInput;  // -1..1 right and forward
  bool jumpInput = false;
  Vec2 lookInput;  // pixels moved this frame

  bool Grounded() const { return grounded_; }
  bool Jumping() const { return jumping_; }
  bool Running() const { return running_; }
  float Pitch() const { return pitch_; }
  float Yaw() const { return yaw_; }
  Vec3 GroundNormal() const { return groundNormal_; }

  void OnValidate() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void CheckGround(Rigidbody& body, const CapsuleCollider& capsule);
  Vec2 MoveInput() const;

  float yaw_ = 0.0f, pitch_ = 0.0f;
  Vec2 move_;
  bool running_ = false;
  bool jumpQueued_ = false;
  bool grounded_ = false;
  bool jumping_ = false;
  Vec3 groundNormal_ = Vec3::Up();
  std::vector<RaycastHit> hits_;  // reused by every ground check
};

}  // namespace kx
