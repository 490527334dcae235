#pragma once
// Switches the scene between sky-and-lighting set-ups (day, dusk, night...), each with its own lights,
// camera, sky and sun angle.
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

class LightingSwitcher : public kx::Component {
 public:
  struct SkyboxLightingPair {
    kx::MaterialPtr skyBoxMaterial;
    kx::Handle<kx::GameObject> lightingGameObject;
    kx::Handle<kx::GameObject> camera;
    kx::Vec3 sunEulerAngles;
  };

  std::string_view TypeName() const override { return "LightingSwitcher"; }

  int startingIndex = 0;
  kx::Handle<kx::Transform> sunTransform;
  std::vector<SkyboxLightingPair> treatments;
  int currentIndex = 0;

  void Start() override;
  void CycleTreatments();

 private:
  void Activate(const SkyboxLightingPair& p);
  void Deactivate(const SkyboxLightingPair& p);
  bool Usable();
};
