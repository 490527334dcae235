#pragma once
// Reusable copies of template objects, one pool per element type. Copies live under a holder
// object named "pool.<type>" that survives scene changes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Handle.h"
#include "game/core/Base.h"

namespace kx {
class GameObject;
}

namespace Nimbra::Pool {

class PoolableElement : public Core::Base {
 public:
  std::string_view TypeName() const override { return "PoolableElement"; }

  virtual void Subscribe() {}
  virtual void Unsubscribe() {}
  virtual void OnRetrieved() {}
  virtual void OnReturned() {}
};

class PoolsManager {
 public:
  class Pool {
   public:
    explicit Pool(std::string typeName);

    void AddElementPrefab(PoolableElement* element);
    void ReturnElement(PoolableElement* element);
    void ReturnAllElements();
    void DestroyElements();
    // A copy of a template chosen at random: persistent, under the holder, inactive.
    PoolableElement* Instantiate();
    // A waiting copy chosen at random, taken out of the waiting list; none when there is none.
    PoolableElement* GetFromInactiveElements();
    // The copy returned last, taken out of the waiting list; none when there is none. For pools of
    // one template, whose copies are all alike: no random draw.
    PoolableElement* GetLastInactiveElement();
    void ReturnElementActions(PoolableElement* element);

    // A waiting copy, else a new one; `preCreate` runs on it before it is activated.
    template <class T>
    T* RetrieveElement(const std::function<void(T*)>& preCreate = {}) {
      PoolableElement* e = inactiveElements_.empty() ? Instantiate() : GetFromInactiveElements();
      auto* t = dynamic_cast<T*>(e);
      if (!t) return nullptr;
      return RetrieveElementActions<T>(t, preCreate);
    }
    // A waiting copy (the one returned last), else a new one; `preCreate` runs on it before it
    // is activated.
    template <class T, class Fn>
    T* RetrieveLastElement(Fn&& preCreate) {
      PoolableElement* e = inactiveElements_.empty() ? Instantiate() : GetLastInactiveElement();
      auto* t = dynamic_cast<T*>(e);
      if (!t) return nullptr;
      preCreate(t);
      activeElements_.emplace_back(t);
      t->Activate();
      t->OnRetrieved();
      t->Subscribe();
      return t;
    }
    template <class T>
    std::vector<T*> GetActiveElements() const {
      std::vector<T*> out;
      for (auto& h : activeElements_)
        if (auto* t = dynamic_cast<T*>(h.Get())) out.push_back(t);
      return out;
    }
    template <class T>
    T* RetrieveElementActions(T* element, const std::function<void(T*)>& preCreate) {
      if (preCreate) preCreate(element);
      activeElements_.emplace_back(element);
      element->Activate();
      element->OnRetrieved();
      element->Subscribe();
      return element;
    }

    kx::GameObject* Holder() const { return holder_.Get(); }
    size_t PrefabCount() const { return elementPrefabs_.size(); }
    size_t ActiveCount() const { return activeElements_.size(); }
    size_t InactiveCount() const { return inactiveElements_.size(); }

   private:
    std::string typeName_;
    std::vector<kx::Handle<PoolableElement>> elementPrefabs_;
    std::vector<kx::Handle<PoolableElement>> activeElements_;
    std::vector<kx::Handle<PoolableElement>> inactiveElements_;
    kx::Handle<kx::GameObject> holder_;
  };

  PoolsManager() = delete;

  // Start-up: one pool per concrete type of the given templates, in order. The game ships none.
  static void CreatePools(const std::vector<PoolableElement*>& templates = {});
  static void ReturnElement(PoolableElement* element);

  template <class T>
  static T* RetrieveElement(const std::function<void(T*)>& preCreate = {}) {
    Pool* p = Find(typeid(T));
    return p ? p->RetrieveElement<T>(preCreate) : nullptr;
  }
  template <class T>
  static void ReturnElements() {
    if (Pool* p = Find(typeid(T))) p->ReturnAllElements();
  }
  template <class T>
  static std::vector<T*> GetActiveElements() {
    Pool* p = Find(typeid(T));
    return p ? p->GetActiveElements<T>() : std::vector<T*>{};
  }
  template <class T>
  static void DestroyElements() {
    if (Pool* p = Find(typeid(T))) p->DestroyElements();
  }

  static Pool* Find(std::type_index type);

  // The pool of copies of one template, made on first use (its holder is "pool." followed by the
  // template's name). A pool whose template or holder is gone is replaced.
  static Pool& ForTemplate(PoolableElement* prefab);
  // Back into the pool of the template it was copied from; destroyed when that pool is gone.
  static void ReturnToTemplatePool(uint64_t templateId, PoolableElement* element);
  static size_t PoolCount() { return Pools().size(); }
  // Forgets every pool (their objects are left to the world), for tests.
  static void ResetForTests() {
    Pools().clear();
    TemplatePools().clear();
  }

 private:
  static std::unordered_map<std::type_index, std::unique_ptr<Pool>>& Pools();
  struct TemplatePool {
    kx::Handle<PoolableElement> prefab;
    std::unique_ptr<Pool> pool;
  };
  static std::unordered_map<uint64_t, TemplatePool>& TemplatePools();
};

}  // namespace Nimbra::Pool
