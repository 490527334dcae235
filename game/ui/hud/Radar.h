#pragma once
// The heading-up radar: the player at the centre, the player's facing up, and a marker for every
// tracked object, scaled so that the disc's edge is radarRadius away; farther ones sit on the rim.
#include <vector>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "game/core/ui/CanvasElement.h"

namespace kx {
class GameObject;
class Image;
class RectTransform;
}  // namespace kx

namespace Korvex::UI {

class RadarableObject;

class Radar : public Nimbra::UI::CanvasElement {
 public:
  std::string_view TypeName() const override { return "Radar"; }

  kx::Handle<kx::Image> radarImg;
  float radarRadius = 50.0f;

  static Radar* GetInstance() { return instance_.Get(); }
  kx::Image* GetRadarImage() const { return radarImg.Get(); }
  void AddRadarableObject(RadarableObject* obj);
  void RemoveRadarableObject(RadarableObject* obj);
  const std::vector<kx::Handle<RadarableObject>>& RadarableObjects() const { return _radarableObjects; }
  void UpdateRadarableObjectsPositions();

  // The marker's local position for an object `offset` away from a player of yaw `playerYaw`.
  static kx::Vec3 MarkerPosition(kx::Vec3 offset, float playerYaw, float radarRadius, float span);

  void Subscribe() override;
  void Unsubscribe() override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::vector<kx::Handle<RadarableObject>> _radarableObjects;
  kx::Handle<kx::GameObject> player;
  float _radarImageHalfHeight = 0.0f;
  static inline kx::Handle<Radar> instance_;
};

// Anything that shows on the radar while it lives.
class RadarableObject : public Nimbra::Core::Base {
 public:
  std::string_view TypeName() const override { return "RadarableObject"; }

  kx::Handle<kx::GameObject> RadarableImagePrefab;

  float ImageHalfHeight() const { return imageHalfHeight_; }
  kx::GameObject* Marker() const { return _radarableImgObject.Get(); }
  bool IsTracked() const { return _radar.Get() != nullptr; }

  void InitializeRadarableObject();
  void DestroyRadarableObject();
  void SetRectLocalPosition(kx::Vec3 position);

  void Start() override { InitializeRadarableObject(); }
  void OnDestroy() override;
  void OnValidate() override;

 private:
  kx::Handle<Radar> _radar;
  kx::Handle<kx::GameObject> _radarableImgObject;
  kx::Handle<kx::RectTransform> _createdRectTransform;
  float imageHalfHeight_ = 0.0f;
};

}  // namespace Korvex::UI
