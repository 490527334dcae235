/*
 * Drives the grenade's fuse display and passes its blast on. Update and LateUpdate read the
 * countdown kept by the base class and work with either display part missing; AbstractImpact
 * offers each collider's object to the installed GrenadeReceivers.
 */
#include "game/grenades/PlayerGrenade.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Graphics.h"
#include "game/grenades/GrenadeReceivers.h"

namespace Korvex {

// 4.2 seconds round up to "05s". A slightly negative rest such as -0.01 rounds to negative zero,
// which equals 0.0 and is replaced by it.
void PlayerGrenade::FormatFuse(float secondsLeft, std::string& out) {
  double whole = std::ceil(static_cast<double>(secondsLeft));
  char text[32];
  std::snprintf(text, sizeof text, "%02.0fs", whole == 0.0 ? 0.0 : whole);  // no "-0"
  out.assign(text);
}

void PlayerGrenade::Update() {
  if (kx::Text* text = infoText.Get()) {
    FormatFuse(currentDelay, label_);
    // The text is set only when the label changes, about once a second rather than each frame.
    if (text->text != label_) text->SetText(label_);
  }
  if (kx::Image* fill = fillImage.Get()) fill->SetFillAmount(delay != 0.0f ? currentDelay / delay : 0.0f);
}

// The display is a small world-space canvas; it turns to the camera so it can be read in flight.
void PlayerGrenade::LateUpdate() {
  kx::Component* shown = infoText ? static_cast<kx::Component*>(infoText.Get()) : fillImage.Get();
  kx::Canvas* canvas = shown ? shown->gameObject()->GetComponentInParent<kx::Canvas>() : nullptr;
  kx::Camera* cam = kx::Camera::Main();
  if (!canvas || !cam || canvas->renderMode != kx::Canvas::RenderMode::WorldSpace) return;
  canvas->transform()->SetRotation(cam->transform()->Rotation());
}

void PlayerGrenade::AbstractImpact(std::span<kx::Collider* const> colliders) {
  // A soldier or a vehicle reached by several of its colliders takes the blast once.
  struck_.clear();
  // The order is a priority: the first receiver found on an object ends the search, even if it was
  // already struck, so later kinds on that object are not asked.
  const GrenadeReceivers::Receiver* order[] = {&GrenadeReceivers::enemy, &GrenadeReceivers::vehicle,
                                               &GrenadeReceivers::player, &GrenadeReceivers::zombie};
  for (kx::Collider* c : colliders) {
    kx::GameObject* object = c ? c->gameObject() : nullptr;
    if (!object) continue;
    for (const GrenadeReceivers::Receiver* r : order) {
      if (!*r) continue;
      kx::Component* receiver = r->find(object);
      if (!receiver) continue;
      if (std::find(struck_.begin(), struck_.end(), receiver) == struck_.end()) {
        struck_.push_back(receiver);
        r->hit(receiver, *this);
      }
      break;
    }
  }
}

}  // namespace Korvex
