/*
 * Turns look and move input into body yaw, camera pitch and a rigid body velocity. Update reads
 * the input once per frame, rotates the transforms and stores the movement, run state and a
 * pending jump. FixedUpdate uses those stored values: it probes the ground, shapes the velocity
 * along it and spends the pending jump. The jumping flag lasts from takeoff until the body touches
 * ground without rising.
 */
#include "engine/firstperson/FirstPersonWalker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace kx {

void FirstPersonWalker::OnValidate() {
  minimumPitch = Mathf::Clamp(minimumPitch, -90.0f, 90.0f);
  // Clamped after minimumPitch because that is its lower bound. A minimum of 95 becomes 90 and
  // forces the maximum to 90.
  maximumPitch = Mathf::Clamp(maximumPitch, minimumPitch, 90.0f);
  forwardSpeed = std::max(forwardSpeed, 0.0f);
  backwardSpeed = std::max(backwardSpeed, 0.0f);
  strafeSpeed = std::max(strafeSpeed, 0.0f);
  runMultiplier = std::max(runMultiplier, 1.0f);
  groundCheckDistance = std::max(groundCheckDistance, 0.0f);
  // At most 0.9, so the ground probe keeps at least a tenth of the capsule's radius.
  shellOffset = Mathf::Clamp(shellOffset, 0.0f, 0.9f);
}

void FirstPersonWalker::OnEnable() {
  if (!desktopInput || !lockCursor) return;
  Cursor::SetLockState(CursorLockMode::Locked);
  Cursor::SetVisible(false);
}

void FirstPersonWalker::OnDisable() {
  if (!desktopInput || !lockCursor) return;
  Cursor::SetLockState(CursorLockMode::None);
  Cursor::SetVisible(true);
}

void FirstPersonWalker::Start() {
  yaw_ = transform()->EulerAngles().y;
  if (!cameraTransform && transform()->ChildCount() > 0) cameraTransform = transform()->GetChild(0);
  if (Transform* cam = cameraTransform.Get()) {
    float p = cam->LocalEulerAngles().x;
    // Euler angles may come as 0 to 360, while the limits are signed: 350 becomes -10 before the
    // clamp.
    pitch_ = Mathf::Clamp(p > 180.0f ? p - 360.0f : p, minimumPitch, maximumPitch);
  }
  Rigidbody* body = GetComponent<Rigidbody>();
  if (!body || !GetComponent<CapsuleCollider>())
    Log::Error("FirstPersonWalker: '" + gameObject()->Name() + "' needs a Rigidbody and a CapsuleCollider.");
  if (body) body->freezeRotation = true;
}

