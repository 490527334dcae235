/*
 * Runs a state machine whose Update acts on the current state first and scans for enemies last, so
 * a Target found in one frame is acted on in the next. The scan moves idle to follow, and
 * FollowTarget moves follow to attack once the target is in range. The attack state then waits for
 * the animation to call Attack, which deals the damage and returns to idle, from where the cycle
 * starts again. Patrol is a state of its own: it fights through PatrolFollow without leaving
 * STATE_PATROL, and collisions with the route's points drive it onwards.
 */
#include "game/ai/melee/BasicAIController.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace Orvane::AI {

using S = CharacterStates;

namespace {
// Gives 0 without a world, so turning and stepping come to nothing instead of reading a missing
// clock.
float DeltaTime(const kx::Component& c) { return c.world() ? c.world()->time().deltaTime : 0.0f; }
}  // namespace

void BasicAIController::Start() {
  Character::Start();
  animator_ = GetComponent<kx::Animator>();
  mover_ = GetComponent<kx::CharacterController>();
}

void BasicAIController::Update() {
  ApplyPatrolOverride();
  UpdateStats();
  switch (CURRENT_STATE) {
    case S::STATE_IDLE:
      ResetToIDLE();
      break;
    case S::STATE_DAME:
    case S::STATE_DEAD:
      // Leaving before the scan matters: with no enemy in range ScanForObjects would set the state
      // to idle and so cut the stagger or death short.
      return;
    case S::STATE_FOLLOW:
      FollowTarget();
      break;
    case S::STATE_PATROL:
      Patrol();
      break;
    default:  // attack and guard wait for the animation
      break;
  }
  // Runs in the attack state as well, so the character keeps turning towards enemies while the
  // blow plays.
  ScanForObjects(transform()->Position(), m_DetectionRadius);
}

void BasicAIController::ResetToIDLE() {
  SetBool("isWalking", false);
  SetBool("isRunning", false);
  SetBool("isAttacking", false);
}

void BasicAIController::LookAt(kx::GameObject* target) {
  if (!target) return;
  kx::Vec3 to = target->transform()->Position() - transform()->Position();
  // A goal at the character's own position gives no direction to turn to, so the rotation is left
  // as it is.
  if (to.SqrMagnitude() < 1e-12f) return;
  kx::Transform* t = transform();
  // Covers a share of the remaining turn, not a fixed angle: at 60 frames per second 12 / 60 =
  // 0.2, a fifth of what is left each frame.
  t->SetRotation(kx::Quat::Slerp(t->Rotation(), kx::Quat::LookRotation(to), 12.0f * DeltaTime(*this)));
}

void BasicAIController::StepForward() {
  kx::Vec3 step = transform()->Forward() * (MovementSpeed() * DeltaTime(*this));
  if (kx::CharacterController* mover = mover_.Get(); mover && mover->isActiveAndEnabled())
    mover->Move(step);
  else
    transform()->Translate(step, kx::Space::World);
}

bool BasicAIController::IsEnemyTag(const std::string& tag) const {
  return std::find(enemyTags.begin(), enemyTags.end(), tag) != enemyTags.end();
}

void BasicAIController::ScanForObjects(kx::Vec3 center, float radius) {
  // Cleared here because the query is skipped without a physics world, and the loop below would
  // then read collider pointers left from an earlier query.
  overlaps_.clear();
  if (kx::PhysicsWorld* physics = world() ? world()->Service<kx::PhysicsWorld>() : nullptr)
    physics->OverlapSphere(center, radius, kx::Physics::AllLayers, overlaps_);
  enemyFound = false;
  for (kx::Collider* c : overlaps_) {
    kx::GameObject* go = c->gameObject();
    if (!go || !IsEnemyTag(go->Tag())) continue;
    // Each match overwrites the one before, so with several enemies in range the last collider in
    // the list decides Target.
    Target = go;
    LookAt(go);
    // Only idle gives way to follow. An attack in progress and a patrol keep their state when an
    // enemy is seen.
    if (CURRENT_STATE == S::STATE_IDLE) CURRENT_STATE = S::STATE_FOLLOW;
    enemyFound = true;
  }
  if (enemyFound) return;
  Target = nullptr;
  // Losing sight of the enemies ends follow and attack, but a patrol goes on with its route.
  if (CURRENT_STATE != S::STATE_PATROL) {
    CURRENT_STATE = S::STATE_IDLE;
    ResetToIDLE();
  }
}

void BasicAIController::FollowTarget() {
  kx::GameObject* target = Target.Get();
  if (!target) return;
  float d = kx::Vec3::Distance(transform()->Position(), target->transform()->Position());
  if (d <= m_AttackRange) {
    // With canAttack off the character stops within range and keeps the follow state, so it steps
    // again as soon as the target moves out of range.
    if (!canAttack) return;
    // Update no longer steps from here on. The state ends when the animation calls Attack or when
    // the scan finds no enemy.
    CURRENT_STATE = S::STATE_ATTACK;
    SetBool("isRunning", false);
    SetBool("isAttacking", true);
    LookAt(target);
  } else {
    StepForward();
    SetBool("isRunning", true);
    SetBool("isAttacking", false);
  }
}

