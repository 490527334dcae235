#pragma once
// The bar over an actor's head (a soldier's or a zombie's): filled to hp / 100, turned upright
// toward the player each frame, gone at death. `Owner` is the actor's behaviour on the same object:
// it has `hp` and the AddHpChanged/RemoveHpChanged and AddDied/RemoveDied listener calls.
#include "engine/core/Handle.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphics.h"
#include "game/core/Base.h"
#include "game/core/CustomExtensions.h"
#include "game/player/PlayerBehaviour.h"

namespace Korvex {

template <class Owner>
class ActorHealthBar : public Nimbra::Core::Base {
 public:
  kx::Handle<kx::GameObject> holder;
  kx::Handle<kx::Image> fillImage;

  void UpdateHP() {
    kx::Image* fill = fillImage.Get();
    Owner* o = owner_.Get();
    if (fill && o) fill->SetFillAmount(o->hp / 100.0f);
  }
  void OnHpChanged() { UpdateHP(); }
  void OnDied() {
    if (kx::GameObject* h = holder.Get()) h->SetActive(false);
  }

  void Start() override {
    if (PlayerBehaviour* p = PlayerBehaviour::GetInstance()) player_ = p->gameObject();
    owner_ = GetComponent<Owner>();
    if (Owner* o = owner_.Get()) {
      hpListener_ = o->AddHpChanged([this] { OnHpChanged(); });
      diedListener_ = o->AddDied([this] { OnDied(); });
    }
    UpdateHP();
  }
  void Update() override {
    kx::GameObject* h = holder.Get();
    kx::GameObject* p = player_.Get();
    if (!h || !p) return;
    h->transform()->LookAt(p->transform()->Position());
    CustomExtensions::AnulateRotationExceptY(h->transform());
  }
  void OnDestroy() override {
    if (Owner* o = owner_.Get()) {
      o->RemoveHpChanged(hpListener_);
      o->RemoveDied(diedListener_);
    }
  }

 private:
  kx::Handle<Owner> owner_;
  kx::Handle<kx::GameObject> player_;
  int hpListener_ = 0, diedListener_ = 0;
};

}  // namespace Korvex
