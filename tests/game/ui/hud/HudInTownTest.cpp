// The town's HUD as the level data wires it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphics.h"
#include "game/core/Events.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerWeapon.h"
#include "game/runtime/Runtime.h"
#include "game/ui/hud/EnemyHeadshot.h"
#include "game/ui/hud/PlayerBulletsCount.h"
#include "game/ui/hud/PlayerCrosshair.h"
#include "game/ui/hud/PlayerHP.h"
#include "game/ui/hud/PlayerHitMarker.h"
#include "game/ui/hud/VehicleDetection.h"
#include "game/ui/hud/WeaponChoose.h"
#include "game/ui/hud/WeaponChooseButton.h"
#include "game/ui/hud/WeaponIconSnapshots.h"

namespace Korvex::UI {
namespace {

// The one component of the kind in the level (hidden ones too, but not the stored templates, whose
// roots are off), or none when there are none or several.
template <class T>
T* One(const kx::World& w) {
  // Stays null when nothing matches, so a caller's single null check fails both for a missing
  // widget and for a duplicated one.
  T* one = nullptr;
  for (T* c : w.FindObjectsOfType<T>(true)) {
    // The search includes switched-off objects, so a widget hidden under a live root still counts.
    // Looking at the root rather than the widget itself is what separates the two.
    if (!c->transform()->Root()->gameObject()->activeSelf()) continue;
    if (one) return nullptr;
    one = c;
  }
  return one;
}

TEST(HudInTown, EveryWidgetHasItsPartsAndTheGunsHaveIconsOnTheChoicePanel) {
  kx::Log::SetEcho(false);
  // The log outlives a single test, so it is emptied before the scene starts. The error count at
  // the end then covers loading the level as well as using it.
  kx::Log::Clear();
  auto rt = std::make_unique<Runtime>();
  std::string error;
  ASSERT_TRUE(rt->StartScene("ShooterTown", error)) << error;
  // One frame runs before the lookups, so they see the level after its first update and not just
  // after loading.
  rt->Step(1.0f / 60.0f);
  kx::World& w = rt->World();
  PlayerHP* hp = One<PlayerHP>(w);
  ASSERT_NE(hp, nullptr);
  EXPECT_NE(hp->healthBar.Get(), nullptr);
  PlayerCrosshair* crosshair = One<PlayerCrosshair>(w);
  ASSERT_NE(crosshair, nullptr);
  EXPECT_NE(crosshair->peacefulCrosshair.Get(), nullptr);
  EXPECT_NE(crosshair->enemyCrosshair.Get(), nullptr);
  PlayerBulletsCount* rounds = One<PlayerBulletsCount>(w);
  ASSERT_NE(rounds, nullptr);
  EXPECT_NE(rounds->bulletsCountText.Get(), nullptr);
  PlayerHitMarker* markers = One<PlayerHitMarker>(w);
  ASSERT_NE(markers, nullptr);
  EXPECT_NE(markers->hitMarkerPrefab.Get(), nullptr);
  EnemyHeadshot* headshot = One<EnemyHeadshot>(w);
  ASSERT_NE(headshot, nullptr);
  EXPECT_NE(headshot->info.Get(), nullptr);
  VehicleDetection* vehicle = One<VehicleDetection>(w);
  ASSERT_NE(vehicle, nullptr);
  EXPECT_NE(vehicle->getInVehichleUI.Get(), nullptr);
  EXPECT_NE(vehicle->getOutVehicleUI.Get(), nullptr);

  WeaponChooseDesktop* panel = One<WeaponChooseDesktop>(w);
  ASSERT_NE(panel, nullptr);
  // Must hold before the loop below, which uses the button index to read the player's weapon slots
  // as well.
  ASSERT_EQ(panel->buttons.size(), static_cast<size_t>(PlayerBehaviour::MaxWeaponCount));
  WeaponIconSnapshots* snapshots = One<WeaponIconSnapshots>(w);
  ASSERT_NE(snapshots, nullptr);
  // Compares the pointers, so two tables with equal contents would still fail.
  EXPECT_EQ(snapshots->weaponIcons, panel->weaponIcons) << "one icon table for both";
  for (const char* tag : {"AssaultRifle", "Pistol", "Shotgun", "SniperRifle"})
    EXPECT_NE(panel->weaponIcons->GetIconByGameObjectTag(tag), nullptr) << tag;

  // Holding the key opens the panel over the guns carried; releasing it off the buttons keeps
  // the gun in hand.
  PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  ASSERT_NE(player, nullptr);
  // No frame is stepped between the request and the check, so the panel has to open and fill its
  // buttons inside this call.
  Nimbra::Events::WeaponChooseStartRequest.Call();
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  for (size_t i = 0; i < panel->buttons.size(); ++i) {
    PlayerWeapon* gun = player->weaponSettings.AllWeapons[i].Get();
    WeaponChooseButton* b = panel->buttons[i].Get();
    ASSERT_NE(b, nullptr);
    // A filled slot gives its button the slot's own index, an empty one gives -1 and no picture.
    // With a gun in slot 0 and nothing in slot 1, the ids read 0 and -1.
    EXPECT_EQ(b->buttonID, gun ? static_cast<int>(i) : -1);
    EXPECT_EQ(b->imageWeapon->sprite != nullptr, gun != nullptr) << "slot " << i;
  }
  // Read while the panel is open, so the comparison covers just the closing request. No pointer
  // input was given, so no button is under the mouse.
  int before = player->CurrentWeaponIndex();
  Nimbra::Events::WeaponChooseFinishRequest.Call();
  EXPECT_EQ(player->CurrentWeaponIndex(), before);
  EXPECT_EQ(kx::Log::ErrorCount(), 0u);
}

}  // namespace
}  // namespace Korvex::UI