void BasicAIController::Attack() {
  kx::GameObject* target = Target.Get();
  if ((CURRENT_STATE == S::STATE_ATTACK || CURRENT_STATE == S::STATE_PATROL) && target) {
    kx::Vec3 own = transform()->Position();
    kx::Vec3 forward = transform()->Forward();
    // The sweep starts with the sphere already around whoever stands within reach: those are hit
    // first, then whatever the sphere meets along the forward direction. One entry per collider.
    struck_.clear();
    if (kx::PhysicsWorld* physics = world() ? world()->Service<kx::PhysicsWorld>() : nullptr) {
      physics->OverlapSphere(own, m_AttackRange, kx::Physics::AllLayers, overlaps_);
      struck_.insert(struck_.end(), overlaps_.begin(), overlaps_.end());
      physics->SphereCastAll(own, m_AttackRange, forward, kx::Mathf::Infinity, kx::Physics::AllLayers, hits_);
      for (const kx::RaycastHit& h : hits_)
        if (h.collider && std::find(struck_.begin(), struck_.end(), h.collider) == struck_.end())
          struck_.push_back(h.collider);
    }
    bool targetInReach = kx::Vec3::Distance(own, target->transform()->Position()) <= m_AttackRange;
    receivers_.clear();
    for (kx::Collider* c : struck_) {
      kx::GameObject* hit = c->HitObject();
      if (!hit || !hit->CompareTag("Player")) continue;
      float a = kx::Vec3::Angle(hit->transform()->Position() - own, forward);
      // m_DamageAngle is the whole cone, so 90 accepts up to 45 degrees on either side of forward.
      if (a <= m_DamageAngle / 2.0f && targetInReach) receivers_.emplace_back(hit);
    }
    // A receiver may die or remove others while the blows go out.
    float damage = Damage();
    for (kx::Handle<kx::GameObject>& h : receivers_)
      if (kx::GameObject* go = h.Get()) go->SendMessage("ReceiveDamage", damage);
    receivers_.clear();
  } else {
    SetBool("isAttacking", false);
  }
  // Back in idle, the next Update clears the animation flags and its scan can start the follow
  // again. A patrolling character stays in its state and resumes through Patrol.
  if (CURRENT_STATE != S::STATE_PATROL) CURRENT_STATE = S::STATE_IDLE;
}

void BasicAIController::Patrol() {
  if (patrolPoints.empty()) {
    if (!emptyRouteReported_)
      kx::Log::Error("Orvane.AI.BasicAIController: \"" + gameObject()->Name() +
                     "\" is patrolling with an empty patrolPoints list; it stays where it is.");
    // Remembers the report so that the error is logged once and not every frame; a list that is
    // filled again rearms it.
    emptyRouteReported_ = true;
    return;
  }
  emptyRouteReported_ = false;
  int count = static_cast<int>(patrolPoints.size());
  if (pointReached) {
    pointReached = false;
    // Wraps after the last point: with 3 points, index 2 gives 3 >= 3 and so 0. This frame only
    // picks the index; walking starts with the next one.
    if (patrolInOrder)
      patrolCount = patrolCount + 1 >= count ? 0 : patrolCount + 1;
    else
      patrolCount = kx::Random::Global().Range(0, count);
    return;
  }
  // Target comes from the scan at the end of an earlier Update. While it is set the route is
  // suspended, and patrolCount keeps the point to return to.
  if (Target.Get()) {
    SetBool("isWalking", false);
    PatrolFollow();
    return;
  }
  SetBool("isRunning", false);
  SetBool("isWalking", true);
  SetBool("isAttacking", false);
  if (patrolCount < 0 || patrolCount >= count) patrolCount = 0;  // the list was shortened
  patrolTarget = patrolPoints[static_cast<size_t>(patrolCount)];
  kx::GameObject* point = patrolTarget.Get();
  if (!point) return;  // a point that is gone: the content check names it
  LookAt(point);
  StepForward();
}

void BasicAIController::PatrolFollow() {
  kx::GameObject* target = Target.Get();
  if (!target) return;
  float d = kx::Vec3::Distance(transform()->Position(), target->transform()->Position());
  if (d <= m_AttackRange) {
    LookAt(target);
    if (canAttack) {
      SetBool("isRunning", false);
      SetBool("isAttacking", true);
    }
  } else {
    StepForward();
    SetBool("isRunning", true);
    SetBool("isAttacking", false);
  }
}

void BasicAIController::OnCollisionEnter(const kx::Collision& collision) {
  if (CURRENT_STATE != S::STATE_PATROL) return;
  kx::GameObject* other = collision.gameObject;
  kx::GameObject* point = patrolTarget.Get();
  // Arrival is matched by name against the point Patrol last chose, so brushing a differently
  // named point on the way does not advance the route. Patrol consumes the flag in a later Update.
  if (other && point && other->CompareTag("PatrolPoint") && other->Name() == point->Name())
    pointReached = true;
}

void BasicAIController::OnAnimatorIK(int) {
  kx::GameObject* look = headLookTarget.Get();
  kx::Animator* a = animator_.Get();
  if (!enableHeadLook || !look || !a) return;
  a->SetLookAtPosition(look->transform()->Position());
  a->SetLookAtWeight(headLookIntensity);
}

}  // namespace Orvane::AI
