#pragma once
// The transform hierarchy. World values are derived from the local ones on demand.
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace kx {

enum class Space { World, Self };

class Transform : public Component {
 public:
  std::string_view TypeName() const override { return "Transform"; }
  bool IsBehaviour() const override { return false; }

  Vec3 Position() const;
  void SetPosition(Vec3 p);
  virtual Vec3 LocalPosition() const { return localPosition_; }
  virtual void SetLocalPosition(Vec3 p);
  Quat Rotation() const;
  void SetRotation(Quat q);
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q);
  Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
  Vec3 LocalEulerAngles() const { return LocalRotation().EulerAngles(); }
  void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);
  Vec3 LossyScale() const;

  Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
  Vec3 Right() const { return Rotation() * Vec3::Right(); }
  Vec3 Up() const { return Rotation() * Vec3::Up(); }
  void SetForward(Vec3 f) { SetRotation(Quat::LookRotation(f)); }

  Transform* Parent() const { return parent_; }
  // Keeps the world pose when worldPositionStays, else keeps the local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  // SetParent(nullptr, false) on each in order, in time linear in their number (one by one, each
  // removal from a long list of siblings would cost the length of the list).
  static void MakeRoots(const std::vector<Transform*>& transforms);
  Transform* Root();
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
  const std::vector<Transform*>& Children() const { return children_; }
  // A direct child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  // Searches the whole subtree, depth first.
  Transform* FindDeep(std::string_view name) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  bool IsChildOf(const Transform* other) const;
  void DetachChildren();

  void LookAt(Vec3 worldPoint, Vec3 worldUp = Vec3::Up());
  void LookAt(const Transform* target, Vec3 worldUp = Vec3::Up());
  void Rotate(Vec3 eulerDegrees, Space relativeTo = Space::Self);
  void Rotate(Vec3 axis, float degrees, Space relativeTo = Space::Self);
  void RotateAround(Vec3 point, Vec3 axis, float degrees);
  void Translate(Vec3 delta, Space relativeTo = Space::Self);

  Vec3 TransformPoint(Vec3 p) const;
  Vec3 InverseTransformPoint(Vec3 p) const;
  Vec3 TransformDirection(Vec3 d) const { return Rotation() * d; }
  Vec3 InverseTransformDirection(Vec3 d) const { return Quat::Inverse(Rotation()) * d; }
  Vec3 TransformVector(Vec3 v) const;
  Vec3 InverseTransformVector(Vec3 v) const;
  Mat4 LocalToWorldMatrix() const;
  Mat4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }

  // Counts every change to this transform or above it; lets caches know when to refresh.
  uint32_t Version() const;

 protected:
  friend class GameObject;
  friend class World;
  void Touch();

  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::One();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint32_t version_ = 0;
};

// A user-interface rectangle. Its position is the anchored position: the offset of its pivot from
// the reference point its anchors pick on the parent rectangle.
class RectTransform : public Transform {
 public:
  std::string_view TypeName() const override { return "RectTransform"; }

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100.0f, 100.0f};

  Vec2 AnchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vec2 p);
  // Derived from the anchored position, the anchors and the parent's rectangle.
  Vec3 LocalPosition() const override;
  void SetLocalPosition(Vec3 p) override;
  // The anchored position's reference point in the parent's space.
  Vec2 AnchorReference() const;

  // The rectangle in this object's own space (origin at the pivot), from the parent's size.
  Rect GetRect() const;
  // The parent rectangle's size, or the canvas size for a root.
  Vec2 ParentSize() const;
  // Rectangle corners in world (canvas) space: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vec3 out[4]) const;
  // The size used for roots (set by the canvas).
  Vec2 rootSize{1280.0f, 720.0f};

 private:
  Vec2 anchoredPosition_;
};

}  // namespace kx
