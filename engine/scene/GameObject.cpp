/*
 * Builds scene objects, attaches their components, switches them on and off and sends them
 * operations by name; it also keeps the table of layer names. An object owns its components, its
 * transform being the first, and tells the World of each attachment and active change. The layer
 * table is shared by the whole program, and its 32 indices double as mask bits.
 */
#include "engine/scene/GameObject.h"

#include <array>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Operations.h"
#include "engine/scene/World.h"

namespace kx {

GameObject::GameObject(World* world, std::string_view name, bool rect) : world_(world), name_(name) {
  std::unique_ptr<Transform> t = rect ? std::make_unique<RectTransform>() : std::make_unique<Transform>();
  // A plain pointer into components_, which owns the transform. The owner and awoken flag are set
  // by hand because the transform does not pass through Attach.
  transform_ = t.get();
  transform_->gameObject_ = this;
  transform_->awoken_ = true;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

RectTransform* GameObject::rectTransform() const { return dynamic_cast<RectTransform*>(transform_); }

// Only the root's flag counts; one set on a child has no effect.
bool GameObject::IsPersistent() const {
  return const_cast<Transform*>(transform_)->Root()->gameObject()->persistent_;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || destroyed_) return;
  bool was = activeInHierarchy_;
  activeSelf_ = active;
  world_->Propagate(this, was);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  // Comes last, so code run from here already finds the owner set and the component in the list.
  world_->Register(raw);
}

void GameObject::SendMessage(std::string_view operation, float argument) {
  OperationArg arg = OperationArg::Float(argument);
  bool received = false;
  // Goes by index because an operation may add components and reallocate the vector; those added
  // are reached too.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    if (InvokeOperation(c, operation, arg)) received = true;
  }
  if (!received) Log::Error("SendMessage " + std::string(operation) + " has no receiver!");
}

namespace Layers {
namespace {
// Filled on first use. Unnamed slots such as 3, 6 and 7 stay empty.
std::array<std::string, 32>& Names() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[Default] = "Default";
    n[TransparentFX] = "TransparentFX";
    n[IgnoreRaycast] = "Ignore Raycast";
    n[Water] = "Water";
    n[UI] = "UI";
    n[Player] = "Player";
    n[EnemyDamagable] = "EnemyDamagable";
    n[Vehicle] = "Vehicle";
    return n;
  }();
  return names;
}
}  // namespace

// Empty slots are skipped, so an empty name gives -1 instead of 3.
int NameToLayer(std::string_view name) {
  auto& n = Names();
  for (int i = 0; i < 32; ++i)
    if (!n[static_cast<size_t>(i)].empty() && n[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string_view LayerToName(int layer) {
  if (layer < 0 || layer > 31) return {};
  return Names()[static_cast<size_t>(layer)];
}

int AddLayer(std::string_view name) {
  // Adding a known name again returns its existing index, even one below 8.
  if (int existing = NameToLayer(name); existing >= 0) return existing;
  auto& n = Names();
  for (int i = 8; i < 32; ++i)
    if (n[static_cast<size_t>(i)].empty()) {
      n[static_cast<size_t>(i)] = std::string(name);
      return i;
    }
  return -1;
}

// "Water" (4) and "UI" (5) give 16 | 32 = 48.
uint32_t GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (auto nm : names)
    if (int l = NameToLayer(nm); l >= 0) mask |= 1u << l;
  return mask;
}
}  // namespace Layers

}  // namespace kx
