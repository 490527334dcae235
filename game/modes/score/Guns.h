#pragma once
// The first-person guns of the score levels. DroneGun and RayCastShootComplete fire a hitscan ray
// from the centre of the view on each press of "Fire1", at most once per fireRate, show a laser
// line for a moment, damage their own kind of target and push what they hit. FirstPersonGun is
// the walker's gun: it fires while "Fire1" (or its touch button) is held, kicks its Recoil,
// damages "Target"-tagged boxes and drones, and knocks what it hits along the shot. Recoil, the ray viewer,
// the click blast and the touch shoot placeholder go with them.
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace kx {
class AudioSource;
class Camera;
class LineRenderer;
struct RaycastHit;
}  // namespace kx
class FixedButton;
class ShootableDrone;
class ShootableBox;

class HitscanGun : public kx::Component {
 public:
  int gunDamage = 1;
  float fireRate = 0.25f;     // seconds between shots, at least
  float weaponRange = 50.0f;  // world units
  float hitForce = 100.0f;
  kx::Handle<kx::Transform> gunEnd;  // where the laser line starts
  kx::Handle<kx::Camera> fpsCam;     // found in the parents when the gun starts
  float shotDuration = 0.07f;        // how long the laser line shows
  kx::Handle<kx::AudioSource> gunAudio;
  kx::Handle<kx::LineRenderer> laserLine;
  float nextFire = 0.0f;  // game time of the earliest next shot

  void Start() override;
  void Update() override;

 protected:
  // Damages the gun's own kind of target on the hit collider's object, if it has one.
  virtual void DamageHit(const kx::RaycastHit& hit) = 0;

 private:
  kx::Routine ShotEffect();
};

class DroneGun : public HitscanGun {
 public:
  std::string_view TypeName() const override { return "DroneGun"; }

 protected:
  void DamageHit(const kx::RaycastHit& hit) override;
};

class RayCastShootComplete : public HitscanGun {
 public:
  std::string_view TypeName() const override { return "RayCastShootComplete"; }

 protected:
  void DamageHit(const kx::RaycastHit& hit) override;
};

// A kick for a weapon model that springs back to rest.
class Recoil : public kx::Component {
 public:
  std::string_view TypeName() const override { return "Recoil"; }
  float recoilReleaseSpeed = 2.0f;
  void AddRecoil(kx::Vec3 recoil);  // Euler angles, degrees
  void Update() override;
};

class FirstPersonGun : public kx::Component {
 public:
  std::string_view TypeName() const override { return "FirstPersonGun"; }
  float fireRate = 0.15f;  // seconds between shots while held
  float range = 120.0f;
  float hitForce = 80.0f;                  // along the shot
  kx::Vec3 recoilKick{-4.0f, 0.0f, 0.0f};  // handed to the level's Recoil on each shot
  kx::Handle<kx::Transform> gunEnd;
  kx::Handle<FixedButton> fireButton;  // touch fire, held like the mouse button
  float shotDuration = 0.05f;
  // Found in the parents and on the gun's object when not set.
  kx::Handle<kx::Camera> fpsCam;
  kx::Handle<kx::AudioSource> gunAudio;
  kx::Handle<kx::LineRenderer> laserLine;
  int Shots() const { return shots_; }

  void Start() override;
  void Update() override;

 private:
  kx::Routine ShotEffect();
  kx::Handle<Recoil> recoil_;
  float nextFire_ = 0.0f;
  int shots_ = 0;
};

// Draws the gun's ray for development tools; nothing in the game's picture.
class RayViewerComplete : public kx::Component {
 public:
  std::string_view TypeName() const override { return "RayViewerComplete"; }
  float weaponRange = 50.0f;
  kx::Handle<kx::Camera> fpsCam;
  void Start() override;
};

// A copy of `blast` where this object is, on each click.
class Fire : public kx::Component {
 public:
  std::string_view TypeName() const override { return "Fire"; }
  kx::Handle<kx::GameObject> blast;
  void Update() override;
};

// An empty placeholder for touch shooting: it does nothing.
class joysickShoot : public kx::Component {
 public:
  std::string_view TypeName() const override { return "joysickShoot"; }
  void Start() override {}
  void Update() override {}
};
