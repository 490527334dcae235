#include "engine/physics/Physics2D.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace kx {

namespace {
PhysicsWorld* Find(Component* c, std::string_view what) {
  World* w = c->world();
  PhysicsWorld* p = w ? w->Service<PhysicsWorld>() : nullptr;
  if (!p)
    Log::Warning(std::string(what) + " on '" + c->gameObject()->Name() + "': this world has no physics");
  return p;
}
}  // namespace

Collider2D::~Collider2D() {
  if (physics_) physics_->Unregister(this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  return gameObject() ? gameObject()->GetComponentInParent<Rigidbody2D>() : nullptr;
}

void Collider2D::OnEnable() {
  if (!physics_) physics_ = Find(this, TypeName());
  if (physics_) physics_->Register(this);
}

void Collider2D::OnDestroy() {
  if (physics_) physics_->Unregister(this);
  physics_ = nullptr;
}

Rigidbody2D::~Rigidbody2D() {
  if (physics_) physics_->Unregister(this);
}

void Rigidbody2D::OnEnable() {
  if (!physics_) physics_ = Find(this, TypeName());
  if (physics_) physics_->Register(this);
}

void Rigidbody2D::OnDestroy() {
  if (physics_) physics_->Unregister(this);
  physics_ = nullptr;
}

}  // namespace kx
