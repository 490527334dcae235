/*
 * Forwards free-function physics calls to the PhysicsWorld of the current World, which is looked
 * up on every call, so switching worlds needs no reset here. Without a physics world, queries find
 * nothing, setters do nothing and getters return fixed defaults. Overloads that fill a hit or
 * return a vector go through the one that does the forwarding.
 */
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace kx::Physics {

PhysicsWorld* Current() {
  World* w = World::Current();
  PhysicsWorld* p = w ? w->Service<PhysicsWorld>() : nullptr;
  if (!p) {
    // The flag lasts for the whole process: queries repeated every frame log one error, and a
    // later world without physics logs no more.
    static bool reported = false;
    if (!reported) Log::Error("Physics: the current world has no PhysicsWorld; queries find nothing");
    reported = true;
  }
  return p;
}

Vec3 Gravity() {
  PhysicsWorld* p = Current();
  return p ? p->Gravity() : Vec3(0.0f, -9.81f, 0.0f);
}
void SetGravity(Vec3 g) {
  if (PhysicsWorld* p = Current()) p->SetGravity(g);
}
bool QueriesHitTriggers() {
  PhysicsWorld* p = Current();
  return p ? p->queriesHitTriggers : true;
}
void SetQueriesHitTriggers(bool hit) {
  if (PhysicsWorld* p = Current()) p->queriesHitTriggers = hit;
}
void IgnoreLayerCollision(int a, int b, bool ignore) {
  if (PhysicsWorld* p = Current()) p->IgnoreLayerCollision(a, b, ignore);
}
bool GetIgnoreLayerCollision(int a, int b) {
  PhysicsWorld* p = Current();
  // Without a physics world this reports false, meaning the layers are not ignored.
  return p && p->GetIgnoreLayerCollision(a, b);
}

std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask) {
  PhysicsWorld* p = Current();
  return p ? p->Raycast(origin, direction, maxDistance, mask) : std::nullopt;
}
bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t mask) {
  auto h = Raycast(origin, direction, maxDistance, mask);
  // Written only on success, so after a miss the caller's hit keeps its old contents; test the
  // return value before reading it.
  if (h) hit = *h;
  return h.has_value();
}
std::optional<RaycastHit> Linecast(Vec3 from, Vec3 to, uint32_t mask) {
  PhysicsWorld* p = Current();
  return p ? p->Linecast(from, to, mask) : std::nullopt;
}
bool Linecast(Vec3 from, Vec3 to, RaycastHit& hit, uint32_t mask) {
  auto h = Linecast(from, to, mask);
  if (h) hit = *h;
  return h.has_value();
}
std::optional<RaycastHit> SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                     uint32_t mask) {
  PhysicsWorld* p = Current();
  return p ? p->SphereCast(origin, radius, direction, maxDistance, mask) : std::nullopt;
}
bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                uint32_t mask) {
  auto h = SphereCast(origin, radius, direction, maxDistance, mask);
  if (h) hit = *h;
  return h.has_value();
}
size_t SphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance, uint32_t mask,
                     std::vector<RaycastHit>& out) {
  // Cleared before the lookup, so a missing physics world leaves an empty list and not the results
  // of an earlier call.
  out.clear();
  PhysicsWorld* p = Current();
  return p ? p->SphereCastAll(origin, radius, direction, maxDistance, mask, out) : 0;
}
size_t RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask,
                  std::vector<RaycastHit>& out) {
  out.clear();
  PhysicsWorld* p = Current();
  return p ? p->RaycastAll(origin, direction, maxDistance, mask, out) : 0;
}
std::vector<RaycastHit> SphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                      uint32_t mask) {
  std::vector<RaycastHit> out;
  // The count is dropped because the vector carries it. This form makes a new vector each time;
  // callers that query often can reuse one through the other overload.
  SphereCastAll(origin, radius, direction, maxDistance, mask, out);
  return out;
}
size_t OverlapSphere(Vec3 center, float radius, uint32_t mask, std::vector<Collider*>& out) {
  // As in the cast versions, old entries go first, so the list never mixes two queries.
  out.clear();
  PhysicsWorld* p = Current();
  return p ? p->OverlapSphere(center, radius, mask, out) : 0;
}
std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t mask) {
  std::vector<Collider*> out;
  OverlapSphere(center, radius, mask, out);
  return out;
}

}  // namespace kx::Physics
