/*
 * Turns player events and look input into the pose and field of view of the camera. Event handlers
 * pick a state through ChangeState, and LateUpdate runs that state's OnUpdate, which on foot,
 * aiming or driving places the rig, turns the pivot and then casts a small sphere from the pivot
 * to place the lens holder. The states share the owner's transforms and camera, so a state tidies
 * up in OnExit before the next one reads them in OnEnter. Crouching, aiming and firing add short
 * tweens, which Base keeps in its sequence list under an id.
 */
#include "game/camera/TPSCamera.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "game/core/CustomExtensions.h"
#include "game/core/Events.h"
#include "game/core/InputController.h"

namespace Korvex {

namespace {
// A rate per second: times the frame time it gives the share of the remaining gap closed in one
// frame, so 14 at 60 frames a second closes about 0.23 of it.
constexpr float kPitchFollow = 14.0f;
constexpr float kLensReturn = 100.0f;
constexpr float kFovFollow = 12.0f;
constexpr float kWallProbeRadius = 0.1f;
// This and the crouch time are tween lengths in seconds, unlike the rates around them.
constexpr float kAimTime = 0.1f;
constexpr float kCrouchTime = 0.6f;
constexpr float kVehicleReturn = 8.0f;
// High enough that the clamped blend factor is 1 at ordinary frame rates (800 / 60 is about 13),
// so turning by hand takes effect at once.
constexpr float kVehicleManual = 800.0f;
constexpr float kVehicleLens = 14.0f;
constexpr float kVehicleFov = 2.0f;
}  // namespace

// Creation and tear-down

void TPSCamera::Awake() {
  // Events can arrive from here on, before the states exist; ChangeState ignores a null state, so
  // an early request is dropped.
  Subscribe();
  // A missing reference is logged but does not stop the set-up; the states' updates test RigReady
  // and do nothing while target, pivot or container is unset.
  if (!pivot) kx::Log::Error("TPSCamera: pivot is not set.");
  if (!cameraContainer) kx::Log::Error("TPSCamera: cameraContainer is not set.");
  if (!cameraTransform) kx::Log::Error("TPSCamera: cameraTransform is not set.");
  if (!target) kx::Log::Error("TPSCamera: target is not set.");
  if (cameraTransform) {
    _camera = cameraTransform->GetComponent<kx::Camera>();
    if (!_camera) kx::Log::Error("TPSCamera: cameraTransform has no Camera.");
  }
  // Read once, before a crouch tween can move the pivot, because crouching and standing both take
  // this as their base.
  cachedPivotLocalPos_ = pivot ? pivot->LocalPosition() : kx::Vec3::Zero();
  playerState_ = std::make_unique<CameraPlayerState>(
      this, cameraContainer ? cameraContainer->LocalPosition() : kx::Vec3::Zero());
  playerAimingState_ = std::make_unique<CameraPlayerAimingState>(this);
  vehicleState_ = std::make_unique<CameraVehicleState>(this);
  noMovementState_ = std::make_unique<NoMovementState>(this);
  // Has to follow the creation of the states: currentState_ is a plain pointer to an object that
  // one of the unique_ptrs owns.
  ChangeState(playerState_.get());
}

void TPSCamera::OnDestroy() {
  Unsubscribe();
  // The state objects live on until the camera is destroyed; with this pointer cleared, a later
  // LateUpdate does nothing.
  currentState_ = nullptr;
}

void TPSCamera::Subscribe() {
  // Guards against a second registration, which would run each handler twice per event. A handler
  // added below needs its match in Unsubscribe.
  if (subscribed_) return;
  subscribed_ = true;
  using Nimbra::Events;
  Events::PlayerAimActivated.Subscribe(this, &TPSCamera::OnPlayerAimActivated);
  Events::PlayerAimDeactivated.Subscribe(this, &TPSCamera::OnPlayerAimDeactivated);
  Events::PlayerGetInVehicle.Subscribe(this, &TPSCamera::OnPlayerGetInVehicle);
  Events::PlayerGetOutVehicle.Subscribe(this, &TPSCamera::OnPlayerGetOutVehicle);
  Events::PlayerCrouch.Subscribe(this, &TPSCamera::OnPlayerCrouch);
  Events::PlayerStand.Subscribe(this, &TPSCamera::OnPlayerStand);
  Events::PlayerFire.Subscribe(this, &TPSCamera::OnPlayerFire);
  Events::PlayerDied.Subscribe(this, &TPSCamera::OnPlayerDied);
}

void TPSCamera::Unsubscribe() {
  if (!subscribed_) return;
  subscribed_ = false;
  using Nimbra::Events;
  Events::PlayerAimActivated.Unsubscribe(this, &TPSCamera::OnPlayerAimActivated);
  Events::PlayerAimDeactivated.Unsubscribe(this, &TPSCamera::OnPlayerAimDeactivated);
  Events::PlayerGetInVehicle.Unsubscribe(this, &TPSCamera::OnPlayerGetInVehicle);
  Events::PlayerGetOutVehicle.Unsubscribe(this, &TPSCamera::OnPlayerGetOutVehicle);
  Events::PlayerCrouch.Unsubscribe(this, &TPSCamera::OnPlayerCrouch);
  Events::PlayerStand.Unsubscribe(this, &TPSCamera::OnPlayerStand);
  Events::PlayerFire.Unsubscribe(this, &TPSCamera::OnPlayerFire);
  Events::PlayerDied.Unsubscribe(this, &TPSCamera::OnPlayerDied);
}

void TPSCamera::OnValidate() {
  PlayerCameraSettings& p = playerCameraSettings;
  p.normalFieldOfView = kx::Mathf::Clamp(p.normalFieldOfView, 1.0f, 179.0f);
  // The upper limit is clamped first because it then bounds the lower one: with a maximum of 70, a
  // minimum of 80 becomes 70, so the range never turns inside out.
  p.standMaxAngle = kx::Mathf::Clamp(p.standMaxAngle, -90.0f, 90.0f);
  p.standMinAngle = kx::Mathf::Clamp(p.standMinAngle, -90.0f, p.standMaxAngle);
  p.crouchMaxAngle = kx::Mathf::Clamp(p.crouchMaxAngle, -90.0f, 90.0f);
  p.crouchMinAngle = kx::Mathf::Clamp(p.crouchMinAngle, -90.0f, p.crouchMaxAngle);
  VehicleCameraSettings& v = vehicleCameraSettings;
  v.distanceToVehicle = std::max(v.distanceToVehicle, 0.0f);
  v.minTouchTime = std::max(v.minTouchTime, 0.0f);
  // Same order for the car, highest, lowest, then the idle pitch between them: with limits -15 and
  // 45, an idle pitch of 60 becomes 45.
  v.vehiclePitchMinMax.y = kx::Mathf::Clamp(v.vehiclePitchMinMax.y, -90.0f, 90.0f);
  v.vehiclePitchMinMax.x = kx::Mathf::Clamp(v.vehiclePitchMinMax.x, -90.0f, v.vehiclePitchMinMax.y);
  v.normalVehiclePitch =
      kx::Mathf::Clamp(v.normalVehiclePitch, v.vehiclePitchMinMax.x, v.vehiclePitchMinMax.y);
}

// States

void TPSCamera::ChangeState(CameraState* state) {
  if (currentState_ && currentState_ == noMovementState_.get()) return;  // the frozen state is final
  if (!state) return;
  // The old state leaves before the new one enters, so aim tweens are stopped and the pivot's
  // place is restored before OnEnter reads the transforms. Passing the current state again runs
  // both steps on it.
  if (currentState_) currentState_->OnExit();
  currentState_ = state;
  currentState_->OnEnter();
}

void TPSCamera::LateUpdate() {
  if (currentState_) currentState_->OnUpdate();
}

void TPSCamera::OnFootState::TakePivotRotation() {
  kx::Transform* p = tpsCamera->pivot.Get();
  if (!p) return;
  pivotCurrentLocalRotation = p->LocalEulerAngles();
  // The pitch limits are signed, so the stored pitch must be too: an angle held as 350 would clamp
  // to 70, while the same angle as -10 stays within -30 to 70.
  pivotCurrentLocalRotation.x = CustomExtensions::WrapAngle(pivotCurrentLocalRotation.x);
}

void TPSCamera::OnFootState::UpdateCameraRigPosition() {
  if (kx::Transform* t = tpsCamera->target.Get()) tpsCamera->transform()->SetPosition(t->Position());
}

void TPSCamera::OnFootState::RotateCameraRig(float deltaY) {
  // The yaw builds up in the rig's own rotation, without limit or smoothing; the pitch is kept
  // apart, on the pivot.
  tpsCamera->transform()->Rotate(kx::Vec3::Up(), deltaY, kx::Space::Self);
}

void TPSCamera::OnFootState::RotatePlayerPivot(float deltaX) {
  kx::Transform* p = tpsCamera->pivot.Get();
  if (!p) return;
  const PlayerCameraSettings& s = tpsCamera->playerCameraSettings;
  bool crouched = tpsCamera->IsPlayerCrouching();
  float lo = crouched ? s.crouchMinAngle : s.standMinAngle;
  float hi = crouched ? s.crouchMaxAngle : s.standMaxAngle;
  // The wanted pitch is kept apart from the shown one. Standing at 65 with a delta of -10, 75 is
  // cut to 70; crouching then lowers the limit to 55, and the next call cuts the wanted pitch
  // while the Slerp below eases the view there.
  pivotCurrentLocalRotation.x = kx::Mathf::Clamp(pivotCurrentLocalRotation.x - deltaX, lo, hi);
  pivotCurrentLocalRotation.z = 0.0f;
  p->SetLocalRotation(kx::Quat::Slerp(p->LocalRotation(), kx::Quat::Euler(pivotCurrentLocalRotation),
                                      kx::Time::DeltaTime() * kPitchFollow));
}

void TPSCamera::OnFootState::UpdatePlayerRotation() {
  kx::Transform* t = tpsCamera->target.Get();
  kx::Transform* p = tpsCamera->pivot.Get();
  if (!t || !p) return;
  kx::Vec3 e = t->EulerAngles();
  // Takes the pivot's world yaw, not the rig's, so a local yaw left on the pivot counts as well.
  // The target keeps its own pitch and roll.
  t->SetEulerAngles({e.x, p->EulerAngles().y, e.z});
}

void TPSCamera::OnFootState::CheckWalls(kx::Vec3 resting) {
  kx::Transform* p = tpsCamera->pivot.Get();
  kx::Transform* c = tpsCamera->cameraContainer.Get();
  if (!p || !c) return;
  kx::Vec3 origin = p->Position();
  // The direction comes from where the holder is now, the length of the cast from the depth of the
  // resting offset: a resting z of -3 probes 3 units.
  kx::Vec3 dir = c->Position() - origin;
  kx::RaycastHit hit;
  if (kx::Physics::SphereCast(origin, kWallProbeRadius, dir, hit, std::fabs(resting.z),
                              tpsCamera->playerCameraSettings.wallLayers.value)) {
    // A hit moves the holder at once, so it does not spend frames inside the wall; the way back
    // out, below, is eased.
    c->SetPosition(origin + dir.Normalized() * hit.distance);
    return;
  }
  c->SetLocalPosition(kx::Vec3::Lerp(c->LocalPosition(), resting, kx::Time::DeltaTime() * kLensReturn));
}

void TPSCamera::OnFootState::FollowAndTurn() {
  // The order matters: the player copies the pivot's world yaw, so the rig and pivot must have
  // turned first, or the player would lag a frame behind the view.
  UpdateCameraRigPosition();
  RotateCameraRig(InputController::HorizontalRotation);
  RotatePlayerPivot(InputController::VerticalRotation);
  UpdatePlayerRotation();
}

void TPSCamera::CameraPlayerState::OnEnter() {
  // The vehicle state copies the car's whole rotation to the rig, tilt included. On foot the rig
  // turns about its own up axis alone, so a leftover tilt would stay.
  CustomExtensions::AnulateRotationExceptY(tpsCamera->transform());
  TakePivotRotation();
}

void TPSCamera::CameraPlayerState::OnUpdate() {
  if (!tpsCamera->RigReady()) return;
  FollowAndTurn();
  CheckWallLayers();
  UpdateFOV();
}

void TPSCamera::CameraPlayerState::UpdateFOV() {
  kx::Camera* cam = tpsCamera->_camera.Get();
  if (!cam) return;
  // Also undoes the aiming zoom, whose tween is cut off without completing: from 50 towards 60 at
  // 60 frames a second, the first frame gives 52.
  cam->fieldOfView = kx::Mathf::Lerp(cam->fieldOfView, tpsCamera->playerCameraSettings.normalFieldOfView,
                                     kx::Time::DeltaTime() * kFovFollow);
}

void TPSCamera::CameraPlayerAimingState::OnEnter() {
  TakePivotRotation();
  CameraWeaponInfo weapon;
  // Without a gun no tween starts: the field of view stays as it is and CheckWallLayers uses the
  // on-foot offset.
  if (!tpsCamera->GetPlayerWeapon(weapon)) return;
  kx::TweenEngine& tweens = kx::TweenEngine::Global();
  kx::Transform* container = tpsCamera->cameraContainer.Get();
  if (container && weapon.scopeCameraPosition) {
    kx::Tween move = tweens
                         .To([container] { return container->LocalPosition(); },
                             [container](kx::Vec3 v) { container->SetLocalPosition(v); },
                             weapon.scopeCameraPosition->LocalPosition(), kAimTime)
                         .SetEase(kx::Ease::OutSine)
                         .SetTarget(container);
    tpsCamera->Sequence({move}).SetId(StartMovementSequence);
  }
  if (kx::Camera* cam = tpsCamera->_camera.Get()) {
    kx::Tween fov = tweens
                        .To([cam] { return cam->fieldOfView; }, [cam](float v) { cam->fieldOfView = v; },
                            weapon.scopeFieldOfView, kAimTime)
                        .SetEase(kx::Ease::OutSine)
                        .SetTarget(cam);
    // Shares its id with the move above, though they are two sequences, so they run side by side
    // and one KillSequence call in OnExit stops both.
    tpsCamera->Sequence({fov}).SetId(StartMovementSequence);
  }
}

void TPSCamera::CameraPlayerAimingState::OnExit() { tpsCamera->KillSequence(StartMovementSequence, false); }

void TPSCamera::CameraPlayerAimingState::OnUpdate() {
  if (!tpsCamera->RigReady()) return;
  // There is no field of view step here, unlike on foot, because easing towards the normal value
  // would work against the scope tween.
  FollowAndTurn();
  CheckWallLayers();
}

void TPSCamera::CameraPlayerAimingState::CheckWallLayers() {
  CameraWeaponInfo weapon;
  // Without a scope point the lens rests where it does on foot.
  kx::Vec3 scope = tpsCamera->playerState_->cachedContainerLocalPos;
  // The gun is asked for again each frame, so changing guns while aiming also changes the offset
  // the holder rests at.
  if (tpsCamera->GetPlayerWeapon(weapon) && weapon.scopeCameraPosition)
    scope = weapon.scopeCameraPosition->LocalPosition();
  CheckWalls(scope);
}

void TPSCamera::CameraVehicleState::RideWithVehicle() {
  // When the handle is empty the rig stays at its last pose.
  if (kx::Transform* v = vehicle.Get()) {
    tpsCamera->transform()->SetPosition(v->Position());
    tpsCamera->transform()->SetRotation(v->Rotation());
  }
}

void TPSCamera::CameraVehicleState::OnEnter() {
  vehicle = tpsCamera->GetDrivingVehicle();
  kx::Transform* p = tpsCamera->pivot.Get();
  kx::Transform* c = tpsCamera->cameraContainer.Get();
  if (!p || !c) return;
  // Holds the pivot's place at the moment of entry, perhaps a crouched one, for OnExit to put
  // back; it is not the standing place cached in Awake.
  cachedPivotLocalPos = p->LocalPosition();
  nonTouchTime = tpsCamera->vehicleCameraSettings.minTouchTime;  // starts by swinging back
  // The view does not jump: the rig moves under the pivot and the lens, which keep their places.
  kx::Vec3 lensAt = c->Position();
  // World values are saved before the rig jumps to the car and written back after it, the pivot
  // first, since moving the pivot would carry along a holder attached below it.
  kx::Quat pivotTurn = p->Rotation();
  RideWithVehicle();
  p->SetLocalPosition(kx::Vec3::Zero());
  p->SetRotation(pivotTurn);
  c->SetPosition(lensAt);
  kx::Vec3 e = p->LocalEulerAngles();
  // Starts the hand-turned angles from the view as it now stands, so the first look input turns on
  // from there.
  currentPivotRotation = {CustomExtensions::WrapAngle(e.x), e.y, 0.0f};
}

void TPSCamera::CameraVehicleState::OnExit() {
  if (kx::Transform* p = tpsCamera->pivot.Get()) p->SetLocalPosition(cachedPivotLocalPos);
}

void TPSCamera::CameraVehicleState::OnUpdate() {
  if (!tpsCamera->RigReady()) return;
  // Goes first so that a frame with look input already counts as hand turning in
  // RotateVehiclePivot; the wall cast then needs the pivot's new pose.
  UpdateTouchTime();
  RotateVehiclePivot();
  CheckWallVehicle();
  UpdateFOV();
}

bool TPSCamera::CameraVehicleState::IsReturning() const {
  // With the default of 1.5, the return starts once the frames without input add up to 1.5
  // seconds, and the next look input ends it.
  return nonTouchTime >= tpsCamera->vehicleCameraSettings.minTouchTime;
}

void TPSCamera::CameraVehicleState::UpdateTouchTime() {
  if (InputController::HorizontalRotation != 0.0f || InputController::VerticalRotation != 0.0f)
    nonTouchTime = 0.0f;
  else
    nonTouchTime += kx::Time::DeltaTime();
}

void TPSCamera::CameraVehicleState::RotateVehiclePivot() {
  RideWithVehicle();
  // Not checked for null here: OnUpdate has tested RigReady, and another caller must do the same.
  kx::Transform* p = tpsCamera->pivot.Get();
  const VehicleCameraSettings& s = tpsCamera->vehicleCameraSettings;
  float dt = kx::Time::DeltaTime();
  if (IsReturning()) {
    p->SetLocalRotation(kx::Quat::Lerp(p->LocalRotation(), kx::Quat::Euler(s.normalVehiclePitch, 0.0f, 0.0f),
                                       kx::Mathf::Clamp01(dt * kVehicleReturn)));
    // Copies the shown rotation back into the wanted one during the return; otherwise the next
    // look input would jump to the angles from before it.
    kx::Vec3 e = p->LocalEulerAngles();
    currentPivotRotation = {CustomExtensions::WrapAngle(e.x), e.y, 0.0f};
    return;
  }
  currentPivotRotation.y += InputController::HorizontalRotation;
  currentPivotRotation.x = kx::Mathf::Clamp(currentPivotRotation.x - InputController::VerticalRotation,
                                            s.vehiclePitchMinMax.x, s.vehiclePitchMinMax.y);
  currentPivotRotation.z = 0.0f;
  p->SetLocalRotation(kx::Quat::Lerp(p->LocalRotation(), kx::Quat::Euler(currentPivotRotation),
                                     kx::Mathf::Clamp01(dt * kVehicleManual)));
}

void TPSCamera::CameraVehicleState::CheckWallVehicle() {
  kx::Transform* p = tpsCamera->pivot.Get();
  kx::Transform* c = tpsCamera->cameraContainer.Get();
  const VehicleCameraSettings& s = tpsCamera->vehicleCameraSettings;
  kx::Vec3 origin = p->Position();
  // Unlike on foot, the goal is built in world space from the pivot's forward axis, so the
  // holder's earlier sideways offset plays no part.
  kx::Vec3 dir = -p->Forward() * s.distanceToVehicle;
  kx::RaycastHit hit;
  if (kx::Physics::SphereCast(origin, kWallProbeRadius, dir, hit, s.distanceToVehicle, s.wallLayers.value)) {
    c->SetPosition(origin + dir.Normalized() * hit.distance);
    return;
  }
  c->SetPosition(
      kx::Vec3::Lerp(c->Position(), origin + dir, kx::Mathf::Clamp01(kx::Time::DeltaTime() * kVehicleLens)));
}

void TPSCamera::CameraVehicleState::UpdateFOV() {
  kx::Camera* cam = tpsCamera->_camera.Get();
  if (!cam) return;
  // A slow blend: at 60 frames a second about 0.03 of the gap closes per frame, which leaves some
  // 13 percent after a second.
  cam->fieldOfView = kx::Mathf::Lerp(cam->fieldOfView, tpsCamera->vehicleCameraSettings.fieldOfView,
                                     kx::Mathf::Clamp01(kx::Time::DeltaTime() * kVehicleFov));
}

// Reactions to the player

void TPSCamera::MovePivot(kx::Vec3 localTarget) {
  // Stops a crouch or stand move still under way, as two tweens would both write the pivot's
  // position; the new one sets out from wherever the pivot is.
  KillSequence(CrouchSequenceID, false);
  kx::Transform* p = pivot.Get();
  if (!p) return;
  kx::Tween move = kx::TweenEngine::Global()
                       .To([p] { return p->LocalPosition(); }, [p](kx::Vec3 v) { p->SetLocalPosition(v); },
                           localTarget, kCrouchTime)
                       .SetEase(kx::Ease::InSine)
                       .SetTarget(p);
  Sequence({move}).SetId(CrouchSequenceID);
}

void TPSCamera::OnPlayerCrouch() {
  // Measured from the cached standing place, not the current one, so repeated crouch events do not
  // sink the pivot further: 1.5 with an offset of -0.4 gives 1.1 each time.
  MovePivot(cachedPivotLocalPos_ + playerCameraSettings.crouchPivotPositionOffset);
}

void TPSCamera::OnPlayerStand() { MovePivot(cachedPivotLocalPos_); }

void TPSCamera::OnPlayerFire() {
  CameraWeaponInfo weapon;
  if (!GetPlayerWeapon(weapon)) return;
  FireCameraShake(weapon);
  FireCameraDeviation(weapon);
}

void TPSCamera::FireCameraShake(const CameraWeaponInfo& weapon) {
  // One shake at a time: a shot during a running shake adds no new roll, though OnPlayerFire still
  // applies its deviation.
  if (ContainsSequence(FireShakeSequenceID)) return;
  kx::Transform* lens = cameraTransform.Get();
  if (!lens) return;
  // 51 of the 100 draws roll to the negative side.
  int n = kx::Random::Global().Range(0, 100);
  float roll = n > 50 ? weapon.cameraShakeForce : -weapon.cameraShakeForce;
  // Half the shot interval out and half back, so 0.14 gives two tweens of 0.07 seconds and the
  // shake fits between shots.
  float half = weapon.shootFrequency * 0.5f;
  kx::TweenEngine& tweens = kx::TweenEngine::Global();
  auto get = [lens] { return lens->LocalEulerAngles(); };
  auto set = [lens](kx::Vec3 e) { lens->SetLocalEulerAngles(e); };
  kx::Tween out =
      tweens.ToEuler(get, set, {0.0f, 0.0f, roll}, half).SetEase(kx::Ease::OutSine).SetTarget(lens);
  // Ends at zero on all three axes, so the lens's resting local rotation has to be zero.
  kx::Tween back = tweens.ToEuler(get, set, kx::Vec3::Zero(), half).SetEase(kx::Ease::InSine).SetTarget(lens);
  Sequence({out, back}).SetId(FireShakeSequenceID);
}

void TPSCamera::FireCameraDeviation(const CameraWeaponInfo& weapon) {
  kx::Random& rng = kx::Random::Global();
  float pitchKick = rng.Range(weapon.minDeviationAlongY, weapon.maxDeviationAlongY);
  float yawKick = rng.Range(-weapon.deviationAlongX, weapon.deviationAlongX);
  OnFootState* state = nullptr;
  if (currentState_ == playerState_.get())
    state = playerState_.get();
  else if (currentState_ == playerAimingState_.get())
    state = playerAimingState_.get();
  if (!state) return;
  // The kick goes through the same calls as look input, so the pitch limits hold and the view does
  // not drift back by itself. A positive pitch kick is subtracted, which tilts the view up: 10
  // with a kick of 0.2 becomes 9.8.
  state->RotateCameraRig(yawKick);
  state->RotatePlayerPivot(pitchKick);
  state->UpdatePlayerRotation();
}

}  // namespace Korvex
