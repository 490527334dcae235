/*
 * Builds a small off-screen stage for each gun template, takes one snapshot of it and stores the
 * result as the icon for the gun's tag. Awake drives the work and MakeIcon does it for one gun:
 * copy the gun, gather its visible meshes, fit a camera to their bounds, light them, draw, and
 * tear the stage down. Without a world there is no icon, and without a window a flat plate is made
 * instead.
 */
#include "game/ui/hud/WeaponIconSnapshots.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace Korvex::UI {

namespace {
constexpr float kFieldOfView = 20.0f;
constexpr float kMargin = 1.15f;  // room round the gun

// On in the gun's own tree: the holder above it is off on purpose.
bool OnUnder(const kx::GameObject* go, const kx::GameObject* root) {
  // Climbs from the part to the root and fails at the first object that is off, the root included.
  // Stopping there keeps the switched-off holder out of the answer.
  for (const kx::Transform* t = go->transform(); t; t = t->Parent()) {
    if (!t->gameObject()->activeSelf()) return false;
    if (t->gameObject() == root) return true;
  }
  return false;
}
}  // namespace

void WeaponIconSnapshots::OnValidate() { iconWidth = std::clamp(iconWidth, 16, 1024); }

// Two templates with the same tag share one entry, and the later one's icon stays. A null icon is
// stored too.
void WeaponIconSnapshots::Awake() {
  if (!weaponIcons) return;
  for (const auto& h : weapons)
    if (kx::GameObject* w = h.Get()) weaponIcons->SetIcon(w->Tag(), MakeIcon(w));
}

kx::SpritePtr WeaponIconSnapshots::MakeIcon(kx::GameObject* weaponTemplate) const {
  kx::World* w = world();
  kx::RenderSystem* render = w ? w->Service<kx::RenderSystem>() : nullptr;
  if (!weaponTemplate || !w) return nullptr;
  if (!render || !render->HasWindow()) {
    // Twice as wide as high: a width of 256 gives a 256 by 128 plate.
    auto plate = std::make_shared<kx::Texture>(iconWidth, iconWidth / 2, weaponTemplate->Tag() + " plate");
    plate->Fill(kx::Color(0.55f, 0.6f, 0.65f, 1.0f));
    plate->repeat = false;
    return kx::Sprite::Create(plate, weaponTemplate->Tag());
  }
  // Everything sits under a holder that stays off, so nothing of the gun wakes up or is drawn by
  // the level's own cameras; the snapshot draws the renderers it is given.
  kx::GameObject* holder = w->CreateGameObject("Weapon Icon Stage");
  holder->SetActive(false);
  holder->transform()->SetPosition({0.0f, -500.0f, 0.0f});
  kx::GameObject* gun = kx::Instantiate(weaponTemplate, holder->transform(), false);
  // Clears the template's own placement, so the view along the x axis meets each gun the same way
  // round.
  gun->transform()->SetLocalPosition({});
  gun->transform()->SetLocalRotation(kx::Quat::Identity());

  kx::RenderSystem::Scene scene;
  std::vector<kx::MeshRenderer*> meshes;
  // The holder is off, so inactive objects have to be gathered too; OnUnder then drops the parts
  // that are off within the gun itself.
  gun->GetComponentsInChildren<kx::MeshRenderer>(meshes, true);
  bool any = false;
  kx::Bounds bounds;
  for (kx::MeshRenderer* m : meshes) {
    if (!m->enabled() || !OnUnder(m->gameObject(), gun)) continue;
    scene.meshes.push_back(m);
    kx::Bounds b = m->WorldBounds();
    // The first mesh sets the box instead of growing the default one, which would otherwise be
    // part of the result.
    if (!any) {
      bounds = b;
      any = true;
    } else {
      bounds.Encapsulate(b.Min());
      bounds.Encapsulate(b.Max());
    }
  }
  kx::SpritePtr icon;
  if (any) {
    kx::GameObject* camObject = w->CreateGameObject("Weapon Icon Camera");
    camObject->transform()->SetParent(holder->transform(), false);
    auto* cam = camObject->AddComponent<kx::Camera>();
    cam->fieldOfView = kFieldOfView;
    // At a view aspect of 16:9, a width of 256 gives a height of 144. The aspect is then taken
    // again from the rounded size.
    int height = std::max(8, static_cast<int>(std::lround(static_cast<float>(iconWidth) / cam->aspect())));
    float aspect = static_cast<float>(iconWidth) / static_cast<float>(height);
    // Seen from the gun's right, the barrel pointing to the right of the picture.
    float halfHeight = std::max(bounds.extents.y, bounds.extents.z / aspect) * kMargin;
    // Half the height over the tangent of half the view angle gives the distance; the x extent is
    // added so that the near side of the gun fits too. With extents 0.05, 0.2 and 0.5 at 16:9, the
    // length decides: 0.5 / 1.78 * 1.15 is about 0.32, and the distance about 1.88.
    float distance = halfHeight / std::tan(kFieldOfView * 0.5f * kx::Mathf::Deg2Rad) + bounds.extents.x;
    camObject->transform()->SetPosition(bounds.center + kx::Vec3(distance, 0.0f, 0.0f));
    camObject->transform()->SetRotation(kx::Quat::LookRotation({-1.0f, 0.0f, 0.0f}));
    // The clip planes leave over a unit on both sides of the gun, but the near one stays at least
    // 0.01 in front of the camera.
    cam->nearClipPlane = std::max(0.01f, distance - bounds.extents.x * 2.0f - 1.0f);
    cam->farClipPlane = distance + bounds.extents.x * 2.0f + 1.0f;
    scene.cameras.push_back(cam);

    kx::GameObject* lightObject = w->CreateGameObject("Weapon Icon Light");
    lightObject->transform()->SetParent(holder->transform(), false);
    lightObject->transform()->SetRotation(kx::Quat::LookRotation(kx::Vec3(-1.0f, -1.0f, 0.6f).Normalized()));
    auto* light = lightObject->AddComponent<kx::Light>();
    light->intensity = 1.1f;
    scene.lights.push_back(light);

    if (kx::TexturePtr picture = render->Snapshot(scene, iconWidth, height))
      icon = kx::Sprite::Create(picture, weaponTemplate->Tag());
  }
  // Takes the gun copy, camera and light with it, as they are its children. The scene holds bare
  // pointers to them, so this must come after the snapshot.
  w->DestroyImmediate(holder);
  return icon;
}

}  // namespace Korvex::UI