Vec2 FirstPersonWalker::MoveInput() const {
  Vec2 in = runInput;
  if (desktopInput) in += Vec2{Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")};
  // Limits the length rather than each axis, so a diagonal (1, 1) becomes about (0.71, 0.71) and
  // is no faster than straight ahead.
  return Vec2::ClampMagnitude(in, 1.0f);
}

void FirstPersonWalker::Update() {
  // A stopped game neither looks nor walks, and leaves the cursor free for its screens.
  const bool stopped = Time::TimeScale() <= 0.0f;
  // True when the cursor is locked in a stopped game or not locked in a running one. The setters
  // are therefore called on a mismatch, not every frame.
  if (desktopInput && lockCursor && stopped == (Cursor::LockState() == CursorLockMode::Locked)) {
    Cursor::SetLockState(stopped ? CursorLockMode::None : CursorLockMode::Locked);
    Cursor::SetVisible(stopped);
  }
  if (stopped) {
    // Clears what FixedUpdate would otherwise pick up once time runs again.
    move_ = {};
    jumpQueued_ = false;
    return;
  }
  float dx = lookInput.x * touchLookRate, dy = lookInput.y * touchLookRate;
  if (desktopInput) {
    dx += Input::GetAxis("Mouse X") * lookSensitivityX;
    dy += Input::GetAxis("Mouse Y") * lookSensitivityY;
  }
  yaw_ = std::fmod(yaw_ + dx, 360.0f);
  // Moving up looks up, and a positive pitch looks down.
  pitch_ = Mathf::Clamp(pitch_ - dy, minimumPitch, maximumPitch);
  transform()->SetRotation(Quat::Euler(0.0f, yaw_, 0.0f));
  if (Transform* cam = cameraTransform.Get()) cam->SetLocalRotation(Quat::Euler(pitch_, 0.0f, 0.0f));

  move_ = MoveInput();
  running_ = desktopInput && Input::GetButton("Run");
  // Latched rather than assigned, because a press lasts one frame and the next physics step may
  // come some frames later.
  if (jumpInput || (desktopInput && Input::GetButtonDown("Jump"))) jumpQueued_ = true;
}

void FirstPersonWalker::CheckGround(Rigidbody& body, const CapsuleCollider& capsule) {
  Transform* t = transform();
  const Vec3 centre = t->TransformPoint(capsule.center);
  const float radius = capsule.radius * (1.0f - shellOffset);
  // The sphere travels until its bottom is groundCheckDistance below the capsule's foot. With
  // height 2, radius 0.5 and both offsets 0.1, the probe radius is 0.45 and the reach 0.65, so it
  // ends 1.1 below the centre, 0.1 under the foot.
  const float reach = capsule.height * 0.5f - radius + groundCheckDistance;
  const uint32_t mask = Physics::DefaultRaycastLayers & ~(1u << (gameObject()->Layer() & 31));
  Physics::SphereCastAll(centre, radius, Vec3::Down(), reach, mask, hits_);
  grounded_ = false;
  float nearest = reach + 1.0f;
  for (const RaycastHit& h : hits_) {
    if (!h.collider || h.collider->IsTrigger() || h.collider->attachedRigidbody() == &body) continue;
    if (h.distance < nearest) {
      nearest = h.distance;
      groundNormal_ = h.normal;
      grounded_ = true;
    }
  }
  if (!grounded_) groundNormal_ = Vec3::Up();
}

void FirstPersonWalker::FixedUpdate() {
  Rigidbody* body = GetComponent<Rigidbody>();
  const CapsuleCollider* capsule = GetComponent<CapsuleCollider>();
  if (!body || !capsule) return;
  CheckGround(*body, *capsule);
  Vec3 v = body->Velocity();
  // Just after takeoff the probe can still touch the ground, so a rising body does not count as
  // landed.
  if (jumping_ && grounded_ && v.y <= 0.0f) jumping_ = false;  // landed

  if (grounded_ || airControl) {
    const float ahead = move_.y >= 0.0f ? forwardSpeed : backwardSpeed;
    const float scale = running_ ? runMultiplier : 1.0f;
    Vec3 want = transform()->Forward() * (move_.y * ahead * scale) +
                transform()->Right() * (move_.x * strafeSpeed * scale);
    if (grounded_) {
      // Follow the slope so walking downhill does not launch the body.
      want = want - groundNormal_ * Vec3::Dot(want, groundNormal_);
      // On ground falling towards +z with normal (0, 0.8, 0.6), a wish of (0, 0, 6) becomes (0,
      // -2.88, 3.84), and the body is drawn down with the slope. The minimum never adds upward
      // speed, and a jump keeps its own vertical speed.
      v = {want.x, jumping_ ? v.y : std::min(v.y, want.y), want.z};
    } else if (move_.SqrMagnitude() > 0.0f) {
      // Without input in the air the momentum is kept, whereas on the ground zero input stops the
      // body at once.
      v = {want.x, v.y, want.z};
    }
  }
  if (jumpQueued_ && grounded_ && !jumping_) {
    // Replaces the vertical speed instead of adding to it, so jumps start equally fast on slopes
    // and on the flat.
    v.y = jumpSpeed;
    jumping_ = true;
  }
  jumpQueued_ = false;  // a press in the air is not kept for the landing
  body->SetVelocity(v);
}

}  // namespace kx
