/*
 * Turns collider components into Bullet shapes and ties them to the physics world. Enabling
 * registers a collider once; later changes only raise dirty flags, and BuildShape reads the size
 * fields and scale afresh when called. Mesh and terrain shapes point into buffers their collider
 * owns, so the order in which those are replaced and released matters. The hit and collision
 * accessors at the end accept a null collider or object.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Terrain.h"
#include "engine/physics/TerrainShape.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace kx {

namespace {
float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }
Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

Collider::Collider() : state_(std::make_unique<ColliderState>()) { state_->tag.collider = this; }

Collider::~Collider() {
  if (physics_) PhysicsAccess::Unregister(*physics_, this);
}

void Collider::SetTrigger(bool trigger) {
  // Setting the same value costs no rebuild. A real change needs one, because the box margin
  // depends on the trigger flag.
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  MarkShapeDirty();
}

void Collider::MarkShapeDirty() {
  state_->shapeDirty = true;
  if (physics_) PhysicsAccess::MarkDirty(*physics_);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (state_->owner) return state_->owner;
  // For a registered collider whose seenVersion is not ~0u, a null owner is already the answer.
  // Otherwise the parents are searched, so a call made before then can still find a body.
  if (physics_ && state_->registered && state_->seenVersion != ~0u) return nullptr;
  return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>() : nullptr;
}

GameObject* Collider::HitObject() const {
  Rigidbody* rb = attachedRigidbody();
  return rb ? rb->gameObject() : gameObject();
}

void Collider::OnEnable() {
  // Disabling keeps the registration, so only the first enable, or one after OnDestroy, goes
  // through here. A failed lookup is not remembered and is tried again on the next enable.
  if (!physics_) {
    World* w = world();
    physics_ = w ? w->Service<PhysicsWorld>() : nullptr;
    if (!physics_) {
      Log::Warning(std::string(TypeName()) + " on '" + gameObject()->Name() +
                   "': this world has no physics; it will not collide");
      return;
    }
    PhysicsAccess::Register(*physics_, this);
  }
  PhysicsAccess::MarkDirty(*physics_);
}

void Collider::OnDisable() {
  if (physics_) PhysicsAccess::MarkDirty(*physics_);
}

void Collider::OnDestroy() {
  if (physics_) PhysicsAccess::Unregister(*physics_, this);
  physics_ = nullptr;
}

btCollisionShape* BoxCollider::BuildShape(Vec3 scale) {
  // Absolute values make mirrored scales work: size 2 at scale -3 gives a half extent of 3. The
  // floor on the next line gives a flat box some thickness.
  Vec3 half = Abs(Vec3::Scale(size, scale)) * 0.5f;
  half = Vec3::Max(half, Vec3(1e-3f, 1e-3f, 1e-3f));
  auto* shape = new btBoxShape(ToBt(half));
  // Bullet rounds a box's edges by its margin, which shows in casts against level geometry; fixed
  // boxes keep them sharp, moving ones keep some margin for stable contacts.
  bool moving = !IsTrigger() && gameObject() && gameObject()->GetComponentInParent<Rigidbody>(true);
  // The thinnest axis limits the margin: half extents (0.5, 0.05, 0.5) give 0.2 * 0.05 = 0.01,
  // while a half-unit cube reaches the 0.02 cap.
  float margin = moving ? std::min(0.02f, 0.2f * std::min({half.x, half.y, half.z})) : 0.001f;
  shape->setMargin(margin);
  return shape;
}

btCollisionShape* SphereCollider::BuildShape(Vec3 scale) {
  // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 2, -3) becomes 1.5.
  float s = std::max(MaxAbs(scale.x, scale.y), std::fabs(scale.z));
  return new btSphereShape(std::max(std::fabs(radius) * s, 1e-3f));
}

btCollisionShape* CapsuleCollider::BuildShape(Vec3 scale) {
  int axis = std::clamp(direction, 0, 2);
  float along = std::fabs(scale[axis]);
  float across = axis == 0 ? MaxAbs(scale.y, scale.z)
                           : (axis == 1 ? MaxAbs(scale.x, scale.z) : MaxAbs(scale.x, scale.y));
  float r = std::max(std::fabs(radius) * across, 1e-3f);
  // Bullet wants only the length between the cap centres. Height 2 with radius 0.5 leaves 1; a
  // height below the diameter leaves 0, which makes a sphere.
  float cyl = std::max(std::fabs(height) * along - 2.0f * r, 0.0f);
  if (axis == 0) return new btCapsuleShapeX(r, cyl);
  if (axis == 2) return new btCapsuleShapeZ(r, cyl);
  return new btCapsuleShape(r, cyl);
}

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() {
  // The shape refers to the mesh data; let the world drop it first.
  if (physics_) PhysicsAccess::Unregister(*physics_, this);
  physics_ = nullptr;
  // Derived members are destroyed before ~Collider runs, so the state has to go here, while
  // meshData_ still exists. With physics_ cleared, the base destructor will not unregister again.
  state_.reset();
}

// Everything is checked before anything is moved in, so a rejected mesh leaves the current one in
// place. Empty lists pass, and BuildShape then returns null.
bool MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> indices) {
  std::string where = "MeshCollider on '" + (gameObject() ? gameObject()->Name() : std::string("?")) + "'";
  if (indices.size() % 3 != 0) {
    Log::Error(where + ": index count " + std::to_string(indices.size()) + " is not a multiple of 3");
    return false;
  }
  for (size_t i = 0; i < indices.size(); ++i)
    if (indices[i] < 0 || static_cast<size_t>(indices[i]) >= vertices.size()) {
      Log::Error(where + ": index " + std::to_string(i) + " is " + std::to_string(indices[i]) +
                 " but there are " + std::to_string(vertices.size()) + " vertices");
      return false;
    }
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  MarkShapeDirty();
  return true;
}

btCollisionShape* MeshCollider::BuildShape(Vec3 scale) {
  if (indices_.empty()) return nullptr;
  // Three packed floats per vertex, matching the stride given to Bullet below; vertex 2 starts at
  // element 6.
  scaled_.resize(vertices_.size() * 3);
  for (size_t i = 0; i < vertices_.size(); ++i) {
    Vec3 v = Vec3::Scale(vertices_[i], scale);
    scaled_[i * 3] = v.x;
    scaled_[i * 3 + 1] = v.y;
    scaled_[i * 3 + 2] = v.z;
  }
  // The old shape still points at the old data until the world swaps it; keep that alive.
  auto data = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(indices_.size() / 3), indices_.data(), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(vertices_.size()), scaled_.data(), static_cast<int>(3 * sizeof(float)));
  auto* shape = new btBvhTriangleMeshShape(data.get(), true);
  // This move must come first: assigning meshData_ directly would free the interface the old shape
  // still uses.
  retired_ = std::move(meshData_);
  meshData_ = std::move(data);
  return shape;
}

Vec3 TerrainCollider::LocalCenter() const {
  const Terrain* t = gameObject() ? gameObject()->GetComponent<Terrain>() : nullptr;
  return t ? t->Size() * 0.5f : Vec3::Zero();
}

bool TerrainCollider::ShapeOutdated() const {
  const Terrain* t = gameObject() ? gameObject()->GetComponent<Terrain>() : nullptr;
  // Any difference counts as outdated; BuildShape records the version it read, which makes this
  // false again.
  return t && t->Version() != builtVersion_;
}

btCollisionShape* TerrainCollider::BuildShape(Vec3) {
  const Terrain* t = gameObject() ? gameObject()->GetComponent<Terrain>() : nullptr;
  if (!t) {
    Log::Error("TerrainCollider on '" + gameObject()->Name() + "' has no Terrain on its object");
    return nullptr;
  }
  builtVersion_ = t->Version();
  int res = t->HeightmapResolution();
  Vec3 size = t->Size();
  // Bullet reads the heights in place; the previous shape may still be in use until it is swapped.
  retired_.swap(heights_);
  // After the swap, heights_ is the buffer from two builds ago, so overwriting it leaves the most
  // recent shape's heights untouched.
  heights_.resize(static_cast<size_t>(res) * static_cast<size_t>(res));
  for (size_t i = 0; i < heights_.size(); ++i) heights_[i] = t->Heights()[i] * size.y;
  // A row of res samples has res - 1 gaps: 513 samples across 1024 units lie 2 units apart.
  return new TerrainShape(
      res, heights_.data(), std::max(size.y, 1e-3f),
      btVector3(size.x / static_cast<float>(res - 1), 1.0f, size.z / static_cast<float>(res - 1)));
}

GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }
GameObject* RaycastHit::hitObject() const {
  if (rigidbody) return rigidbody->gameObject();
  return collider ? collider->gameObject() : nullptr;
}

namespace {
// The accessors below return references, so the fallback must outlive the call; a temporary would
// dangle.
const std::string kEmpty;
}
const std::string& RaycastHit::Tag() const { return collider ? collider->gameObject()->Tag() : kEmpty; }
const std::string& RaycastHit::SurfaceMaterial() const {
  return collider ? collider->surfaceMaterial : kEmpty;
}

Transform* Collision::transform() const { return gameObject ? gameObject->transform() : nullptr; }

}  // namespace kx
