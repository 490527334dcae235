/*
 * Places a marker on the radar disc for each registered object, every frame. The radar publishes
 * itself in Awake; a RadarableObject looks it up in Start, creates its marker under the disc and
 * registers. Update then turns each object's offset from the player into a disc position and hands
 * it back to the object, which moves its own marker. Handles on both sides let either one go
 * first.
 */
#include "game/ui/hud/Radar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphics.h"
#include "game/core/Events.h"
#include "game/player/PlayerBehaviour.h"

namespace Korvex::UI {

using Nimbra::Bind;
using Nimbra::Events;
using Nimbra::UI::CanvasElement;

namespace {
float HalfHeightOf(const kx::GameObject* go) {
  auto* rt = go ? dynamic_cast<kx::RectTransform*>(go->transform()) : nullptr;
  return rt ? rt->GetRect().height * 0.5f : 0.0f;
}
}  // namespace

// The disc is measured once here, so a later resize does not change the scale.
void Radar::Awake() {
  instance_ = this;
  if (kx::Image* img = radarImg.Get()) _radarImageHalfHeight = HalfHeightOf(img->gameObject());
}

void Radar::Start() {
  if (PlayerBehaviour* p = PlayerBehaviour::GetInstance()) player = p->gameObject();
}

void Radar::OnDestroy() {
  // Another radar may have taken the slot in its own Awake; it is left in place.
  if (instance_.Get() == this) instance_ = nullptr;
  CanvasElement::OnDestroy();
}

void Radar::Subscribe() {
  CanvasElement::Subscribe();
  Events::SceneLoaded += Bind(this, &CanvasElement::Show);
  Events::GamePaused += Bind(this, &CanvasElement::Hide);
  Events::GameResumed += Bind(this, &CanvasElement::Show);
  Events::PlayerDied += Bind(this, &CanvasElement::Hide);
}

void Radar::Unsubscribe() {
  CanvasElement::Unsubscribe();
  Events::SceneLoaded -= Bind(this, &CanvasElement::Show);
  Events::GamePaused -= Bind(this, &CanvasElement::Hide);
  Events::GameResumed -= Bind(this, &CanvasElement::Show);
  Events::PlayerDied -= Bind(this, &CanvasElement::Hide);
}

void Radar::AddRadarableObject(RadarableObject* obj) { _radarableObjects.emplace_back(obj); }

void Radar::RemoveRadarableObject(RadarableObject* obj) {
  auto it = std::find_if(_radarableObjects.begin(), _radarableObjects.end(),
                         [obj](const kx::Handle<RadarableObject>& h) { return h.Get() == obj; });
  if (it != _radarableObjects.end()) _radarableObjects.erase(it);
}

void Radar::Update() { UpdateRadarableObjectsPositions(); }

// With t as bearing minus yaw, the result is x = r sin t, y = r cos t. For an offset of (30, 0,
// 0), radius 50 and span 100, r is 60: at yaw 0 the marker sits at (60, 0), to the right, and at
// yaw 90 at (0, 60), straight up. Beyond the radius r stays at span. Height difference counts
// towards the distance.
kx::Vec3 Radar::MarkerPosition(kx::Vec3 d, float playerYaw, float radius, float span) {
  float dist = d.Magnitude();
  float r = dist <= radius ? dist * span / radius : span;
  float bearing = std::atan2(d.x, d.z) * 57.29578f;
  float a = (bearing - 270.0f - playerYaw) * 0.017453292f;
  return {-r * std::cos(a), r * std::sin(a), d.z};
}

void Radar::UpdateRadarableObjectsPositions() {
  kx::GameObject* p = player.Get();
  if (!p) return;
  kx::Vec3 playerPos = p->transform()->Position();
  float yaw = p->transform()->EulerAngles().y;
  for (const auto& h : _radarableObjects) {
    RadarableObject* obj = h.Get();
    // The handle of an object that is gone stays in the list and is passed over.
    if (!obj) continue;
    kx::Vec3 d = obj->transform()->Position() - playerPos;
    // Taking off the marker's half height keeps it inside the rim: 100 for the disc and 8 for the
    // marker leave 92.
    float span = _radarImageHalfHeight - obj->ImageHalfHeight();
    obj->SetRectLocalPosition(MarkerPosition(d, yaw, radarRadius, span));
  }
}

// RadarableObject

void RadarableObject::OnValidate() {
  kx::GameObject* prefab = RadarableImagePrefab.Get();
  if (prefab && !prefab->GetComponent<kx::Image>()) {
    RadarableImagePrefab = nullptr;
    kx::Log::Error("RadarableObject: RadarableImagePrefab has to have Image Component.");
  }
}

void RadarableObject::InitializeRadarableObject() {
  Radar* radar = Radar::GetInstance();
  if (!radar) {
    // Without a radar there is nothing to place the marker on, and nothing to register with.
    kx::Log::Error("No radar on the scene.");
    return;
  }
  _radar = radar;
  kx::GameObject* prefab = RadarableImagePrefab.Get();
  kx::Image* disc = radar->GetRadarImage();
  // Without a prefab or disc the object is still registered, but has no marker to move.
  if (prefab && disc) {
    kx::GameObject* marker = kx::Instantiate(prefab, disc->transform(), false);
    marker->transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
    _radarableImgObject = marker;
    if (kx::Image* img = marker->GetComponent<kx::Image>())
      _createdRectTransform = dynamic_cast<kx::RectTransform*>(img->transform());
    imageHalfHeight_ = HalfHeightOf(prefab);
  }
  radar->AddRadarableObject(this);
}

// Clearing the handles makes a second call harmless, and OnDestroy skips an object already taken
// off the radar.
void RadarableObject::DestroyRadarableObject() {
  if (kx::GameObject* marker = _radarableImgObject.Get()) kx::Destroy(marker);
  _radarableImgObject = nullptr;
  _createdRectTransform = nullptr;
  if (Radar* radar = _radar.Get()) radar->RemoveRadarableObject(this);
  _radar = nullptr;
}

void RadarableObject::SetRectLocalPosition(kx::Vec3 position) {
  if (kx::RectTransform* rt = _createdRectTransform.Get()) rt->SetLocalPosition(position);
}

void RadarableObject::OnDestroy() {
  // A tracked object that goes without being killed takes its marker with it.
  if (_radar.Get()) DestroyRadarableObject();
  Base::OnDestroy();
}

}  // namespace Korvex::UI
