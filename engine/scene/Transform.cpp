/*
 * Works out world poses by walking parent links whenever they are asked for, so moving an object
 * needs no visit to the ones below it. World setters convert their argument into the parent's
 * space and store it through the local setters, which also bump a counter on that one node.
 * Reparenting updates the child lists and the parent link first and then hands over to the world,
 * which settles the active state and may run callbacks. Rectangles join the same paths by
 * overriding the local position, which they derive from anchors and the parent's size.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <unordered_set>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace kx {

void Transform::Touch() { ++version_; }

// Sums the counters up to the root, so touching an ancestor changes the result here without a walk
// down the tree. A counter of 2 here under a parent at 3 gives 5.
uint32_t Transform::Version() const {
  uint32_t v = 0;
  for (const Transform* t = this; t; t = t->parent_) v += t->version_;
  return v;
}

Mat4 Transform::LocalToWorldMatrix() const {
  // Goes through the virtual getter, not the field, so a rectangle contributes its anchored place.
  Mat4 local = Mat4::TRS(LocalPosition(), localRotation_, localScale_);
  return parent_ ? parent_->LocalToWorldMatrix() * local : local;
}

Vec3 Transform::Position() const {
  return parent_ ? parent_->LocalToWorldMatrix().MultiplyPoint3x4(LocalPosition()) : LocalPosition();
}

void Transform::SetPosition(Vec3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  Touch();
}

Quat Transform::Rotation() const {
  Quat q = localRotation_;
  for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
  return q;
}

void Transform::SetRotation(Quat q) {
  // Solves parent * local = q for the local rotation, the reverse of the product that Rotation
  // builds.
  SetLocalRotation(parent_ ? Quat::Inverse(parent_->Rotation()) * q : q);
}

void Transform::SetLocalRotation(Quat q) {
  // Rotate multiplies onto the stored value again and again; normalizing on each store stops
  // rounding error from building up.
  localRotation_ = q.Normalized();
  Touch();
}

void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  Touch();
}

// Multiplies scales axis by axis and ignores rotation, so it is only approximate below a rotated
// parent with uneven scale.
Vec3 Transform::LossyScale() const {
  Vec3 s = localScale_;
  for (const Transform* t = parent_; t; t = t->parent_) s = Vec3::Scale(s, t->localScale_);
  return s;
}

Vec3 Transform::TransformPoint(Vec3 p) const { return LocalToWorldMatrix().MultiplyPoint3x4(p); }

Vec3 Transform::InverseTransformPoint(Vec3 p) const {
  return LocalToWorldMatrix().Inverse().MultiplyPoint3x4(p);
}

Vec3 Transform::TransformVector(Vec3 v) const { return LocalToWorldMatrix().MultiplyVector(v); }

Vec3 Transform::InverseTransformVector(Vec3 v) const {
  return LocalToWorldMatrix().Inverse().MultiplyVector(v);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  // Setting the present parent again does nothing, so the sibling order is kept.
  if (parent == parent_ || parent == this) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  // The world pose and active state must be read before the links change; afterwards they would be
  // worked out through the new parent.
  Vec3 wp = Position();
  Quat wr = Rotation();
  Vec3 ws = LossyScale();
  bool wasActive = gameObject()->activeInHierarchy();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetRotation(wr);
    Vec3 ps = parent_ ? parent_->LossyScale() : Vec3::One();
    // A world scale of 6 under a parent scale of 2 is stored as 3. Under a parent scale of 0 no
    // local value can restore it, so 6 itself is stored.
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
    localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    SetPosition(wp);
  }
  Touch();
  // Comes last because it can run enable and disable callbacks, which should find the links and
  // the pose complete.
  gameObject()->world()->Propagate(gameObject(), wasActive);
}

void Transform::MakeRoots(const std::vector<Transform*>& transforms) {
  std::unordered_set<const Transform*> moving;
  std::vector<Transform*> parents;
  for (Transform* t : transforms)
    if (t && t->parent_ && moving.insert(t).second) parents.push_back(t->parent_);
  // Sorting and removing duplicates means each old parent has its child list filtered once,
  // however many of its children leave.
  std::sort(parents.begin(), parents.end());
  parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
  for (Transform* p : parents) std::erase_if(p->children_, [&](Transform* c) { return moving.count(c) > 0; });
  for (Transform* t : transforms) {
    // Erasing from the set succeeds once per transform, so duplicates are skipped here, as are
    // entries that had no parent to begin with.
    if (!t || !moving.erase(t)) continue;
    bool wasActive = t->gameObject()->activeInHierarchy();
    t->parent_ = nullptr;
    t->Touch();
    t->gameObject()->world()->Propagate(t->gameObject(), wasActive);
  }
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// Each round matches one name among the direct children, and the first in sibling order wins. For
// "a/b" it finds a here, then b below a. A miss ends the loop with null, and an empty path also
// gives null because the search never left this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject()->Name() == part) {
        next = c;
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur == this ? nullptr : cur);
}

Transform* Transform::FindDeep(std::string_view name) const {
  for (Transform* c : children_) {
    if (c->gameObject()->Name() == name) return c;
    if (Transform* t = c->FindDeep(name)) return t;
  }
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  // Clamped after the removal, so the index counts places among the other siblings. With three
  // children, 5 becomes 2, which is the end.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
  Touch();
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// A transform counts as its own child here, and a null argument gives false.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

// Each SetParent call takes the child out of this list, which is what ends the loop.
void Transform::DetachChildren() {
  while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

void Transform::LookAt(Vec3 worldPoint, Vec3 worldUp) {
  Vec3 d = worldPoint - Position();
  // Within about 1e-6 units of the target there is no usable direction, so the rotation is left
  // alone.
  if (d.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quat::LookRotation(d, worldUp));
}

void Transform::LookAt(const Transform* target, Vec3 worldUp) {
  if (target) LookAt(target->Position(), worldUp);
}

void Transform::Rotate(Vec3 euler, Space relativeTo) {
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  Quat q = Quat::Euler(euler);
  if (relativeTo == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * Rotation());
}

void Transform::Rotate(Vec3 axis, float degrees, Space relativeTo) {
  if (relativeTo == Space::Self)
    SetLocalRotation(localRotation_ * Quat::AngleAxis(degrees, axis));
  else
    SetRotation(Quat::AngleAxis(degrees, axis) * Rotation());
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat q = Quat::AngleAxis(degrees, axis);
  SetPosition(point + q * (Position() - point));
  SetRotation(q * Rotation());
}

void Transform::Translate(Vec3 delta, Space relativeTo) {
  // Self space applies rotation but not scale, so the distance moved is the length of delta in
  // world units.
  SetPosition(Position() + (relativeTo == Space::Self ? Rotation() * delta : delta));
}

// RectTransform

Vec2 RectTransform::ParentSize() const {
  // The cast gives null both for a missing parent and for a plain transform, so either case uses
  // rootSize.
  if (auto* p = dynamic_cast<const RectTransform*>(parent_)) {
    Rect r = p->GetRect();
    return {r.width, r.height};
  }
  return rootSize;
}

Rect RectTransform::GetRect() const {
  Vec2 ps = ParentSize();
  // Anchors 0 and 1 under a parent 800 wide with a sizeDelta of -20 give 780. Equal anchors cancel
  // the parent's share and leave sizeDelta as the size.
  float w = (anchorMax.x - anchorMin.x) * ps.x + sizeDelta.x;
  float h = (anchorMax.y - anchorMin.y) * ps.y + sizeDelta.y;
  return {-pivot.x * w, -pivot.y * h, w, h};
}

Vec2 RectTransform::AnchorReference() const {
  Vec2 ps = ParentSize();
  Vec2 parentMin{0.0f, 0.0f};
  if (auto* p = dynamic_cast<const RectTransform*>(parent_)) {
    Rect r = p->GetRect();
    parentMin = {r.x, r.y};
  }
  // The pivot picks a point between the two anchors. In a parent 800 wide with a centred pivot,
  // parentMin.x is -400, so anchors at 0.5 give 0 and anchors at 0 give -400.
  Vec2 a{Mathf::LerpUnclamped(anchorMin.x, anchorMax.x, pivot.x),
         Mathf::LerpUnclamped(anchorMin.y, anchorMax.y, pivot.y)};
  return {parentMin.x + a.x * ps.x, parentMin.y + a.y * ps.y};
}

Vec3 RectTransform::LocalPosition() const {
  Vec2 ref = AnchorReference();
  return {ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, localPosition_.z};
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  anchoredPosition_ = p;
  Touch();
}

void RectTransform::SetLocalPosition(Vec3 p) {
  // Subtracts the same reference that LocalPosition adds, so a value set here reads back until the
  // anchors, the pivot or the parent's rectangle change.
  Vec2 ref = AnchorReference();
  anchoredPosition_ = {p.x - ref.x, p.y - ref.y};
  localPosition_.z = p.z;
  Touch();
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
  Rect r = GetRect();
  Mat4 m = LocalToWorldMatrix();
  out[0] = m.MultiplyPoint3x4({r.x, r.y, 0});
  out[1] = m.MultiplyPoint3x4({r.x, r.y + r.height, 0});
  out[2] = m.MultiplyPoint3x4({r.x + r.width, r.y + r.height, 0});
  out[3] = m.MultiplyPoint3x4({r.x + r.width, r.y, 0});
}

}  // namespace kx
