/*
 * Keeps copies of template objects for reuse: retrieving takes a waiting copy or clones a
 * template, and returning switches the copy off and puts it back in the waiting list. Each pool
 * tracks its copies in an active and an inactive list of handles, so a destroyed copy shows up as
 * an empty handle. The pools sit in two static maps, one keyed by concrete type and filled by
 * CreatePools, the other keyed by template id and filled on demand by ForTemplate.
 */
#include "game/core/Pools.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/scene/World.h"

namespace Nimbra::Pool {

namespace {

// The component on `copy` of the same concrete type as `original`.
PoolableElement* Counterpart(kx::GameObject* copy, const PoolableElement* original) {
  // The type must match exactly, so a component of a derived type is passed over; with several of
  // the same type the first one wins.
  for (auto& c : copy->Components())
    if (const kx::Component* component = c.get(); typeid(*component) == typeid(*original))
      return static_cast<PoolableElement*>(c.get());
  return nullptr;
}

template <class List>
void Forget(List& list, const PoolableElement* element) {
  auto it = std::find_if(list.begin(), list.end(), [&](auto& h) { return h.Get() == element; });
  if (it != list.end()) list.erase(it);
}

}  // namespace

PoolsManager::Pool::Pool(std::string typeName) : typeName_(std::move(typeName)) {
  // Without a current world the pool has no holder, and Instantiate then logs an error and returns
  // null.
  if (kx::World* w = kx::World::Current()) {
    kx::GameObject* holder = w->CreateGameObject("pool." + typeName_);
    w->DontDestroyOnLoad(holder);
    holder_ = holder;
  }
}

void PoolsManager::Pool::AddElementPrefab(PoolableElement* element) {
  if (element) elementPrefabs_.emplace_back(element);
}

PoolableElement* PoolsManager::Pool::Instantiate() {
  std::erase_if(elementPrefabs_, [](auto& h) { return !h; });
  // One template is the only choice: no draw from the shared random source.
  const kx::Handle<PoolableElement>* chosen =
      elementPrefabs_.size() == 1 ? &elementPrefabs_.front() : kx::Random::Global().Pick(elementPrefabs_);
  kx::GameObject* holder = holder_.Get();
  if (!chosen) {
    kx::Log::Error("PoolsManager: pool." + typeName_ + " has no template to copy");
    return nullptr;
  }
  if (!holder) {
    kx::Log::Error("PoolsManager: the holder object pool." + typeName_ + " is gone; no copy is made");
    return nullptr;
  }
  PoolableElement* original = chosen->Get();
  // The copy waits in the pool without having woken: it wakes when it is first handed out, after
  // its retriever has set it up.
  kx::World* w = holder->world();
  if (w) w->HoldAwake();
  kx::GameObject* copy = kx::Instantiate(original->gameObject(), holder->transform(), false);
  if (copy) copy->SetActive(false);
  if (w) w->ReleaseAwake();
  if (!copy) return nullptr;
  copy->SetName(original->gameObject()->Name());
  return Counterpart(copy, original);
}

PoolableElement* PoolsManager::Pool::GetFromInactiveElements() {
  std::erase_if(inactiveElements_, [](auto& h) { return !h; });
  if (inactiveElements_.empty()) return nullptr;
  int i = kx::Random::Global().Range(0, static_cast<int>(inactiveElements_.size()));
  PoolableElement* e = inactiveElements_[static_cast<size_t>(i)].Get();
  inactiveElements_.erase(inactiveElements_.begin() + i);
  return e;
}

PoolableElement* PoolsManager::Pool::GetLastInactiveElement() {
  // Handles of destroyed copies are discarded on the way: with a live copy A followed by a dead
  // handle at the back, the dead one is popped first and A is returned.
  while (!inactiveElements_.empty()) {
    PoolableElement* e = inactiveElements_.back().Get();
    inactiveElements_.pop_back();
    if (e) return e;
  }
  return nullptr;
}

// Undoes a retrieval: subscriptions end first, then OnReturned runs before the element is switched
// off. Both lists are left alone; the callers move the handle. Without a holder the element keeps
// its current parent.
void PoolsManager::Pool::ReturnElementActions(PoolableElement* element) {
  element->Unsubscribe();
  element->OnReturned();
  element->Deactivate();
  if (kx::GameObject* holder = holder_.Get()) element->transform()->SetParent(holder->transform(), false);
}

void PoolsManager::Pool::ReturnElement(PoolableElement* element) {
  if (!element) return;
  ReturnElementActions(element);
  Forget(activeElements_, element);
  inactiveElements_.emplace_back(element);
}

void PoolsManager::Pool::ReturnAllElements() {
  std::vector<kx::Handle<PoolableElement>> active;
  // The list is emptied before any hook runs, so an Unsubscribe or OnReturned that retrieves or
  // returns elements cannot disturb this loop.
  active.swap(activeElements_);
  for (auto& h : active)
    if (PoolableElement* e = h.Get()) {
      ReturnElementActions(e);
      inactiveElements_.push_back(h);
    }
}

void PoolsManager::Pool::DestroyElements() {
  for (auto* list : {&activeElements_, &inactiveElements_}) {
    for (auto& h : *list)
      if (PoolableElement* e = h.Get()) kx::Destroy(e->gameObject());
    list->clear();
  }
}

std::unordered_map<std::type_index, std::unique_ptr<PoolsManager::Pool>>& PoolsManager::Pools() {
  static std::unordered_map<std::type_index, std::unique_ptr<Pool>> pools;
  return pools;
}

PoolsManager::Pool* PoolsManager::Find(std::type_index type) {
  auto it = Pools().find(type);
  return it == Pools().end() ? nullptr : it->second.get();
}

void PoolsManager::CreatePools(const std::vector<PoolableElement*>& templates) {
  auto& pools = Pools();
  pools.clear();
  for (PoolableElement* t : templates) {
    if (!t) continue;
    // typeid of the dereferenced pointer gives the concrete type, so two templates of one type and
    // one of another make two pools, the first choosing between two templates.
    auto& pool = pools[std::type_index(typeid(*t))];
    if (!pool) pool = std::make_unique<Pool>(std::string(t->TypeName()));
    pool->AddElementPrefab(t);
  }
}

std::unordered_map<uint64_t, PoolsManager::TemplatePool>& PoolsManager::TemplatePools() {
  static std::unordered_map<uint64_t, TemplatePool> pools;
  return pools;
}

PoolsManager::Pool& PoolsManager::ForTemplate(PoolableElement* prefab) {
  auto& pools = TemplatePools();
  TemplatePool& entry = pools[prefab->InstanceId()];
  // An entry just created by the lookup above is empty and falls through to the set-up below.
  if (entry.pool && entry.prefab && entry.pool->Holder()) return *entry.pool;
  if (entry.pool) entry.pool->DestroyElements();
  entry.prefab = prefab;
  entry.pool = std::make_unique<Pool>(prefab->gameObject()->Name());
  entry.pool->AddElementPrefab(prefab);
  return *entry.pool;
}

void PoolsManager::ReturnToTemplatePool(uint64_t templateId, PoolableElement* element) {
  if (!element) return;
  auto& pools = TemplatePools();
  auto it = pools.find(templateId);
  // The template itself is not checked: a copy can still be returned after its template is gone.
  if (it == pools.end() || !it->second.pool || !it->second.pool->Holder()) {
    kx::Destroy(element->gameObject());
    return;
  }
  it->second.pool->ReturnElement(element);
}

void PoolsManager::ReturnElement(PoolableElement* element) {
  if (!element) return;
  // The lookup uses the element's concrete type with no fallback to a base type; without a pool
  // the element is left as it was.
  Pool* p = Find(typeid(*element));
  if (!p) {
    kx::Log::Error("PoolsManager: no pool for " + std::string(element->TypeName()));
    return;
  }
  p->ReturnElement(element);
}

}  // namespace Nimbra::Pool
