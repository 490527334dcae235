// The player's overlapping actions in the real town, through the real animator graph: no order of
// requests may leave the player unable to fire, reload, swap or aim.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/core/Events.h"
#include "game/core/InputController.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerWeapon.h"
#include "game/player/WeaponPickUp.h"
#include "game/runtime/Runtime.h"
#include "game/ui/menu/GameManager.h"

namespace Korvex::test {
namespace {

using kx::Vec3;
using Nimbra::Events;

constexpr float kFrame = 1.0f / 60.0f;

class ShooterTownActions : public ::testing::Test {
 protected:
  void SetUp() override {
    kx::Log::SetEcho(false);
    kx::Log::Clear();
    InputController::Reset();
    rt = std::make_unique<Runtime>();
    std::string error;
    ASSERT_TRUE(rt->StartScene("ShooterTown", error)) << error;
    Step(90);  // the starting gun's change animation has ended
    player = PlayerBehaviour::GetInstance();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->CurrentWeaponBehaviour(), nullptr);
  }
  void TearDown() override {
    InputController::Reset();
    rt.reset();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) rt->Step(kFrame);
  }
  // Pressed or released at the start of the next frame, as the desktop input reads it.
  void Key(kx::KeyCode key, bool down) {
    rt->Input().Feed(kx::InputEvent::Key(rt->Input().Frame() + 1, key, down));
    Step();
  }
  void HoldFire(int frames) {
    for (int i = 0; i < frames; ++i) {
      Events::FireRequested.Call();
      Step();
    }
  }
  // Long enough for every animation the requests started to end.
  void Settle() { Step(180); }

  PlayerWeapon* Gun() const { return player->CurrentWeaponBehaviour(); }
  int FilledSlot(int other) const {
    auto& slots = player->weaponSettings.AllWeapons;
    for (int i = 0; i < static_cast<int>(slots.size()); ++i)
      if (slots[static_cast<size_t>(i)] && i != other) return i;
    return -1;
  }
  WeaponPickUp* Lying(const std::string& name) const {
    for (WeaponPickUp* p : rt->World().FindObjectsOfType<WeaponPickUp>())
      if (p->gameObject()->Name() == name) return p;
    return nullptr;
  }
  // Puts the player two metres in front of the gun, facing it, and walks it in.
  bool WalkOver(kx::Transform* gun, int frames = 90) {
    kx::Transform* t = player->transform();
    Vec3 forward = t->Forward();
    Vec3 target = gun->Position();
    t->SetPosition({target.x - forward.x * 2.0f, t->Position().y, target.z - forward.z * 2.0f});
    Step();
    Key(kx::KeyCode::W, true);
    bool taken = false;
    for (int i = 0; i < frames && !taken; ++i) {
      Step();
      taken = gun->gameObject()->GetComponentInParent<PlayerBehaviour>(true) != nullptr;
    }
    Key(kx::KeyCode::W, false);
    return taken;
  }

  std::string Flags() const {
    std::string s;
    if (player->IsSwapingWeapon()) s += " swapping";
    if (player->IsReloading()) s += " reloading";
    if (player->IsThrowingGrenade()) s += " throwing";
    if (player->IsAiming()) s += " aiming";
    if (PlayerWeapon* g = Gun(); g && g->IsReloading()) s += " gun-reloading";
    return s.empty() ? "none" : s;
  }

  // After everything settled: no flag is left, and the player fires, reloads, aims and swaps.
  void ExpectInControl(const std::string& what) {
    SCOPED_TRACE(what);
    Settle();
    EXPECT_EQ(Flags(), "none");
    if (!Gun()) {
      Events::SwapWeaponRequested.Call(FilledSlot(-1));
      Settle();
    }
    PlayerWeapon* gun = Gun();
    ASSERT_NE(gun, nullptr);
    EXPECT_TRUE(gun->gameObject()->activeInHierarchy());
    if (gun->BulletsInMag == 0) {
      HoldFire(1);  // an empty magazine asks for its reload
      Settle();
    }
    int before = gun->BulletsInMag;
    HoldFire(1);
    EXPECT_EQ(gun->BulletsInMag, before - 1) << "the gun in hand fires";
    Settle();
    Events::ReloadRequested.Call();
    EXPECT_TRUE(player->IsReloading()) << "a reload starts";
    Settle();
    EXPECT_FALSE(player->IsReloading());
    EXPECT_EQ(gun->BulletsInMag, gun->MagCapacity) << "the reload moved rounds";
    Events::AimActivateRequested.Call();
    EXPECT_TRUE(player->IsAiming()) << "aiming starts";
    Events::AimActivateRequested.Call();
    EXPECT_FALSE(player->IsAiming());
    int from = player->CurrentWeaponIndex();
    int to = FilledSlot(from);
    ASSERT_GE(to, 0);
    Events::SwapWeaponRequested.Call(to);
    Settle();
    EXPECT_EQ(player->CurrentWeaponIndex(), to) << "a swap lands";
    ASSERT_NE(Gun(), nullptr);
    EXPECT_TRUE(Gun()->gameObject()->activeInHierarchy());
    EXPECT_EQ(Flags(), "none");
    EXPECT_EQ(kx::Log::ErrorCount(), 0u);
  }

  std::unique_ptr<Runtime> rt;
  PlayerBehaviour* player = nullptr;
};

TEST_F(ShooterTownActions, FireThenSwapThenReloadAFewFramesLater) {
  for (int delay : {1, 3, 6, 12, 30}) {
    HoldFire(3);
    Events::SwapWeaponRequested.Call(player->CurrentWeaponIndex() == 0 ? 1 : 0);
    Step(delay);
    Events::ReloadRequested.Call();
    ExpectInControl("reload " + std::to_string(delay) + " frames after the swap");
  }
}

TEST_F(ShooterTownActions, AutomaticReloadWhenTheMagazineRunsOutDuringAChange) {
  for (int delay : {0, 2, 5, 20}) {
    Gun()->BulletsInMag = 1;
    Events::SwapWeaponRequested.Call(player->CurrentWeaponIndex() == 0 ? 1 : 0);
    Step(delay);
    HoldFire(10);
    ExpectInControl("last round " + std::to_string(delay) + " frames into the change");
  }
}

TEST_F(ShooterTownActions, ReloadThenWalkOverALyingGun) {
  HoldFire(3);
  Events::ReloadRequested.Call();
  ASSERT_TRUE(player->IsReloading());
  ASSERT_TRUE(WalkOver(Lying("Shotgun Pickup")->transform()));
  ExpectInControl("picked up during the reload");
  Events::GrenadeStartThrowRequest.Call();
  Step(20);
  Events::GrenadeFinishThrowRequest.Call();
  ExpectInControl("a grenade after that");
}

TEST_F(ShooterTownActions, ReloadDropAndPickTheSameGunUpAgain) {
  PlayerWeapon* gun = Gun();
  HoldFire(3);
  Events::ReloadRequested.Call();
  Step(10);
  Events::DropWeaponRequested.Call(player->CurrentWeaponIndex());
  EXPECT_FALSE(gun->IsReloading()) << "a dropped gun's reload is cancelled";
  EXPECT_FALSE(player->IsReloading());
  Step(30);
  ASSERT_TRUE(WalkOver(gun->transform()));
  Settle();
  EXPECT_EQ(Gun(), gun);
  int before = gun->BulletsInMag;
  HoldFire(1);
  EXPECT_EQ(gun->BulletsInMag, before - 1);
  ExpectInControl("the same gun picked up again");
}

}  // namespace
}  // namespace Korvex::test
