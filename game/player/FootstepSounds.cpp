/*
 * Plays a step sound suited to the ground. PlayFootstepSound casts a ray down, takes the texture
 * of the mesh it finds or else the strongest terrain layer at the hit, looks up the matching
 * surface kind in the shared data and plays one of its clips at a slightly random pitch.
 * canPlaySound is the gate between steps: ElapseTime closes it and reopens it after kMinInterval.
 */
#include "game/player/FootstepSounds.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Korvex {

namespace {
constexpr float kRayLift = 1.0f;
// The ray starts 1.0 above the object's position, so for an upright object it reaches 0.3 below
// that position.
constexpr float kRayLength = 1.3f;
}  // namespace

bool FootstepSounds::SameTexture(const kx::TexturePtr& a, const kx::TexturePtr& b) {
  if (!a || !b) return false;
  // The empty check keeps two different unnamed textures from matching.
  return a == b || (!a->Name().empty() && a->Name() == b->Name());
}

void FootstepSounds::PlayFootstepSound() {
  if (!canPlaySound) return;
  // The wait begins before the ground is known, so a contact that finds no surface uses up the
  // interval too.
  StartCoroutine(ElapseTime());
  kx::Transform* t = transform();
  auto hit = kx::Physics::Raycast(t->Position() + t->Up() * kRayLift, kx::Vec3::Down(), kRayLength,
                                  footstepLayers.value);
  if (!hit || !hit->collider) return;
  kx::GameObject* ground = hit->collider->gameObject();
  // Our level pieces keep the collider on the piece and its drawn box on a child.
  const kx::MeshRenderer* mesh = ground->GetComponent<kx::MeshRenderer>();
  if (!mesh) mesh = ground->GetComponentInChildren<kx::MeshRenderer>();
  // A mesh takes precedence; the terrain is tried only when no renderer is found.
  if (mesh) {
    PlayMeshSound(*mesh);
  } else if (const kx::Terrain* terrain = ground->GetComponent<kx::Terrain>()) {
    PlayTerrainSound(*terrain, hit->point);
  }
}

kx::Routine FootstepSounds::ElapseTime() {
  canPlaySound = false;
  float remaining = kMinInterval;
  // Counts whole frames, so the gate reopens on the first frame past the interval: at 0.06 s per
  // frame, 0.15 falls to 0.09, 0.03 and -0.03, three frames.
  while (remaining >= 0.0f) {
    co_await kx::NextFrame{};
    remaining -= kx::Time::DeltaTime();
  }
  canPlaySound = true;
}

const TextureType* FootstepSounds::FindKind(const kx::TexturePtr& texture) const {
  if (!footsetpData) return nullptr;
  for (const TextureType& kind : footsetpData->textureTypes) {
    for (const kx::TexturePtr& t : kind.textures) {
      if (!SameTexture(t, texture)) continue;
      // The result points into footsetpData and is valid only while that list stays unchanged.
      return kind.footstepSounds.empty() ? nullptr : &kind;
    }
  }
  return nullptr;
}

void FootstepSounds::PlayMeshSound(const kx::MeshRenderer& meshRenderer) {
  kx::AudioSource* source = audioSource.Get();
  if (!source || !meshRenderer.material) return;
  const TextureType* kind = FindKind(meshRenderer.material->mainTexture);
  if (!kind) return;
  // The pick needs a non-empty list, which FindKind guarantees for any kind it returns.
  PlaySound(*source, *kx::Random::Global().Pick(kind->footstepSounds), true, 0.9f, 1.0f);
}

void FootstepSounds::PlayTerrainSound(const kx::Terrain& terrain, kx::Vec3 hitPoint) {
  kx::AudioSource* source = audioSource.Get();
  if (!source) return;
  int index = GetTerrainTexture(terrain, hitPoint);
  // GetTerrainTexture answers 0 even without any weights, so a terrain without layers is caught
  // here.
  if (index < 0 || index >= static_cast<int>(terrain.layers.size())) return;
  const TextureType* kind = FindKind(terrain.layers[static_cast<size_t>(index)]);
  if (!kind) return;
  PlaySound(*source, *kx::Random::Global().Pick(kind->footstepSounds), true, 0.9f, 1.1f);
}

void FootstepSounds::PlaySound(kx::AudioSource& audioS, const kx::AudioClipPtr& clip, bool randomizePitch,
                               float randomPitchMin, float randomPitchMax) {
  audioS.clip = clip;
  if (randomizePitch) audioS.pitch = kx::Random::Global().Range(randomPitchMin, randomPitchMax);
  audioS.Play();
}

std::vector<float> FootstepSounds::GetTextureMix(const kx::Terrain& terrain, kx::Vec3 worldPos) {
  kx::Vec3 origin = terrain.Position();
  kx::Vec3 size = terrain.Size();
  int w = terrain.AlphamapWidth(), h = terrain.AlphamapHeight();
  // Scales the offset from the terrain's corner to a cell: 25 units into a width of 100 with 512
  // cells gives cell 128. A zero size falls back to cell 0 instead of dividing.
  int x = size.x > 0.0f ? static_cast<int>((worldPos.x - origin.x) / size.x * static_cast<float>(w)) : 0;
  int z = size.z > 0.0f ? static_cast<int>((worldPos.z - origin.z) / size.z * static_cast<float>(h)) : 0;
  // The far edge itself maps one cell past the last: it belongs to the last cell.
  x = std::clamp(x, 0, std::max(w - 1, 0));
  // The inner max keeps the upper bound from dropping below 0 on an empty map, which std::clamp
  // does not allow.
  z = std::clamp(z, 0, std::max(h - 1, 0));
  return terrain.GetAlphamaps(x, z, 1, 1);
}

int FootstepSounds::GetTerrainTexture(const kx::Terrain& terrain, kx::Vec3 worldPos) {
  std::vector<float> mix = GetTextureMix(terrain, worldPos);
  int best = 0;
  float most = 0.0f;
  for (size_t i = 0; i < mix.size(); ++i) {
    if (mix[i] > most) {
      most = mix[i];
      best = static_cast<int>(i);
    }
  }
  return best;
}

}  // namespace Korvex
