#pragma once
// On the player: a footstep sound at each foot contact of the walk and run clips, chosen by the
// surface under the foot: the texture of the mesh below, or the strongest painted layer of the
// terrain there.
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/content/Registry.h"
#include "engine/core/Handle.h"
#include "engine/core/Texture.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace kx {
class AudioSource;
class MeshRenderer;
class Terrain;
}  // namespace kx

namespace Korvex {

// One kind of surface: the textures that look like it and the steps it makes.
struct TextureType {
  std::string name;  // a label
  std::vector<kx::TexturePtr> textures;
  std::vector<kx::AudioClipPtr> footstepSounds;
};

// The level's surface kinds, shared by every walker.
struct FootsetpData {
  std::vector<TextureType> textureTypes;
};

class FootstepSounds : public kx::Component {
 public:
  static constexpr float kMinInterval = 0.15f;  // seconds between two steps

  std::string_view TypeName() const override { return "FootstepSounds"; }

  kx::LayerMask footstepLayers{1u};
  kx::Handle<kx::AudioSource> audioSource;
  std::shared_ptr<FootsetpData> footsetpData;
  bool canPlaySound = true;

  // Animation event at each foot contact.
  void PlayFootstepSound();

  void PlayMeshSound(const kx::MeshRenderer& meshRenderer);
  void PlayTerrainSound(const kx::Terrain& terrain, kx::Vec3 hitPoint);
  static void PlaySound(kx::AudioSource& audioS, const kx::AudioClipPtr& clip, bool randomizePitch,
                        float randomPitchMin, float randomPitchMax);
  // The layer weights of the terrain's alphamap cell under a world point; cells past an edge read
  // the edge cell.
  static std::vector<float> GetTextureMix(const kx::Terrain& terrain, kx::Vec3 worldPos);
  // The strongest layer there: the first on ties, 0 when every weight is 0.
  static int GetTerrainTexture(const kx::Terrain& terrain, kx::Vec3 worldPos);
  // Two loads of one named texture are the same texture.
  static bool SameTexture(const kx::TexturePtr& a, const kx::TexturePtr& b);

 private:
  // The first kind listing the texture, or none; a kind without sounds ends the search.
  const TextureType* FindKind(const kx::TexturePtr& texture) const;
  kx::Routine ElapseTime();
};

}  // namespace Korvex
