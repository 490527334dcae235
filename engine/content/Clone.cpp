/*
 * Copies a tree of game objects with their components inside one world. The objects and transforms
 * are created first, then the components, and only when all copies exist are the fields filled,
 * with references inside the tree redirected to the copies. Components join their objects last.
 * Each step relies on the one before, so the order must be kept.
 */
#include <algorithm>

#include "engine/content/Library.h"
#include "engine/core/Log.h"

namespace kx::content {

namespace {
struct Pair {
  const Object* from;
  Object* to;
  bool operator<(const Pair& o) const { return from < o.from; }
};

class TreeRemap final : public CloneContext {
 public:
  // Sorts the caller's list in place for the binary search, so no pair may be added while the
  // remap is in use.
  explicit TreeRemap(std::vector<Pair>& pairs) : pairs_(pairs) { std::sort(pairs_.begin(), pairs_.end()); }
  Object* Remap(Object* original) const override {
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), Pair{original, nullptr});
    // An object outside the copied tree has no pair, so the copy goes on referring to the
    // original.
    return it != pairs_.end() && it->from == original ? it->to : original;
  }

 private:
  std::vector<Pair>& pairs_;
};

struct Node {
  GameObject* src;
  int parent;
};

// Lists parents before their children, each with its parent's index: a root with children A and C,
// where A has a child B, is listed as root, A, B, C with parents -1, 0, 1, 0.
void Collect(GameObject* go, int parent, std::vector<Node>& out) {
  int self = static_cast<int>(out.size());
  out.push_back({go, parent});
  for (Transform* c : go->transform()->Children()) Collect(c->gameObject(), self, out);
}

void CopyTransform(const Transform* s, Transform* d) {
  if (auto* sr = dynamic_cast<const RectTransform*>(s)) {
    if (auto* dr = dynamic_cast<RectTransform*>(d)) {
      dr->anchorMin = sr->anchorMin;
      dr->anchorMax = sr->anchorMax;
      dr->pivot = sr->pivot;
      dr->sizeDelta = sr->sizeDelta;
      dr->rootSize = sr->rootSize;
      // Rect transforms are placed by their anchored position, set after the anchors, pivot and
      // size, and not by the local position.
      dr->SetAnchoredPosition(sr->AnchoredPosition());
      d->SetLocalRotation(s->LocalRotation());
      d->SetLocalScale(s->LocalScale());
      return;
    }
  }
  d->SetLocalPosition(s->LocalPosition());
  d->SetLocalRotation(s->LocalRotation());
  d->SetLocalScale(s->LocalScale());
}
}  // namespace

GameObject* CloneTree(World& world, const Registry& registry, GameObject* original, Transform* parent,
                      std::vector<ContentError>* errors) {
  if (!original) return nullptr;
  thread_local std::vector<Node> nodes;
  thread_local std::vector<Pair> pairs;
  struct PendingComponent {
    const kx::Component* src;
    std::unique_ptr<kx::Component> dst;
    const TypeDesc* type;
    GameObject* owner;
  };
  thread_local std::vector<PendingComponent> comps;
  // A clone can start another clone from a component's constructor; keep this call's lists apart.
  std::vector<Node> myNodes;
  std::vector<Pair> myPairs;
  std::vector<PendingComponent> myComps;
  // Takes over the thread's buffers to reuse their memory. A nested call then finds empty ones and
  // cannot disturb these lists.
  myNodes.swap(nodes);
  myPairs.swap(pairs);
  myComps.swap(comps);
  myNodes.clear();
  myPairs.clear();
  myComps.clear();

  Collect(original, -1, myNodes);
  std::vector<GameObject*> copies(myNodes.size());
  for (size_t i = 0; i < myNodes.size(); ++i) {
    GameObject* s = myNodes[i].src;
    GameObject* d = world.CreateGameObject(s->Name(), s->rectTransform() != nullptr);
    copies[i] = d;
    d->SetTag(s->Tag());
    d->SetLayer(s->Layer());
    // The parent's copy already exists, because Collect puts it earlier in the list.
    Transform* p =
        myNodes[i].parent < 0 ? parent : copies[static_cast<size_t>(myNodes[i].parent)]->transform();
    if (p) d->transform()->SetParent(p, false);
    CopyTransform(s->transform(), d->transform());
    // Before components are added, so an inactive child does not wake them.
    if (!s->activeSelf()) d->SetActive(false);
    myPairs.push_back({s, d});
    myPairs.push_back({s->transform(), d->transform()});
    const auto& list = s->Components();
    // Skips entry 0; the transform has already been copied above.
    for (size_t c = 1; c < list.size(); ++c) {
      const kx::Component* sc = list[c].get();
      const TypeDesc* t = registry.Of(sc);
      std::unique_ptr<kx::Component> dc = t ? registry.Create(*t) : nullptr;
      if (!dc) {
        ContentError e;
        e.objectPath = detail::ObjectPath(s);
        e.component = std::string(registry.TypeNameOf(sc));
        e.message = "cannot be copied: its type is not registered";
        if (errors)
          errors->push_back(std::move(e));
        else
          Log::Error(e.ToString());
        continue;
      }
      dc->SetEnabled(sc->enabled());
      // The raw pointer stays valid when the unique_ptr moves, since only ownership changes hands.
      myPairs.push_back({sc, dc.get()});
      myComps.push_back({sc, std::move(dc), t, d});
    }
  }
  {
    // Waits until all pairs are known, because a field can refer to an object later in the tree.
    TreeRemap remap(myPairs);
    for (PendingComponent& pc : myComps)
      detail::CopyFields(registry, *pc.type, static_cast<void*>(pc.dst.get()),
                         static_cast<const void*>(pc.src), remap);
  }
  // Added after the fields are filled, so whatever AddComponent sets off sees the copied values.
  for (PendingComponent& pc : myComps) pc.owner->AddComponent(std::move(pc.dst));

  GameObject* root = copies.front();
  // Hand the buffers back for the next copy.
  myComps.clear();
  myNodes.swap(nodes);
  myPairs.swap(pairs);
  myComps.swap(comps);
  return root;
}

GameObject* CloneWithActiveRegistry(World& w, GameObject* original, Transform* parent) {
  Registry* r = Registry::Active();
  if (!r || !original) return nullptr;
  // The early return comes before the hold, so HoldAwake and ReleaseAwake stay paired around the
  // whole copy.
  w.HoldAwake();
  GameObject* copy = CloneTree(w, *r, original, parent, nullptr);
  w.ReleaseAwake();
  return copy;
}

}  // namespace kx::content
