/*
 * Fires instant shots: a gun starts its sound and line effect, casts a ray along the view, and
 * draws the line from the muzzle to the hit point or to full range. HitscanGun leaves the damage
 * to DamageHit, whose versions here look for different target components. FirstPersonGun follows
 * the same path with held fire, recoil and a push along the shot. Recoil turns its own transform
 * on each kick and eases it back every frame.
 */
#include "game/modes/score/Guns.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/modes/score/ScoreTriggers.h"
#include "game/modes/score/Shootables.h"
#include "game/modes/showcase/Pointers.h"

namespace {
// The centre of the camera's view and its forward direction; the object's own when there is none.
void ViewRay(kx::Camera* cam, kx::Transform* fallback, kx::Vec3& origin, kx::Vec3& direction) {
  // Aiming from the view centre rather than the muzzle makes shots land where the camera looks;
  // the muzzle only starts the drawn line.
  if (cam) {
    origin = cam->ViewportToWorldPoint({0.5f, 0.5f, 0.0f});
    direction = cam->transform()->Forward();
  } else {
    origin = fallback->Position();
    direction = fallback->Forward();
  }
}

void Push(const kx::RaycastHit& hit, float force) {
  // The normal points out of the surface, so the minus sign pushes into it, square to the face
  // even for a glancing shot.
  if (kx::Rigidbody* rb = hit.rigidbody) rb->AddForce(hit.normal * -force);
}
}  // namespace

void HitscanGun::Start() {
  // References already set are kept; only empty ones are searched for.
  if (!fpsCam) fpsCam = gameObject()->GetComponentInParent<kx::Camera>();
  if (!gunAudio) gunAudio = GetComponent<kx::AudioSource>();
  if (!laserLine) laserLine = GetComponent<kx::LineRenderer>();
  if (kx::LineRenderer* line = laserLine.Get()) line->SetEnabled(false);
}

void HitscanGun::Update() {
  // One press gives one shot, and a press before nextFire is lost. The fireRate is a gap in
  // seconds, not a frequency: 0.25 allows at most four shots a second.
  if (!kx::Input::GetButtonDown("Fire1") || !(kx::Time::GameTime() > nextFire)) return;
  nextFire = kx::Time::GameTime() + fireRate;
  StartCoroutine(ShotEffect());
  kx::Vec3 origin, direction;
  ViewRay(fpsCam.Get(), transform(), origin, direction);
  kx::LineRenderer* line = laserLine.Get();
  if (line) {
    line->SetPositionCount(2);
    line->SetPosition(0, gunEnd ? gunEnd->Position() : transform()->Position());
  }
  if (auto hit = kx::Physics::Raycast(origin, direction, weaponRange)) {
    if (line) line->SetPosition(1, hit->point);
    DamageHit(*hit);
    Push(*hit, hitForce);
  } else if (line) {
    line->SetPosition(1, origin + direction * weaponRange);
  }
}

kx::Routine HitscanGun::ShotEffect() {
  if (kx::AudioSource* a = gunAudio.Get()) a->Play();
  if (kx::LineRenderer* l = laserLine.Get()) l->SetEnabled(true);
  // Each run switches the line off at its end even if a newer shot has lit it, so a shotDuration
  // below fireRate keeps the flashes apart. The handles are read again after the wait because
  // their objects may be gone by then.
  co_await kx::WaitForSeconds(shotDuration);
  if (kx::LineRenderer* l = laserLine.Get()) l->SetEnabled(false);
}

void DroneGun::DamageHit(const kx::RaycastHit& hit) {
  // The component must sit on the collider's own object; a hit without one deals no damage.
  if (auto* drone = hit.collider ? hit.collider->GetComponent<ShootableDrone>() : nullptr)
    drone->Damage(gunDamage);
}

void RayCastShootComplete::DamageHit(const kx::RaycastHit& hit) {
  if (auto* box = hit.collider ? hit.collider->GetComponent<ShootableBox>() : nullptr) box->Damage(gunDamage);
}

void Recoil::AddRecoil(kx::Vec3 recoil) {
  // Multiplied onto the current rotation, so quick shots pile up kicks until Update has eased them
  // away.
  transform()->SetLocalRotation(transform()->LocalRotation() * kx::Quat::Euler(recoil));
}

void Recoil::Update() {
  // Closes a share of the remaining angle each frame: at speed 5 and a frame of 0.02 seconds that
  // is a tenth, so 10 degrees become 9, then 8.1.
  transform()->SetLocalRotation(kx::Quat::Slerp(transform()->LocalRotation(), kx::Quat::Identity(),
                                                kx::Time::DeltaTime() * recoilReleaseSpeed));
}

void FirstPersonGun::Start() {
  if (!fpsCam) fpsCam = gameObject()->GetComponentInParent<kx::Camera>();
  if (!gunAudio) gunAudio = GetComponent<kx::AudioSource>();
  if (!laserLine) laserLine = GetComponent<kx::LineRenderer>();
  // Searched for in the whole world, unlike the camera, which is looked for among the parents;
  // with none found the gun fires without a kick.
  recoil_ = world() ? world()->FindObjectOfType<Recoil>() : nullptr;
  if (kx::LineRenderer* line = laserLine.Get()) line->SetEnabled(false);
}

void FirstPersonGun::Update() {
  const FixedButton* touch = fireButton.Get();
  // Holding either the button or the touch control keeps firing at the fireRate gap.
  const bool held = kx::Input::GetButton("Fire1") || (touch && touch->Pressed);
  if (!held || kx::Time::GameTime() < nextFire_) return;
  nextFire_ = kx::Time::GameTime() + fireRate;
  ++shots_;
  // Kicks before the view ray is read, so the order matters where the Recoil turns the camera.
  if (Recoil* r = recoil_.Get()) r->AddRecoil(recoilKick);
  StartCoroutine(ShotEffect());
  kx::Vec3 origin, direction;
  ViewRay(fpsCam.Get(), transform(), origin, direction);
  // Assumes a miss at full range; a hit below pulls the end in.
  kx::Vec3 end = origin + direction * range;
  if (auto hit = kx::Physics::Raycast(origin, direction, range)) {
    end = hit->point;
    DamageTarget(hit->collider, 1);
    // This gun knocks what it hits along the shot, whichever face the shot meets.
    if (kx::Rigidbody* rb = hit->rigidbody) rb->AddForce(direction * hitForce);
  }
  if (kx::LineRenderer* line = laserLine.Get()) {
    line->SetPositionCount(2);
    line->SetPosition(0, gunEnd ? gunEnd->Position() : transform()->Position());
    line->SetPosition(1, end);
  }
}

kx::Routine FirstPersonGun::ShotEffect() {
  if (kx::AudioSource* a = gunAudio.Get()) a->Play();
  if (kx::LineRenderer* l = laserLine.Get()) l->SetEnabled(true);
  co_await kx::WaitForSeconds(shotDuration);
  if (kx::LineRenderer* l = laserLine.Get()) l->SetEnabled(false);
}

void RayViewerComplete::Start() {
  if (!fpsCam) fpsCam = gameObject()->GetComponentInParent<kx::Camera>();
}

void Fire::Update() {
  // One copy per press of the left button, with no waiting time between presses.
  if (kx::Input::GetMouseButtonDown(0)) SpawnCopy(blast, transform());
}
