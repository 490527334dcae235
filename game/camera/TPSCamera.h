#pragma once
// The third-person camera: a rig that follows the player and turns with the look input, a pivot
// that pitches, a lens holder pulled in front of walls and the lens itself. A small state machine
// picks what it does each frame: on foot, aiming over the gun's scope point, driving, or frozen
// after the player's death.
#include <memory>
#include <string_view>

#include "engine/content/Registry.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/scene/Transform.h"
#include "game/core/Base.h"

namespace kx {
class Camera;
}

namespace Korvex {

struct PlayerCameraSettings {
  kx::LayerMask wallLayers{1u};     // what blocks the lens on foot
  float normalFieldOfView = 60.0f;  // when not aiming
  // Pitch limits; negative pitch looks up.
  float standMinAngle = -30.0f;
  float standMaxAngle = 70.0f;
  float crouchMinAngle = -30.0f;
  float crouchMaxAngle = 55.0f;
  kx::Vec3 crouchPivotPositionOffset{0.0f, -0.4f, 0.0f};  // added to the standing pivot height
};

struct VehicleCameraSettings {
  float fieldOfView = 60.0f;
  float distanceToVehicle = 8.0f;
  float normalVehiclePitch = 15.0f;            // the pitch the idle view returns to
  kx::Vec2 vehiclePitchMinMax{-15.0f, 45.0f};  // x lowest, y highest
  float minTouchTime = 1.5f;                   // idle time before the view swings back
  kx::LayerMask wallLayers{1u};
};

// What the camera reacts to of the gun in hand.
struct CameraWeaponInfo {
  float shootFrequency = 0.14f;     // seconds between shots
  float cameraShakeForce = 3.0f;    // degrees of lens roll
  float minDeviationAlongY = 0.1f;  // degrees of pitch kick
  float maxDeviationAlongY = 0.3f;
  float deviationAlongX = 0.1f;                  // degrees of yaw kick either way
  kx::Transform* scopeCameraPosition = nullptr;  // its local position is the lens offset while aiming
  float scopeFieldOfView = 50.0f;
};

class TPSCamera : public Nimbra::Core::Base {
 public:
  static constexpr std::string_view CrouchSequenceID = "crouch";
  static constexpr std::string_view FireShakeSequenceID = "fireSh";

  class CameraState {
   public:
    explicit CameraState(TPSCamera* owner) : tpsCamera(owner) {}
    virtual ~CameraState() = default;
    virtual void OnEnter() {}
    virtual void OnExit() {}
    virtual void OnUpdate() {}

    TPSCamera* tpsCamera;
  };

  // What the two on-foot states share: follow, yaw, clamped pitch, turning the player, walls.
  class OnFootState : public CameraState {
   public:
    using CameraState::CameraState;
    void UpdateCameraRigPosition();
    void RotateCameraRig(float deltaY);
    void RotatePlayerPivot(float deltaX);
    void UpdatePlayerRotation();
    kx::Vec3 pivotCurrentLocalRotation;  // wanted pivot local Euler angles, x = pitch

   protected:
    void TakePivotRotation();
    // Pulls the lens holder in front of a wall, else eases it towards `resting`.
    void CheckWalls(kx::Vec3 resting);
    void FollowAndTurn();
  };

  class CameraPlayerState : public OnFootState {
   public:
    CameraPlayerState(TPSCamera* owner, kx::Vec3 containerLocalPos)
        : OnFootState(owner), cachedContainerLocalPos(containerLocalPos) {}
    void OnEnter() override;
    void OnUpdate() override;
    void CheckWallLayers() { CheckWalls(cachedContainerLocalPos); }
    void UpdateFOV();

    kx::Vec3 cachedContainerLocalPos;  // the resting lens offset
  };

  class CameraPlayerAimingState : public OnFootState {
   public:
    static constexpr std::string_view StartMovementSequence = "aimS";
    using OnFootState::OnFootState;
    void OnEnter() override;
    void OnExit() override;
    void OnUpdate() override;
    void CheckWallLayers();
  };

  // Driving: the rig rides with the car, the lens a fixed distance behind the pivot. Look input
  // turns the view about the car by hand; left alone for a while, it swings back behind it.
  class CameraVehicleState : public CameraState {
   public:
    using CameraState::CameraState;
    void OnEnter() override;
    void OnExit() override;
    void OnUpdate() override;
    void UpdateTouchTime();
    void RotateVehiclePivot();
    void CheckWallVehicle();
    void UpdateFOV();
    bool IsReturning() const;

    kx::Handle<kx::Transform> vehicle;
    kx::Vec3 currentPivotRotation;  // wanted pivot local Euler angles by hand, x = signed pitch
    kx::Vec3 cachedPivotLocalPos;
    float nonTouchTime = 0.0f;  // seconds since the last look input

   private:
    void RideWithVehicle();
  };

  class NoMovementState : public CameraState {
   public:
    using CameraState::CameraState;
  };

  std::string_view TypeName() const override { return "TPSCamera"; }

  kx::Handle<kx::Transform> target;
  kx::Handle<kx::Transform> pivot;
  kx::Handle<kx::Transform> cameraContainer;
  kx::Handle<kx::Transform> cameraTransform;
  PlayerCameraSettings playerCameraSettings;
  VehicleCameraSettings vehicleCameraSettings;

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnValidate() override;

  void Subscribe();
  void Unsubscribe();
  void ChangeState(CameraState* state);
  void FireCameraShake(const CameraWeaponInfo& weapon);
  void FireCameraDeviation(const CameraWeaponInfo& weapon);

  void OnPlayerAimActivated() { ChangeState(playerAimingState_.get()); }
  void OnPlayerAimDeactivated() { ChangeState(playerState_.get()); }
  void OnPlayerGetInVehicle() { ChangeState(vehicleState_.get()); }
  void OnPlayerGetOutVehicle() { ChangeState(playerState_.get()); }
  void OnPlayerCrouch();
  void OnPlayerStand();
  void OnPlayerFire();
  void OnPlayerDied() { ChangeState(noMovementState_.get()); }

  kx::Camera* GetCamera() const { return _camera.Get(); }
  kx::Vec3 CachedPivotLocalPos() const { return cachedPivotLocalPos_; }
  CameraState* CurrentState() const { return currentState_; }
  CameraPlayerState* PlayerState() const { return playerState_.get(); }
  CameraPlayerAimingState* PlayerAimingState() const { return playerAimingState_.get(); }
  CameraVehicleState* VehicleState() const { return vehicleState_.get(); }
  NoMovementState* FrozenState() const { return noMovementState_.get(); }

 protected:
  // What the camera reads of the player (PlayerBehaviour::GetInstance()); tests stand in for it.
  virtual bool IsPlayerCrouching() const;
  // False when there is no player or no gun in hand.
  virtual bool GetPlayerWeapon(CameraWeaponInfo& out) const;
  // The car the player has just got into, or none.
  virtual kx::Transform* GetDrivingVehicle() const;

 private:
  bool RigReady() const { return target && pivot && cameraContainer; }
  void MovePivot(kx::Vec3 localTarget);

  kx::Handle<kx::Camera> _camera;
  kx::Vec3 cachedPivotLocalPos_;
  std::unique_ptr<CameraPlayerState> playerState_;
  std::unique_ptr<CameraPlayerAimingState> playerAimingState_;
  std::unique_ptr<CameraVehicleState> vehicleState_;
  std::unique_ptr<NoMovementState> noMovementState_;
  CameraState* currentState_ = nullptr;
  bool subscribed_ = false;
};

}  // namespace Korvex
